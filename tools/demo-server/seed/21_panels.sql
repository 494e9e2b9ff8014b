-- The report manager (print) for the invoices' action panel besides add, edit, remove, preview
-- and the other built-in actions of 23_predefined.sql.
INSERT OR IGNORE INTO sys_action (id, name, "id_sys_const_item-action_type", id_sys_option, id_sys_browse, id_sys_command, "id_sys_const_list-command_type", order_no) VALUES
  (33, 'Menedżer raportów', 51, NULL, NULL, NULL, NULL, NULL);
