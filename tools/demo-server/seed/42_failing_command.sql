-- A command the server itself fails on: its SQL names the leave table that this server's schema
-- lacks, so the answer is the database's error with its details, as a real server's fault reads.
-- The employees' "Dane" offers it; its failure is the one the error dialog can report.
INSERT INTO sys_command (id, name, "id_sys_const_item-command_type", "id_sys_const_list-refresh_type", show_succes_result, description) VALUES
  (29500, 'Przelicz urlopy', 47, 369, 1, 'Przelicza pozostały urlop zaznaczonych pracowników.');

INSERT INTO srv_command (id, name, id_sys_option, answer, sql) VALUES
  (29500, 'Przelicz urlopy', 1006, '{"success": 1, "msg": "Urlopy przeliczono."}',
   'UPDATE employee_leave SET days_left = days_granted - days_taken WHERE id_employee = :id_row;');

INSERT INTO sys_action (id, name, "id_sys_const_item-action_type", id_sys_option, id_sys_browse, id_sys_command, "id_sys_const_list-command_type", order_no) VALUES
  (29501, 'Przelicz urlopy', 23, 1006, NULL, 29500, 47, 22);

UPDATE sys_option SET actions = json_insert(actions, '$[#]',
    json('{"id_sys_action": 29501, "id_sys_const_list-button_type": 215, "order_no": 3}'))
  WHERE id = 1006;
