-- The built-in actions the invoices' action panel shows besides add, edit, remove and preview:
-- the report manager (print), copying rows (data) and the option's history (service, for
-- administrators only). Another seed file may define the same rows; the first one stays.
INSERT OR IGNORE INTO sys_action (id, name, "id_sys_const_item-action_type", id_sys_option, id_sys_browse, id_sys_command, "id_sys_const_list-command_type", order_no) VALUES
  (33, 'Menedżer raportów', 51, NULL, NULL, NULL, NULL, NULL),
  (58, 'Kopiuj wiersze', 51, NULL, NULL, NULL, NULL, NULL),
  (85, 'Historia opcji', 51, NULL, NULL, NULL, NULL, NULL);
