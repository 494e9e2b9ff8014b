-- Row locks. "Zablokuj" sends the command "lock_row" (38) with "lock":1 for the rows it names,
-- "Odblokuj" sends it without: a locked row is read with "_row_info":{"locked":1}, and the
-- server refuses its updates and deletes until it is unlocked.
CREATE TABLE IF NOT EXISTS srv_row_lock (
  id_sys_option INTEGER NOT NULL,
  id_row INTEGER NOT NULL,
  PRIMARY KEY (id_sys_option, id_row)
);

INSERT INTO srv_command (id, name, id_sys_option, answer, sql) VALUES
  (38, 'lock_row', NULL, '{"success": 1}',
   'DELETE FROM srv_row_lock WHERE id_sys_option = :_sys_id_option AND id_row = :id_row;
    INSERT INTO srv_row_lock (id_sys_option, id_row)
      SELECT :_sys_id_option, :id_row WHERE :lock = 1;');

-- The built-in lock actions (type 51; the row's id names the operation).
INSERT INTO sys_action (id, name, "id_sys_const_item-action_type", id_sys_option, id_sys_browse, id_sys_command, "id_sys_const_list-command_type", order_no) VALUES
  (74, 'Zablokuj', 51, NULL, NULL, NULL, NULL, NULL),
  (75, 'Odblokuj', 51, NULL, NULL, NULL, NULL, NULL);
