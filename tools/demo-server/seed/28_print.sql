-- A long invoice to print: 120 positions of the company's goods for a wholesale customer, more
-- than two printed pages, and the two definition scripts its print asks: the VAT summary of the
-- chosen positions (components of a grid) and the VAT columns of the positions' table (columns
-- of a printed table). The invoice is paid and dated September 2025, so that the unpaid
-- invoices, the November filters and this year's numbering stay as the other tests know them.

INSERT INTO invoice (id, number, doc_date, sale_date, due_date, id_contractor, "id_sys_const_list-payment_form", paid, notes) VALUES
  ((2000 << 32) + 11500, NULL, '2025-09-15', '2025-09-15', '2025-09-29', (2000 << 32) + 3, 10001, 1, 'Dostawa do magazynu centralnego, rampa nr 2.');

-- Twelve goods in turn, each line with its own quantity (the kilometres of the transport
-- mostly with a fraction); names, units, prices and VAT rates are the goods' own.
INSERT INTO invoice_pos (id, id_invoice, order_no, id_goods, name, quantity, unit, price_net, vat_rate)
WITH RECURSIVE line(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM line WHERE n < 120),
goods_in_turn AS (
  SELECT id, name, unit, price_net, vat_rate, row_number() OVER (ORDER BY id) - 1 AS k
    FROM goods
   WHERE id BETWEEN (2000 << 32) + 1 AND (2000 << 32) + 7
      OR id BETWEEN (2000 << 32) + 9501 AND (2000 << 32) + 9505)
SELECT (2000 << 32) + 11500 + n, (2000 << 32) + 11500, n, g.id, g.name,
       CASE WHEN g.unit = 'km' THEN (400 + (n * 173) % 2600) / 10.0 ELSE 1 + (n * 7) % 24 END,
       g.unit, g.price_net, g.vat_rate
  FROM line JOIN goods_in_turn g ON g.k = (n - 1) % 12
 ORDER BY n;

INSERT INTO sys_script (id, script_name, "id_sys_const_list-script_type", static, description) VALUES
  (11501, 'podsumowanie_vat', 317, NULL, 'Podsumowanie VAT wybranych pozycji faktury, stawka po stawce.'),
  (11502, 'kolumny_vat', 319, NULL, 'Kolumny stawki VAT i wartości brutto w tabeli pozycji faktury.');

-- The VAT summary: one text a rate (highest first) over the positions whose ids "_rows" lists.
-- The columns: answered for the rows of the invoice positions only ("_sys_id_option").
INSERT INTO srv_script (id, answer, sql) VALUES
  (11501, '{"success": 1, "result": []}',
   'SELECT json_object(''success'', 1, ''result'', json_group_array(json(component)))
      FROM (SELECT json_object(''name'', ''vat_'' || vat_rate, ''x'', 2,
                   ''y'', row_number() OVER (ORDER BY vat_rate DESC),
                   ''text_value'', ''Stawka '' || vat_rate || ''%: netto ''
                     || replace(printf(''%.2f'', sum(amount_net)), ''.'', '','')
                     || '' zł, VAT '' || replace(printf(''%.2f'', sum(amount_gross) - sum(amount_net)), ''.'', '','')
                     || '' zł, brutto '' || replace(printf(''%.2f'', sum(amount_gross)), ''.'', '','') || '' zł'') AS component
              FROM invoice_pos
             WHERE id IN (SELECT value FROM json_each(:data, ''$._rows''))
             GROUP BY vat_rate
             ORDER BY vat_rate DESC)'),
  (11502, '{"success": 0, "msg": "Kolumny VAT są tylko w wydruku pozycji faktury.", "user_error": 1}',
   'SELECT ''{"success": 1, "result": [{"field": "vat_rate", "caption": "VAT"}, {"field": "amount_gross", "caption": "Brutto"}]}''
     WHERE json_extract(:data, ''$._sys_id_option'') = ''1005''
       AND json_extract(:data, ''$._sys_row.id_invoice'') IS NOT NULL');
