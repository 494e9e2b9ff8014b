-- Marking an invoice paid cannot be undone, so the company asks first: the action's permission
-- script names the invoice, its buyer and its gross value and asks whether to go on, and refuses
-- an invoice already paid.

INSERT INTO sys_script (id, script_name, "id_sys_const_list-script_type", static, description) VALUES
  (4701, 'czy_oznaczyc_zaplacona', 32, NULL, 'Pyta przed oznaczeniem faktury jako zapłaconej.');

INSERT INTO srv_script (id, answer, sql) VALUES
  (4701, '{"success": 1, "edit_row": {"_result": {"error": "Nie wskazano faktury do oznaczenia jako zapłacona."}}}',
   'SELECT json_object(''success'', 1, ''edit_row'', json_object(''_result'',
      CASE WHEN coalesce(i.paid, 0) = 1
           THEN json_object(''error'', ''Faktura '' || i.number || '' jest już oznaczona jako zapłacona.'')
           ELSE json_object(''value'', json(''true''), ''warning'',
                  ''Faktura '' || i.number || '' ('' || coalesce(c.name, ''bez nabywcy'') || '', ''
                  || replace(printf(''%.2f'', coalesce(i.amount_gross, 0)), ''.'', '','')
                  || '' zł brutto) zostanie oznaczona jako zapłacona. Tej zmiany nie można cofnąć.'')
      END))
      FROM invoice i LEFT JOIN contractor c ON c.id = i.id_contractor
     WHERE i.id = CAST(coalesce(json_extract(:data, ''$._sys_id_row''), json_extract(:data, ''$._sys_row.id''),
                                json_extract(:data, ''$.id'')) AS INTEGER)');

UPDATE sys_action SET id_sys_script_can_execute = 4701 WHERE id = 1010;

