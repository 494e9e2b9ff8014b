-- Sales by period: the invoices' net values spread over days, weeks, months, quarters or years
-- of their issue date, the time grain chosen in the report's settings ("Przedział czasowy",
-- constant list 27, whose ids are the system's own). The report asks the issue date and the
-- contractors (grouped on request) like the invoices' summary.

INSERT INTO sys_const_list (id, name, title) VALUES
  (27, 'date_time_grain_type', 'Przedziały czasowe');

INSERT INTO sys_const_item (id, id_sys_const_list, name, title, order_no) VALUES
  (133, 27, 'day', 'Dzień', 1),
  (134, 27, 'week', 'Tydzień', 2),
  (135, 27, 'month', 'Miesiąc', 3),
  (136, 27, 'quarter', 'Kwartał', 4),
  (137, 27, 'year', 'Rok', 5);

INSERT INTO sys_filter_cond (id, name, id_sys_option, conditions, include_child_nodes, report_settings, save_set_possible, pivot_settings, pivot_date_column_name, pivot_value_column_name) VALUES
  (7050, 'Sprzedaż w okresach', 1004, '[
  {"id_sys_const_list-conditions_type": 120, "id_sys_field": 100402, "id_sys_const_list-field_conditions_type": 117, "id_sys_const_list-domain": 16, "id_sys_table_domain": 19, "id_sys_const_list-date_work_mode": 183, "ask_on_window": 1, "changeable": 1, "save_in_config": 1, "is_external": 1},
  {"id_sys_const_list-conditions_type": 120, "id_sys_field": 100405, "id_sys_const_list-field_conditions_type": 116, "id_sys_const_list-domain": 310, "ask_on_window": 1, "changeable": 1, "save_in_config": 1, "is_external": 1}]', NULL, 1, 1, 1, 'doc_date', 'amount_net');

INSERT INTO sys_view (id, name, id_sys_option, id_sys_filter_cond) VALUES
  (7050, 'Sprzedaż w okresach', 1004, 7050);

INSERT INTO sys_browse (id, caption, id_sys_option, components, layout_columns) VALUES
  (7050, 'Sprzedaż w okresach', 1004, '[
  {"id_sys_const_list-window_component": 94, "id_sys_option": 1004, "name": "okresy", "stretch": 1, "id_sys_view": 7050}]', NULL);

INSERT INTO sys_action (id, name, "id_sys_const_item-action_type", id_sys_option, id_sys_browse, id_sys_command, "id_sys_const_list-command_type", order_no) VALUES
  (7050, 'Sprzedaż w okresach', 22, 1004, 7050, NULL, NULL, 72);

INSERT INTO sys_menu (id, name, id_sys_action, id_sys_menu, order_no) VALUES
  (7050, 'Sprzedaż w okresach', 7050, 1010, 5);

UPDATE sys_pack_menu SET menus = json_insert(menus, '$[#]', json('{"id_sys_menu": 7050}'))
  WHERE id = (2000 << 32) + 1;
