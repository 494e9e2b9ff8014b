-- The contractor's change script of its contact persons, which the server runs when a contact is
-- written from the contractor's window (it has nothing to change in the contractor), and the
-- server's word on a contact added.

INSERT INTO sys_script (id, script_name, "id_sys_const_list-script_type", static, description) VALUES
  (1801, 'osoby_kontaktowe', 32, NULL, 'Sprawdza osoby kontaktowe kontrahenta po ich zmianie.');

INSERT INTO srv_script (id, answer, sql) VALUES
  (1801, '{"success": 1, "edit_row": {}}', NULL);

INSERT INTO sys_option_script (id, id_sys_option, id_sys_script, "id_sys_const_item-option_script_type", id_sys_field, "order") VALUES
  ((2000 << 32) + 11, 1001, 1801, 260, 100114, 1);

INSERT INTO srv_write_answer (id, id_sys_option, action, answer) VALUES
  (11, 1010, 'insert', '{"msg": "Osoba kontaktowa została dodana."}');
