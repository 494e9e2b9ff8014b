-- A wide option for measuring the browse: twelve fields of the kinds a register holds. It has
-- no rows; "--bench-rows N" fills it with N generated rows when the server starts.

INSERT INTO sys_option (id, name, title, "id_sys_const_item-option_type", id_sys_edit_form, id_sys_browse, is_tree, commit_needed) VALUES
  (1009, 'bench_row', 'Wiersze pomiarowe', 31, NULL, 1011, NULL, NULL);

INSERT INTO sys_field (id, id_sys_option, "id_sys_table_domain-parent", fieldname, title, "id_sys_const_item-domain", "id_sys_option-rel", "id_sys_table_domain-fk", id_sys_const_list, ident, required, calculated, field_relation_to_show, param_domain, "id_sys_option-pos") VALUES
  (100901, 1009, NULL, 'nazwa', 'Nazwa', 1, NULL, NULL, NULL, 1, NULL, NULL, NULL, NULL, NULL),
  (100902, 1009, NULL, 'symbol', 'Symbol', 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (100903, 1009, NULL, 'netto', 'Netto', 12, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (100904, 1009, NULL, 'brutto', 'Brutto', 12, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (100905, 1009, NULL, 'data', 'Data', 10, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (100906, 1009, NULL, 'zmiana', 'Zmiana', 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (100907, 1009, NULL, 'aktywny', 'Aktywny', 4, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (100908, 1009, NULL, 'numer_opcji', 'Numer opcji', 8, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (100909, 1009, NULL, 'numer_uzytkownika', 'Numer użytkownika', 8, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (100910, 1009, NULL, 'nip', 'NIP', 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (100911, 1009, NULL, 'ilosc', 'Ilość', 12, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (100912, 1009, NULL, 'uwagi', 'Uwagi', 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);

-- @sync

INSERT INTO sys_browse (id, caption, id_sys_option, components, layout_columns) VALUES
  (1011, 'Wiersze pomiarowe', 1009, '[
  {"id_sys_const_list-window_component": 94, "id_sys_option": 1009, "name": "wiersze", "stretch": 1}]', NULL);

INSERT INTO sys_action (id, name, "id_sys_const_item-action_type", id_sys_option, id_sys_browse, id_sys_command, "id_sys_const_list-command_type", order_no) VALUES
  (1013, 'Wiersze pomiarowe', 22, 1009, 1011, NULL, NULL, 13);

-- Under "Kartoteki" of the managers' pack "Kierownik", so that an administrator of a server
-- started with "--bench-rows" can open the large browse; the employees' pack does not list it.
INSERT INTO sys_menu (id, name, id_sys_action, id_sys_menu, order_no) VALUES
  (1007, 'Wiersze pomiarowe', 1013, 1001, 6);

UPDATE sys_pack_menu SET menus =
  '[{"id_sys_menu": 1001}, {"id_sys_menu": 1007}, {"id_sys_menu": 1020}, {"id_sys_menu": 1021}, {"id_sys_menu": 1022}, {"id_sys_menu": 1023}]'
  WHERE id = (2000 << 32) + 2;
