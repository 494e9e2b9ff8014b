-- The sales invoice as a printed report: "Drukuj fakturę" (the invoices' "Drukuj") prints the
-- current invoice (a report of one row) marked "Oryginał" and "Kopia", into files named
-- "faktura_oryginal.pdf" and so on, prefixed by the company's technical name, and tells the
-- server which invoices were printed. The report table gains the fields the print engine reads.
--
-- The invoice's lines stand in a table of the positions related to the printed invoice (its
-- title repeated on every page the lines take), followed by the VAT summary rate by rate with
-- its "Razem" line, which script 12012 computes from the invoice's positions, and the totals.

INSERT INTO sys_field (id, id_sys_option, "id_sys_table_domain-parent", fieldname, title, "id_sys_const_item-domain", "id_sys_option-rel", "id_sys_table_domain-fk", id_sys_const_list, ident, required, calculated, field_relation_to_show, param_domain, "id_sys_option-pos") VALUES
  (12001, 25, NULL, 'id_sys_const_list-print_oryg_copy', 'Oznaczanie kopii', 9, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (12002, 25, NULL, 'id_sys_const_list-print_footer', 'Stopka', 9, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (12003, 25, NULL, 'component_xy_list', 'Komponenty w położeniu', 16, NULL, 8, NULL, NULL, NULL, NULL, NULL, NULL, NULL);

-- @sync

INSERT INTO sys_param (id, name, description, "id_sys_const_list-param_access", param_domain, value) VALUES
  (12000, 'company_tech_name', 'Nazwa techniczna firmy w nazwach plików', 141,
   '[{"caption": "Nazwa techniczna", "id_sys_const_list-domain": 1}]', '"velmora_demo"');

INSERT INTO sys_report (id, name, id_sys_option, "id_sys_const_list-report_type", filename, copy_count, write_to_row, save_sets, "id_sys_const_list-print_oryg_copy", "id_sys_const_list-print_footer", left_margin, right_margin, top_margin, bottom_margin, component_list, footer_component_list) VALUES
  (12010, 'Faktura VAT', 1004, 44, 'faktura', 1, 1, 1, 198, 327, 15, 15, 15, 15, '[
  {"name": "naglowek", "text_value": "Faktura VAT <?$actrow.number?>", "font_size": 16, "bold": true},
  {"name": "oznaczenie", "text_value": "$oryginal_copy", "id_sys_const_list-horizontal_align": 61, "font_size": 11, "bold": true},
  {"name": "sprzedawca", "text_value": "Sprzedawca: Velmora Demo Sp. z o.o., ul. Marszałkowska 84/92, 00-514 Warszawa, NIP 5260250274"},
  {"name": "nabywca", "text_value": "Nabywca: <?$actrow.id_contractor.name?>", "allow_change_visible": true},
  {"name": "daty", "text_value": "Data wystawienia: <?$actrow.doc_date?>   Data sprzedaży: <?$actrow.sale_date?>   Termin płatności: <?$actrow.due_date?>"},
  {"name": "odstep", "id_sys_const_list-print_component_type": "55", "min_height": 5},
  {"name": "pozycje_faktury", "id_sys_const_list-print_component_type": "58", "id_sys_option": 1005,
   "relation": [{"id_sys_field-detail": 100501}], "column_to_sort": [{"field": "order_no"}],
   "table_columns": [
    {"field": "order_no", "caption": "Lp.", "id_sys_const_list-column_type": "84", "width": 7},
    {"field": "name", "caption": "Nazwa", "id_sys_const_list-column_type": "216"},
    {"field": "quantity", "caption": "Ilość", "id_sys_const_list-column_type": "84", "width": 14},
    {"field": "unit", "caption": "J.m.", "id_sys_const_list-column_type": "84", "width": 9},
    {"field": "price_net", "caption": "Cena netto", "id_sys_const_list-column_type": "84", "width": 15},
    {"field": "vat_rate", "caption": "Stawka VAT", "text_cell": "<?$actrow.vat_rate?>%", "id_sys_const_list-horizontal_align": 61, "id_sys_const_list-column_type": "84", "width": 13},
    {"field": "amount_net", "caption": "Wartość netto", "id_sys_const_list-column_type": "84", "width": 18},
    {"field": "amount_gross", "caption": "Wartość brutto", "id_sys_const_list-column_type": "84", "width": 18}]},
  {"name": "odstep_vat", "id_sys_const_list-print_component_type": "55", "min_height": 3},
  {"name": "zestawienie_vat", "id_sys_const_list-print_component_type": "315", "id_sys_script": 12012},
  {"name": "odstep_razem", "id_sys_const_list-print_component_type": "55", "min_height": 3},
  {"name": "netto", "text_value": "Wartość netto: <?$actrow.amount_net?> zł"},
  {"name": "vat", "text_value": "Kwota VAT: <?$actrow.amount_vat?> zł"},
  {"name": "brutto", "text_value": "Do zapłaty: <?$actrow.amount_gross?> zł", "bold": true},
  {"name": "uwagi", "text_value": "<?$actrow.notes?>", "allow_change_text": true}]',
  '[{"name": "podpis", "text_value": "Dokument wystawiony elektronicznie."}]');

INSERT INTO sys_script (id, script_name, "id_sys_const_list-script_type", static, description) VALUES
  (12012, 'zestawienie_vat_faktury', 317, NULL, 'Zestawienie sprzedaży faktury według stawek VAT.');

-- The summary as a ruled grid: the captions, one line a rate (highest first) with the net value,
-- the VAT (gross less net, as the invoice's own VAT is reckoned) and the gross value of the
-- invoice's positions at that rate, and the "Razem" line of the whole invoice; amounts written
-- as Polish amounts are, "1 234,56".
INSERT INTO srv_script (id, answer, sql) VALUES
  (12012, '{"success": 1, "result": []}',
   'WITH rates AS (
      SELECT vat_rate, round(sum(amount_net), 2) AS net, round(sum(amount_gross), 2) AS gross
        FROM invoice_pos
       WHERE id_invoice = CAST(json_extract(:data, ''$._sys_row.id'') AS INTEGER)
       GROUP BY vat_rate),
    lines AS (
      SELECT 1 + row_number() OVER (ORDER BY vat_rate DESC) AS y, vat_rate || ''%'' AS label,
             net, round(gross - net, 2) AS vat, gross, 0 AS total
        FROM rates
      UNION ALL
      SELECT 2 + (SELECT count(*) FROM rates), ''Razem'', round(sum(net), 2),
             round(sum(gross) - sum(net), 2), round(sum(gross), 2), 1
        FROM rates),
    amounts AS (
      SELECT y, total, label, x, CAST(round(value * 100) AS INTEGER) AS grosze
        FROM (SELECT y, total, label, 2 AS x, net AS value FROM lines
              UNION ALL SELECT y, total, label, 3, vat FROM lines
              UNION ALL SELECT y, total, label, 4, gross FROM lines)),
    cells AS (
      SELECT 1 AS y, x, json_object(''x'', x, ''y'', 1, ''text_value'', caption, ''bold'', json(''true''),
             ''font_size'', 8, ''id_sys_const_list-horizontal_align'', 60) AS cell
        FROM (SELECT 1 AS x, ''Stawka VAT'' AS caption UNION ALL SELECT 2, ''Wartość netto''
              UNION ALL SELECT 3, ''Kwota VAT'' UNION ALL SELECT 4, ''Wartość brutto'')
      UNION ALL
      SELECT y, 1, json_object(''x'', 1, ''y'', y, ''text_value'', label, ''bold'', json(CASE total WHEN 1 THEN ''true'' ELSE ''false'' END),
             ''font_size'', 8, ''id_sys_const_list-horizontal_align'', 60)
        FROM lines
      UNION ALL
      SELECT y, x, json_object(''x'', x, ''y'', y, ''bold'', json(CASE total WHEN 1 THEN ''true'' ELSE ''false'' END),
             ''font_size'', 8, ''id_sys_const_list-horizontal_align'', 61,
             ''text_value'', replace(printf(''%,d'', grosze / 100), '','', char(160)) || '','' || printf(''%02d'', grosze % 100))
        FROM amounts)
    SELECT json_object(''success'', 1, ''result'', json_array(json_object(
             ''name'', ''zestawienie_vat'', ''id_sys_const_list-print_component_type'', ''91'',
             ''id_sys_const_list-horizontal_align'', 61, ''indivisible'', json(''true''),
             ''grid_columns'', json(''[{"id_sys_const_list-column_type": "84", "width": 22},
               {"id_sys_const_list-column_type": "84", "width": 28},
               {"id_sys_const_list-column_type": "84", "width": 28},
               {"id_sys_const_list-column_type": "84", "width": 28}]''),
             ''components'', (SELECT json_group_array(json(cell)) FROM (SELECT cell FROM cells ORDER BY y, x)))))
     WHERE EXISTS (SELECT 1 FROM rates)');

INSERT INTO sys_action (id, name, "id_sys_const_item-action_type", id_sys_option, id_sys_browse, id_sys_command, "id_sys_const_list-command_type", order_no, id_sys_report) VALUES
  (12011, 'Drukuj fakturę', 92, 1004, NULL, NULL, NULL, 2, 12010);

UPDATE sys_option SET actions = '[{"id_sys_action": 1010, "id_sys_const_list-button_type": 79, "order_no": 1}, {"id_sys_action": 12011, "id_sys_const_list-button_type": 78, "order_no": 2}]' WHERE id = 1004;
