-- What successful writes add to their answers, by option and kind of write ("insert", "update",
-- "delete", "commit"): the members of "answer" are merged into {"success":1,"id":...}. Invoices
-- tell the user when one is saved and when one is committed.

CREATE TABLE srv_write_answer (
  id INTEGER PRIMARY KEY,
  id_sys_option INTEGER NOT NULL,
  action TEXT NOT NULL,
  answer TEXT NOT NULL
);

INSERT INTO srv_write_answer (id, id_sys_option, action, answer) VALUES
  (1, 1004, 'insert', '{"viewer_actions": {"message": "Faktura została zapisana."}}'),
  (2, 1004, 'commit', '{"viewer_actions": {"message": "Faktura została zatwierdzona."}}');
