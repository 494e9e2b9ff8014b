-- The goods' price calculator: a form of its own (action type 264) under "Wykonaj" of the goods,
-- where a purchase price, a markup and a VAT rate give the sale prices. Its option holds no rows
-- and nothing typed there is written: the form's change script only works the prices out.
INSERT INTO sys_option (id, name, title, "id_sys_const_item-option_type", "id_sys_const_list-cache_type") VALUES
  (29000, 'price_calculator', 'Kalkulator ceny sprzedaży', 31, 378);

INSERT INTO sys_field (id, id_sys_option, "id_sys_table_domain-parent", fieldname, title, "id_sys_const_item-domain", "id_sys_option-rel", "id_sys_table_domain-fk", id_sys_const_list, ident, required, calculated, field_relation_to_show, param_domain, "id_sys_option-pos") VALUES
  (29001, 29000, NULL, 'purchase_price', 'Cena zakupu netto', 12, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (29002, 29000, NULL, 'markup', 'Narzut (%)', 8, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (29003, 29000, NULL, 'vat_rate', 'Stawka VAT (%)', 8, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (29004, 29000, NULL, 'price_net', 'Cena sprzedaży netto', 12, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (29005, 29000, NULL, 'price_gross', 'Cena sprzedaży brutto', 12, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);

-- A form may name the script that hears of every change of its fields.
INSERT INTO sys_field (id, id_sys_option, "id_sys_table_domain-parent", fieldname, title, "id_sys_const_item-domain", "id_sys_option-rel", "id_sys_table_domain-fk", id_sys_const_list, ident, required, calculated, field_relation_to_show, param_domain, "id_sys_option-pos") VALUES
  (29010, 11, NULL, 'id_sys_script', 'Skrypt zmian', 3, 14, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);

-- @sync

INSERT INTO sys_edit_form (id, name, title, id_sys_option, tabsheets, min_width, min_height, only_used_components, id_sys_script) VALUES
  (29000, 'price_calculator', 'Kalkulator ceny sprzedaży', 29000, '[
  {"name": "kalkulacja", "title": "Kalkulacja ceny", "layout_columns": [{"stretch": 1}, {"stretch": 1}], "components": [
    {"id_sys_const_list-window_component": 93, "id_sys_field": 29001, "width_x": 2},
    {"id_sys_const_list-window_component": 93, "id_sys_field": 29002},
    {"id_sys_const_list-window_component": 93, "id_sys_field": 29003},
    {"id_sys_const_list-window_component": 93, "id_sys_field": 29004},
    {"id_sys_const_list-window_component": 93, "id_sys_field": 29005}]}]', 420, 240, NULL, 29000);

INSERT INTO sys_script (id, script_name, "id_sys_const_list-script_type", static, description) VALUES
  (29000, 'kalkulacja_ceny', 32, NULL, 'Cena sprzedaży netto z narzutem na cenę zakupu i brutto ze stawką VAT.');

INSERT INTO srv_script (id, answer, sql) VALUES
  (29000, '{"success": 1, "edit_row": {}}',
   'SELECT json_object(''success'', 1, ''edit_row'', json_object(
      ''price_net'', json_object(''value'', round(p * (100 + m) / 100.0, 2)),
      ''price_gross'', json_object(''value'', round(round(p * (100 + m) / 100.0, 2) * (100 + v) / 100.0, 2))))
     FROM (SELECT CAST(json_extract(:data, ''$._sys_row.purchase_price'') AS REAL) AS p,
                  IFNULL(CAST(json_extract(:data, ''$._sys_row.markup'') AS REAL), 0) AS m,
                  IFNULL(CAST(json_extract(:data, ''$._sys_row.vat_rate'') AS REAL), 0) AS v)
     WHERE p IS NOT NULL');

INSERT INTO sys_action (id, name, "id_sys_const_item-action_type", id_sys_option, id_edit_form, id_sys_browse, id_sys_command, "id_sys_const_list-command_type", order_no) VALUES
  (29000, 'Kalkulator ceny sprzedaży', 264, 1003, 29000, NULL, NULL, NULL, 40);

UPDATE sys_option SET actions = json_insert(IFNULL(actions, '[]'), '$[#]',
    json('{"id_sys_action": 29000, "id_sys_const_list-button_type": 79, "order_no": 1}'))
  WHERE id = 1003;
