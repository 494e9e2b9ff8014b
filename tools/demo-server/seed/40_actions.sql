-- A goods item's packaging: a sub-table of one row laid out field by field inside the record
-- (row-count kind 4, constant 127). The goods' form does not place it, so its fields stand on
-- the form's "Pozostałe" tab, each one editing the packaging's first row.
INSERT INTO sys_table_domain (id, name, title) VALUES
  (17500, 'packaging', 'Opakowanie');

INSERT INTO sys_field (id, id_sys_option, "id_sys_table_domain-parent", fieldname, title, "id_sys_const_item-domain", "id_sys_option-rel", "id_sys_table_domain-fk", id_sys_const_list, ident, required, calculated, field_relation_to_show, param_domain, "id_sys_option-pos") VALUES
  (17501, NULL, 17500, 'length_mm', 'Długość opakowania (mm)', 8, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (17502, NULL, 17500, 'width_mm', 'Szerokość opakowania (mm)', 8, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (17503, NULL, 17500, 'height_mm', 'Wysokość opakowania (mm)', 8, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (17504, NULL, 17500, 'gross_weight_g', 'Masa brutto (g)', 8, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (17505, 1003, NULL, 'packaging', 'Opakowanie', 16, NULL, 17500, NULL, NULL, NULL, NULL, NULL, NULL, NULL);

UPDATE sys_field SET "id_sys_const_list-row_count" = 127 WHERE id = 17505;

-- @sync

-- The tea in boxes has its packaging measured; the herbs have none yet.
UPDATE goods SET packaging = json_array(json_object('length_mm', 120, 'width_mm', 70,
  'height_mm', 160, 'gross_weight_g', 135)) WHERE id = (2000 << 32) + 1;
UPDATE goods SET packaging = json_array(json_object('length_mm', 120, 'width_mm', 70,
  'height_mm', 160, 'gross_weight_g', 130)) WHERE id = (2000 << 32) + 2;
UPDATE goods SET packaging = json_array(json_object('length_mm', 150, 'width_mm', 90,
  'height_mm', 200, 'gross_weight_g', 245)) WHERE id = (2000 << 32) + 7;

-- The contractors' read-only browse (8601, whose component hides the edit action) has its own
-- entry under "Kartoteki", also in the employees' menu pack.
INSERT INTO sys_menu (id, name, id_sys_action, id_sys_menu, order_no) VALUES
  (22501, 'Kontrahenci (podgląd)', 8601, 1001, 6);

UPDATE sys_pack_menu SET menus = json_insert(menus, '$[#]', json('{"id_sys_menu": 22501}'))
  WHERE id = (2000 << 32) + 1;
