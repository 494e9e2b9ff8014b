-- Filters asked before a window opens: a second browse of the sales invoices whose view asks the
-- issue date, the contractors (changeable, saved, with report settings) and the remarks and
-- leaves out a list of rows; the saved settings of that view (option 74, written through edit
-- form 43); and a register of 25,000 stock movements, whose filter can ask for more rows than a
-- window should read at once.
--
-- The invoices below keep their dates: the filter tests ask for the 30 days up to 30.11.2025.

-- Invoices of November 2025 (and their neighbours), several for the pub O'Brien.
INSERT INTO invoice (id, number, doc_date, sale_date, due_date, id_contractor, "id_sys_const_list-payment_form", paid, notes) VALUES
  ((2000 << 32) + 7001, NULL, '2025-10-14', '2025-10-14', '2025-10-28', (2000 << 32) + 4, 10001, 1, 'O''Brien'),
  ((2000 << 32) + 7002, NULL, '2025-11-04', '2025-11-04', '2025-11-18', (2000 << 32) + 4, 10001, 1, 'O''Brien'),
  ((2000 << 32) + 7003, NULL, '2025-11-12', '2025-11-12', '2025-11-26', (2000 << 32) + 2, 10001, 1, 'O''Brien'),
  ((2000 << 32) + 7004, NULL, '2025-11-18', '2025-11-18', '2025-12-02', (2000 << 32) + 4, 10002, 1, 'Płatne przy odbiorze.'),
  ((2000 << 32) + 7005, NULL, '2025-11-21', '2025-11-21', '2025-12-05', (2000 << 32) + 1, 10001, 1, 'O''Brien'),
  ((2000 << 32) + 7006, NULL, '2025-11-27', '2025-11-27', '2025-12-11', (2000 << 32) + 2, 10001, 1, NULL),
  ((2000 << 32) + 7007, NULL, '2025-11-28', '2025-11-28', '2025-12-12', (2000 << 32) + 4, 10001, 1, 'O''Brien'),
  ((2000 << 32) + 7008, NULL, '2025-12-01', '2025-12-01', '2025-12-15', (2000 << 32) + 4, 10001, 1, 'O''Brien');

INSERT INTO invoice_pos (id, id_invoice, order_no, id_goods, name, quantity, unit, price_net, vat_rate) VALUES
  ((2000 << 32) + 7001, (2000 << 32) + 7001, 1, (2000 << 32) + 1, 'Herbata czarna liściasta 100 g', 24, 'szt.', 12.5, 23),
  ((2000 << 32) + 7002, (2000 << 32) + 7002, 1, (2000 << 32) + 7, 'Herbata oolong 200 g', 10, 'szt.', 32, 23),
  ((2000 << 32) + 7003, (2000 << 32) + 7003, 1, (2000 << 32) + 5, 'Doradztwo – godzina', 3, 'godz.', 150, 23),
  ((2000 << 32) + 7004, (2000 << 32) + 7004, 1, (2000 << 32) + 3, 'Mięta pieprzowa 50 g', 40, 'szt.', 6.4, 5),
  ((2000 << 32) + 7005, (2000 << 32) + 7005, 1, (2000 << 32) + 4, 'Rumianek 50 g', 60, 'szt.', 5.8, 5),
  ((2000 << 32) + 7006, (2000 << 32) + 7006, 1, (2000 << 32) + 6, 'Transport', 120, 'km', 2.2, 23),
  ((2000 << 32) + 7007, (2000 << 32) + 7007, 1, (2000 << 32) + 2, 'Herbata zielona Sencha 100 g', 15, 'szt.', 18.9, 23),
  ((2000 << 32) + 7008, (2000 << 32) + 7008, 1, (2000 << 32) + 1, 'Herbata czarna liściasta 100 g', 12, 'szt.', 12.5, 23);

-- The invoices' filter: the issue date, the contractors (a list of them, grouped on request) and
-- the remarks go to the server; the row list leaves out an invoice that was cancelled.
-- Conditions: kind 120 a field, 203 a row list; comparison 116 "=", 117 between, 182 "<>"; a
-- date is asked as a range (domain 16, complex domain 19), the contractors as a list (310).
INSERT INTO sys_filter_cond (id, name, id_sys_option, conditions, include_child_nodes, report_settings, save_set_possible, pivot_settings) VALUES
  (7001, 'Faktury sprzedaży – zestawienie', 1004, '[
  {"id_sys_const_list-conditions_type": 120, "id_sys_field": 100402, "id_sys_const_list-field_conditions_type": 117, "id_sys_const_list-domain": 16, "id_sys_table_domain": 19, "id_sys_const_list-date_work_mode": 183, "ask_on_window": 1, "changeable": 1, "save_in_config": 1, "is_external": 1},
  {"id_sys_const_list-conditions_type": 120, "id_sys_field": 100405, "id_sys_const_list-field_conditions_type": 116, "id_sys_const_list-domain": 310, "ask_on_window": 1, "changeable": 1, "save_in_config": 1, "is_external": 1},
  {"id_sys_const_list-conditions_type": 120, "id_sys_field": 100414, "id_sys_const_list-field_conditions_type": 116, "ask_on_window": 1, "changeable": 1, "is_external": 1},
  {"id_sys_const_list-conditions_type": 203, "id_sys_const_list-field_conditions_type": 182, "value": "8589934599001"}]', NULL, 1, 1, NULL);

INSERT INTO sys_view (id, name, id_sys_option, id_sys_filter_cond) VALUES
  (7001, 'Faktury sprzedaży – zestawienie', 1004, 7001);

INSERT INTO sys_browse (id, caption, id_sys_option, components, layout_columns) VALUES
  (7001, 'Faktury sprzedaży – zestawienie', 1004, '[
  {"id_sys_const_list-window_component": 94, "id_sys_option": 1004, "name": "zestawienie", "stretch": 1, "id_sys_view": 7001}]', NULL);

INSERT INTO sys_action (id, name, "id_sys_const_item-action_type", id_sys_option, id_sys_browse, id_sys_command, "id_sys_const_list-command_type", order_no) VALUES
  (7001, 'Faktury sprzedaży – zestawienie', 22, 1004, 7001, NULL, NULL, 70);

INSERT INTO sys_menu (id, name, id_sys_action, id_sys_menu, order_no) VALUES
  (7001, 'Zestawienie faktur', 7001, 1010, 4);

-- Edit form 43 asks the name of a setting being saved.
INSERT INTO sys_edit_form (id, name, title, id_sys_option, tabsheets, min_width, min_height, only_used_components) VALUES
  (43, 'sys_filter_cond_settings', 'Zapisanie ustawień filtra', 74, '[
  {"name": "dane", "title": "Ustawienia", "layout_columns": [{"stretch": 1}], "components": [
    {"id_sys_const_list-window_component": 93, "id_sys_field": 7404},
    {"id_sys_const_list-window_component": 93, "id_sys_field": 7405},
    {"id_sys_const_list-window_component": 93, "id_sys_field": 7406}]}]', 420, 220, NULL);

-- The built-in lookup of saved filter settings (133): "Zapisane ustawienia" of the filter form
-- lists the settings of option 74 through it.
INSERT INTO sys_action (id, name, "id_sys_const_item-action_type", id_sys_option, id_sys_browse, id_sys_command, "id_sys_const_list-command_type", order_no) VALUES
  (133, 'Zapisane ustawienia', 22, 74, NULL, NULL, NULL, NULL);

-- Settings saved earlier: November's invoices of the pub, grouped by contractor.
INSERT INTO sys_filter_cond_settings (id, id_sys_filtrer_cond, id_sys_view, id_sys_report, name, description, one_user_only, id_sys_user, default_settings, value) VALUES
  ((2000 << 32) + 7001, 7001, 7001, NULL, 'Pub O''Brien – listopad', 'Faktury pubu za listopad 2025, według kontrahenta.', NULL, NULL, NULL,
   '{"order_of_grouping":{"id_contractor":"0"},"filters":[{"name":"doc_date","definition":{"id_sys_const_fk-date_period_type":"132","id_sys_const_fk-date_time_grain_type":"133","first_date":"2025-11-01","second_date":"2025-11-30"}},{"name":"id_contractor","group_by":"1","definition":[8589934592004]}]}'),
  ((2000 << 32) + 7002, 7001, 7001, NULL, 'Odbiorcy z Krakowa i Warszawy', 'Faktury Zielarni i Kowalskich.', 1, (2000 << 32) + 2, NULL,
   '{"filters":[{"name":"id_contractor","definition":[8589934592001,8589934592002]}]}');

-- A register of 25,000 stock movements of the year 2025.
INSERT INTO sys_option (id, name, title, "id_sys_const_item-option_type", id_sys_edit_form, id_sys_browse, is_tree, commit_needed) VALUES
  (7001, 'stock_movement', 'Ruchy magazynowe', 31, NULL, 7002, NULL, NULL);

INSERT INTO sys_field (id, id_sys_option, "id_sys_table_domain-parent", fieldname, title, "id_sys_const_item-domain", "id_sys_option-rel", "id_sys_table_domain-fk", id_sys_const_list, ident, required, calculated, field_relation_to_show, param_domain, "id_sys_option-pos") VALUES
  (700101, 7001, NULL, 'number', 'Numer', 1, NULL, NULL, NULL, 1, NULL, NULL, NULL, NULL, NULL),
  (700102, 7001, NULL, 'doc_date', 'Data', 10, NULL, NULL, NULL, NULL, 1, NULL, NULL, NULL, NULL),
  (700103, 7001, NULL, 'id_goods', 'Towar', 3, 1003, NULL, NULL, NULL, 1, NULL, 'name', NULL, NULL),
  (700104, 7001, NULL, 'quantity', 'Ilość', 12, NULL, NULL, NULL, NULL, 1, NULL, NULL, NULL, NULL),
  (700105, 7001, NULL, 'warehouse', 'Magazyn', 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);

-- @sync

INSERT INTO stock_movement (id, number, doc_date, id_goods, quantity, warehouse)
  WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 25000)
  SELECT (2000 << 32) + i,
         (CASE i % 3 WHEN 0 THEN 'PZ/' ELSE 'WZ/' END) || i || '/2025',
         date('2025-01-01', '+' || ((i - 1) * 365 / 25000) || ' days'),
         (2000 << 32) + 1 + (i % 7),
         1 + (i * 7) % 48,
         CASE i % 3 WHEN 0 THEN 'Magazyn główny, Warszawa' WHEN 1 THEN 'Magazyn Kraków' ELSE 'Magazyn Gdańsk' END
    FROM n;

-- The register's filter asks the period (the whole year by default) and the goods.
INSERT INTO sys_filter_cond (id, name, id_sys_option, conditions, include_child_nodes, report_settings, save_set_possible, pivot_settings) VALUES
  (7002, 'Ruchy magazynowe – okres', 7001, '[
  {"id_sys_const_list-conditions_type": 120, "id_sys_field": 700102, "id_sys_const_list-field_conditions_type": 117, "id_sys_const_list-domain": 16, "id_sys_table_domain": 19, "id_sys_const_list-date_work_mode": 183, "ask_on_window": 1, "changeable": 1, "save_in_config": 1, "is_external": 1},
  {"id_sys_const_list-conditions_type": 120, "id_sys_field": 700103, "id_sys_const_list-field_conditions_type": 116, "id_sys_const_list-domain": 310, "ask_on_window": 1, "changeable": 1, "save_in_config": 1, "is_external": 1}]', NULL, 1, 1, NULL);

INSERT INTO sys_view (id, name, id_sys_option, id_sys_filter_cond) VALUES
  (7002, 'Ruchy magazynowe', 7001, 7002);

INSERT INTO sys_browse (id, caption, id_sys_option, components, layout_columns) VALUES
  (7002, 'Ruchy magazynowe', 7001, '[
  {"id_sys_const_list-window_component": 94, "id_sys_option": 7001, "name": "ruchy", "stretch": 1, "id_sys_view": 7002}]', NULL);

INSERT INTO sys_action (id, name, "id_sys_const_item-action_type", id_sys_option, id_sys_browse, id_sys_command, "id_sys_const_list-command_type", order_no) VALUES
  (7002, 'Ruchy magazynowe', 22, 7001, 7002, NULL, NULL, 71);

INSERT INTO sys_menu (id, name, id_sys_action, id_sys_menu, order_no) VALUES
  (7002, 'Ruchy magazynowe', 7002, 1001, 7);

-- The employees' pack lists the summary under "Sprzedaż"; the stock movements open through their
-- action (7002).
UPDATE sys_pack_menu SET menus =
  '[{"id_sys_menu": 1001}, {"id_sys_menu": 1002}, {"id_sys_menu": 1004}, {"id_sys_menu": 1010}, {"id_sys_menu": 1011}, {"id_sys_menu": 1012}, {"id_sys_menu": 1013}, {"id_sys_menu": 7001}]'
  WHERE id = (2000 << 32) + 1;

-- The built-in action that resolves a window's filter again.
INSERT INTO sys_action (id, name, "id_sys_const_item-action_type", id_sys_option, id_sys_browse, id_sys_command, "id_sys_const_list-command_type", order_no) VALUES
  (50, 'Filtruj ponownie', 51, NULL, NULL, NULL, NULL, NULL);
