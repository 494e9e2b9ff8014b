-- What the signed-in user may do, and server answers that exercise the viewer's session services:
-- the rights of the demo user (option 30) and of its group "Pracownicy" (option 31), the group's
-- menu package, condition scripts of every kind, and a command whose answer re-reads a row and
-- shows a message.

-- A task belongs to the employee responsible for it; the group sees only its user's own tasks
-- (a "users" right through the user's "id_worker").
INSERT INTO sys_field (id, id_sys_option, "id_sys_table_domain-parent", fieldname, title, "id_sys_const_item-domain", "id_sys_option-rel", "id_sys_table_domain-fk", id_sys_const_list, ident, required, calculated, field_relation_to_show, param_domain, "id_sys_option-pos") VALUES
  (100810, 1008, NULL, 'id_employee', 'Odpowiedzialny', 3, 1006, NULL, NULL, NULL, NULL, NULL, 'name', NULL, NULL);

-- @sync

UPDATE task SET id_employee = (2000 << 32) + 2 WHERE id IN ((2000 << 32) + 2, (2000 << 32) + 6);
UPDATE task SET id_employee = (2000 << 32) + 3 WHERE id IN ((2000 << 32) + 3, (2000 << 32) + 4);

-- The menu package of ordinary users.
INSERT INTO sys_pack_menu (id, name, code, description) VALUES
  ((2000 << 32) + 1, 'Pracownik', 'PRAC', 'Menu zwykłych użytkowników.');
UPDATE sys_user_group SET id_sys_pack_menu = (2000 << 32) + 1 WHERE id = (2000 << 32) + 1;

-- Rights: 105 grants options, 106 denies them, 107 limits an option to the rows listed (an
-- ordinary employee mails with the customers' message template alone, not the accountants'), 108
-- denies rows and actions, 239 limits rows to those that refer to what the user's own fields name.
INSERT INTO sys_user_right (id, id_sys_user, "id_sys_const_list-right", options, actions, rows, users) VALUES
  ((2000 << 32) + 1, (2000 << 32) + 2, 105, '[{"id_sys_option": 1004}]', NULL, NULL, NULL);

INSERT INTO sys_user_group_right (id, id_sys_user_group, "id_sys_const_list-right", options, actions, rows, users) VALUES
  ((2000 << 32) + 1, (2000 << 32) + 1, 106, '[{"id_sys_option": 1007}]', NULL, NULL, NULL),
  ((2000 << 32) + 2, (2000 << 32) + 1, 107, NULL, NULL, '[{"id_sys_option": 67, "id_row": 8589934607500}]', NULL),
  ((2000 << 32) + 3, (2000 << 32) + 1, 108, NULL, '[{"id_sys_action": 1010}]', '[{"id_sys_option": 6, "id_row": 1031}]', NULL),
  ((2000 << 32) + 4, (2000 << 32) + 1, 239, '[{"id_sys_option": 1008}]', NULL, NULL, '[{"id_sys_field": 806}]');

-- Scripts: a static one depends only on the company ("firma"), a free condition is asked once,
-- a row condition every time, and one the server cannot run.
UPDATE sys_script SET static_key_value = 'firma' WHERE id = 1001;

INSERT INTO sys_script (id, script_name, "id_sys_const_list-script_type", static, static_key_value, description) VALUES
  (1003, 'czy_moze_zatwierdzac', 33, NULL, NULL, 'Warunek bez kontekstu.'),
  (1004, 'czy_pozycja_otwarta', 32, NULL, NULL, 'Warunek pozycji.'),
  (1005, 'czy_magazyn_dostepny', 33, NULL, NULL, 'Warunek, którego serwer nie umie policzyć.');

INSERT INTO srv_script (id, answer) VALUES
  (1003, '{"success": 1, "result": 1}'),
  (1004, '{"success": 1, "result": 0}'),
  (1005, '{"success": 0, "user_error": 1, "msg": "Skrypt czy_magazyn_dostepny nie może się wykonać."}');

-- A command that marks an invoice checked; its answer asks the viewer to read the invoice again
-- wherever it is shown, and to tell the user.
INSERT INTO sys_command (id, name, "id_sys_const_item-command_type", "id_sys_const_list-refresh_type", show_succes_result, description) VALUES
  (1002, 'Sprawdź fakturę', 47, 369, NULL, 'Oznacza fakturę jako sprawdzoną.');

INSERT INTO srv_command (id, name, id_sys_option, answer, sql) VALUES
  (1002, 'Sprawdź fakturę', NULL,
   '{"success": 1, "viewer_actions": {"refresh_row": {"1004": {"id_row": 8589934592001, "change_type": 275}}, "message": "Faktura została sprawdzona."}}',
   'UPDATE invoice SET notes = ''Sprawdzona'' WHERE id = :id_row;');
