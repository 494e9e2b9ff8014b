-- Saving an invoice commits it, and a committed invoice stays committed, so the company asks
-- first: the invoice's validation script, besides refusing a payment term before the issue date,
-- warns before the save of an invoice not yet committed (a new one, or one written before its
-- lines), naming its buyer. The invoices issued before are committed.

UPDATE sys_script SET description =
  'Termin płatności nie może poprzedzać daty wystawienia; pyta przed zatwierdzeniem faktury.'
  WHERE id = 1402;

UPDATE srv_script SET sql =
  'SELECT json_object(''success'', 1, ''edit_row'',
      CASE WHEN substr(r.due, 1, 10) < substr(r.doc, 1, 10)
           THEN json_object(
                  ''_result'', json_object(''error'', ''Termin płatności nie może poprzedzać daty wystawienia.''),
                  ''due_date'', json_object(''error'', ''wcześniej niż data wystawienia''))
           ELSE json_object(''_result'', json_object(''value'', json(''true''), ''warning'',
                  ''Zapisanie zatwierdzi fakturę'' || coalesce('' '' || i.number, '''')
                  || coalesce('' dla „'' || c.name || ''”'', '''')
                  || ''. Zatwierdzenia nie można cofnąć.''))
      END)
     FROM (SELECT json_extract(:data, ''$._sys_row.due_date'') AS due,
                  json_extract(:data, ''$._sys_row.doc_date'') AS doc,
                  CAST(coalesce(json_extract(:data, ''$._sys_id_row''),
                                json_extract(:data, ''$._sys_row.id'')) AS INTEGER) AS id,
                  CAST(json_extract(:data, ''$._sys_row.id_contractor'') AS INTEGER) AS contractor) AS r
     LEFT JOIN invoice i ON i.id = r.id
     LEFT JOIN contractor c ON c.id = r.contractor
    WHERE substr(r.due, 1, 10) < substr(r.doc, 1, 10) OR coalesce(i.committed, 0) = 0'
  WHERE id = 1402;

UPDATE invoice SET committed = 1;
