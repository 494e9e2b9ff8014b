-- A view of the sales invoices grouped by contractor, with the sums of their amounts and the net
-- amounts spread over the days of the report date, for the group browse.
INSERT INTO sys_view (id, name, id_sys_option, group_columns, sum_columns, row_columns, sum_row_columns) VALUES
  (9200, 'Sprzedaż wg kontrahentów', 1004,
   '[{"field": "id_contractor", "caption": "Kontrahent"}]',
   '[{"field": "amount_net"}, {"field": "amount_vat"}, {"field": "amount_gross"}]',
   '[{"field": "doc_date", "extend_to_filter": 1}]',
   '[{"field": "amount_net"}]');
