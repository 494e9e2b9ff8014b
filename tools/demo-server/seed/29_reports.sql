-- The sales invoice as a printed report: "Drukuj fakturę" (the invoices' "Drukuj") prints the
-- current invoice (a report of one row) marked "Oryginał" and "Kopia", into files named
-- "faktura_oryginal.pdf" and so on, prefixed by the company's technical name, and tells the
-- server which invoices were printed: the seller and the buyer, the dates, the invoice's lines in
-- a table whose title repeats on every page it takes, the VAT summary rate by rate (a script of
-- the printed invoice's lines) and the totals. The report table gains the fields the print
-- engine reads.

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
  {"name": "pozycje", "id_sys_const_list-print_component_type": "58", "id_sys_option": 1005, "dont_print_filter_description": true,
   "relation": [{"id_sys_field-detail": 100501}],
   "column_to_sort": [{"field": "order_no"}],
   "table_columns": [
    {"field": "order_no", "caption": "Lp."},
    {"field": "name", "caption": "Nazwa towaru lub usługi", "id_sys_const_list-column_type": "216"},
    {"field": "quantity", "caption": "Ilość"},
    {"field": "unit", "caption": "J.m."},
    {"field": "price_net", "caption": "Cena netto"},
    {"field": "vat_rate", "caption": "Stawka VAT (%)", "print_zero": true},
    {"field": "amount_net", "caption": "Wartość netto"},
    {"field": "amount_gross", "caption": "Wartość brutto"}]},
  {"name": "odstep_vat", "id_sys_const_list-print_component_type": "55", "min_height": 4},
  {"name": "podsumowanie_vat_tytul", "text_value": "Podsumowanie VAT", "bold": true},
  {"name": "podsumowanie_vat", "id_sys_const_list-print_component_type": "56",
   "grid_columns": [
    {"id_sys_const_list-column_type": "84", "width": 30},
    {"id_sys_const_list-column_type": "84", "width": 35},
    {"id_sys_const_list-column_type": "84", "width": 35},
    {"id_sys_const_list-column_type": "84", "width": 35}],
   "components": [
    {"x": 1, "y": 1, "text_value": "Stawka VAT", "bold": true},
    {"x": 2, "y": 1, "text_value": "Wartość netto", "bold": true, "id_sys_const_list-horizontal_align": 61},
    {"x": 3, "y": 1, "text_value": "Kwota VAT", "bold": true, "id_sys_const_list-horizontal_align": 61},
    {"x": 4, "y": 1, "text_value": "Wartość brutto", "bold": true, "id_sys_const_list-horizontal_align": 61},
    {"name": "stawki_vat", "x": 1, "y": 2, "id_sys_script": 12012, "id_sys_const_list-print_component_type": "315"}]},
  {"name": "odstep_sumy", "id_sys_const_list-print_component_type": "55", "min_height": 4},
  {"name": "netto", "text_value": "Wartość netto: <?$actrow.amount_net?> zł"},
  {"name": "vat", "text_value": "Kwota VAT: <?$actrow.amount_vat?> zł"},
  {"name": "brutto", "text_value": "Do zapłaty: <?$actrow.amount_gross?> zł", "bold": true},
  {"name": "uwagi", "text_value": "<?$actrow.notes?>", "allow_change_text": true}]',
  '[{"name": "podpis", "text_value": "Dokument wystawiony elektronicznie."}]');

INSERT INTO sys_action (id, name, "id_sys_const_item-action_type", id_sys_option, id_sys_browse, id_sys_command, "id_sys_const_list-command_type", order_no, id_sys_report) VALUES
  (12011, 'Drukuj fakturę', 92, 1004, NULL, NULL, NULL, 2, 12010);

UPDATE sys_option SET actions = '[{"id_sys_action": 1010, "id_sys_const_list-button_type": 79, "order_no": 1}, {"id_sys_action": 12011, "id_sys_const_list-button_type": 78, "order_no": 2}]' WHERE id = 1004;

-- The VAT summary of the printed invoice: a line a rate (highest first) and their total, as cells
-- of the summary's grid under its titles.
INSERT INTO sys_script (id, script_name, "id_sys_const_list-script_type", static, description) VALUES
  (12012, 'podsumowanie_vat_faktury', 317, NULL, 'Podsumowanie VAT drukowanej faktury: stawka po stawce i razem.');

INSERT INTO srv_script (id, answer, sql) VALUES
  (12012, '{"success": 1, "result": []}',
   'WITH rates AS (
      SELECT vat_rate, sum(amount_net) AS net, sum(amount_gross) AS gross,
             row_number() OVER (ORDER BY vat_rate DESC) AS n
        FROM invoice_pos
       WHERE id_invoice = :_sys_id_row
       GROUP BY vat_rate),
    lines AS (
      SELECT n + 1 AS y, vat_rate || ''%'' AS label, net, gross, 0 AS total FROM rates
      UNION ALL
      SELECT count(*) + 2, ''Razem'', coalesce(sum(net), 0), coalesce(sum(gross), 0), 1 FROM rates),
    cells AS (
      SELECT y, 1 AS x, label AS text, total FROM lines
      UNION ALL SELECT y, 2, replace(printf(''%.2f'', net), ''.'', '',''), total FROM lines
      UNION ALL SELECT y, 3, replace(printf(''%.2f'', gross - net), ''.'', '',''), total FROM lines
      UNION ALL SELECT y, 4, replace(printf(''%.2f'', gross), ''.'', '',''), total FROM lines)
    SELECT json_object(''success'', 1, ''result'', json_group_array(json(cell)))
      FROM (SELECT CASE WHEN x = 1 THEN json_object(''x'', x, ''y'', y, ''text_value'', text, ''bold'', json(b))
                        ELSE json_object(''x'', x, ''y'', y, ''text_value'', text, ''bold'', json(b),
                                         ''id_sys_const_list-horizontal_align'', 61) END AS cell
              FROM (SELECT *, CASE total WHEN 1 THEN ''true'' ELSE ''false'' END AS b FROM cells)
             ORDER BY y, x)');
