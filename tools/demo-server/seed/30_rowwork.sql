-- Rows copied, pasted and replaced through the clipboard: the built-in actions that make rows
-- from universal-rows JSON. A copied invoice gets the next number of its year (its number is
-- not copied), its positions follow it under the new invoice.
INSERT INTO sys_action (id, name, "id_sys_const_item-action_type", id_sys_option, id_sys_browse, id_sys_command, "id_sys_const_list-command_type", order_no) VALUES
  (34, 'Kopiuj wiersz', 51, NULL, NULL, NULL, NULL, NULL),
  (59, 'Wklej wiersze', 51, NULL, NULL, NULL, NULL, NULL),
  (114, 'Zastąp wiersz ze schowka', 51, NULL, NULL, NULL, NULL, NULL);

UPDATE sys_field SET dont_copy = 1 WHERE id = 100401;
