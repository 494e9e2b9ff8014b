-- Goods groups as a tree: "Grupy towarowe" and the groups beside the goods of "Towary" show the
-- groups under their parent groups, captioned by the name, siblings ordered by the name.
INSERT INTO sys_view (id, name, id_sys_option, tree_columns) VALUES
  (9500, 'Drzewo grup towarowych', 1002, '[{"fieldname": "name"}]');

UPDATE sys_option SET fields_to_sort = '[{"fieldname": "name"}]' WHERE id = 1002;

UPDATE sys_browse SET components = '[
  {"id_sys_const_list-window_component": 138, "id_sys_option": 1002, "name": "grupy", "stretch": 1, "id_sys_view": 9500}]'
WHERE id = 1002;

UPDATE sys_browse SET components = '[
  {"id_sys_const_list-window_component": 138, "id_sys_option": 1002, "name": "grupy", "x": 1, "y": 1, "stretch": 1, "id_sys_view": 9500},
  {"id_sys_const_list-window_component": 94, "id_sys_option": 1003, "name": "towary", "x": 2, "y": 1, "stretch": 1, "relations": [{"id_sys_const_list-window_component": 138, "id_sys_option": 1002, "name": "grupy", "id_sys_field-detail": 100303}]}]'
WHERE id = 1003;

-- Three levels under "Towary handlowe" and "Usługi", beside the groups of the company's data.
INSERT INTO goods_group (id, name, id_goods_group, description) VALUES
  ((2000 << 32) + 9501, 'Herbaty czarne', (2000 << 32) + 2, NULL),
  ((2000 << 32) + 9502, 'Herbaty owocowe', (2000 << 32) + 2, 'Susz owocowy i mieszanki.'),
  ((2000 << 32) + 9503, 'Kawy', (2000 << 32) + 1, NULL),
  ((2000 << 32) + 9504, 'Kawy ziarniste', (2000 << 32) + 9503, NULL),
  ((2000 << 32) + 9505, 'Kawy mielone', (2000 << 32) + 9503, NULL),
  ((2000 << 32) + 9506, 'Materiały biurowe', NULL, 'Zakupy na potrzeby biura.'),
  ((2000 << 32) + 9507, 'Papier', (2000 << 32) + 9506, NULL),
  ((2000 << 32) + 9508, 'Usługi transportowe', (2000 << 32) + 4, NULL),
  ((2000 << 32) + 9509, 'Usługi doradcze', (2000 << 32) + 4, NULL);

INSERT INTO goods (id, code, name, id_goods_group, unit, price_net, vat_rate, ean) VALUES
  ((2000 << 32) + 9501, 'HB-ASS-100', 'Herbata Assam 100 g', (2000 << 32) + 9501, 'szt.', 14.9, 23, NULL),
  ((2000 << 32) + 9502, 'HB-MAL-100', 'Herbata malinowa 100 g', (2000 << 32) + 9502, 'szt.', 9.5, 23, NULL),
  ((2000 << 32) + 9503, 'KW-ZIA-1000', 'Kawa ziarnista Arabica 1 kg', (2000 << 32) + 9504, 'szt.', 79, 23, NULL),
  ((2000 << 32) + 9504, 'KW-MIE-250', 'Kawa mielona 250 g', (2000 << 32) + 9505, 'szt.', 21.5, 23, NULL),
  ((2000 << 32) + 9505, 'PP-A4-500', 'Papier ksero A4 500 arkuszy', (2000 << 32) + 9507, 'ryza', 24.9, 23, NULL);

-- The employees keep the goods groups too: their pack lists the groups' tree under "Kartoteki".
UPDATE sys_pack_menu SET menus =
  '[{"id_sys_menu": 1001}, {"id_sys_menu": 1002}, {"id_sys_menu": 1004}, {"id_sys_menu": 1005}, {"id_sys_menu": 1010}, {"id_sys_menu": 1011}, {"id_sys_menu": 1012}, {"id_sys_menu": 1013}, {"id_sys_menu": 7001}]'
  WHERE id = (2000 << 32) + 1;
