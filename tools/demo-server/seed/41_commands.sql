-- Posting an invoice is refused while its accounting period is closed: the command's answer is a
-- failure with the reason, as a real server's refusal reads. No option offers it; a test runs it
-- through an action row of its own.
INSERT INTO sys_command (id, name, "id_sys_const_item-command_type", "id_sys_const_list-refresh_type", show_succes_result, description) VALUES
  (25001, 'Zaksięguj fakturę', 47, 369, 1, 'Księguje zaznaczone faktury.');

CREATE TABLE invoice_posting_check (row_id INTEGER);
CREATE TRIGGER invoice_posting_refuses_closed_period BEFORE INSERT ON invoice_posting_check
BEGIN
  SELECT RAISE(ABORT, 'REFUSED: Okres księgowy faktury jest zamknięty.');
END;

INSERT INTO srv_command (id, name, id_sys_option, answer, sql) VALUES
  (25001, 'Zaksięguj fakturę', 1004, '{"success": 1, "msg": "Faktury zaksięgowano."}',
   'INSERT INTO invoice_posting_check (row_id) VALUES (:id_row);');
