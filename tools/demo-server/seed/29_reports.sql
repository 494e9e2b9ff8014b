-- The sales invoice as a printed report: "Drukuj fakturę" (the invoices' "Drukuj") prints the
-- current invoice (a report of one row) marked "Oryginał" and "Kopia", into files named
-- "faktura_oryginal.pdf" and so on, prefixed by the company's technical name, and tells the
-- server which invoices were printed. The report table gains the fields the print engine reads.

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
  {"name": "netto", "text_value": "Wartość netto: <?$actrow.amount_net?> zł"},
  {"name": "vat", "text_value": "Kwota VAT: <?$actrow.amount_vat?> zł"},
  {"name": "brutto", "text_value": "Do zapłaty: <?$actrow.amount_gross?> zł", "bold": true},
  {"name": "uwagi", "text_value": "<?$actrow.notes?>", "allow_change_text": true}]',
  '[{"name": "podpis", "text_value": "Dokument wystawiony elektronicznie."}]');

INSERT INTO sys_action (id, name, "id_sys_const_item-action_type", id_sys_option, id_sys_browse, id_sys_command, "id_sys_const_list-command_type", order_no, id_sys_report) VALUES
  (12011, 'Drukuj fakturę', 92, 1004, NULL, NULL, NULL, 2, 12010);

UPDATE sys_option SET actions = '[{"id_sys_action": 1010, "id_sys_const_list-button_type": 79, "order_no": 1}, {"id_sys_action": 12011, "id_sys_const_list-button_type": 78, "order_no": 2}]' WHERE id = 1004;
