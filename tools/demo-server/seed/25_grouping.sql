-- A view of the sales invoices grouped by contractor, with the sums of their amounts and the net
-- amounts spread over the days of the report date, for the group browse.
INSERT INTO sys_view (id, name, id_sys_option, group_columns, sum_columns, row_columns, sum_row_columns) VALUES
  (9200, 'Sprzedaż wg kontrahentów', 1004,
   '[{"field": "id_contractor", "caption": "Kontrahent"}]',
   '[{"field": "amount_net"}, {"field": "amount_vat"}, {"field": "amount_gross"}]',
   '[{"field": "doc_date", "extend_to_filter": 1}]',
   '[{"field": "amount_net"}]');

-- The invoices beside their sums by contractor: a group component over the invoices' grid,
-- grouped by the view above and showing the columns its layout row names.
INSERT INTO sys_browse (id, caption, id_sys_option, components, layout_columns) VALUES
  (9201, 'Sprzedaż wg kontrahentów', 1004, '[
  {"id_sys_const_list-window_component": 94, "id_sys_option": 1004, "name": "faktury", "stretch": 2},
  {"id_sys_const_list-window_component": 142, "id_sys_option": 1004, "name": "sumy", "rel_name": "faktury", "id_sys_view-group": 9200, "title": "Sumy wg kontrahentów", "stretch": 1,
   "columns": [{"field": "id_contractor"}, {"field": "amount_net"}, {"field": "amount_gross"}]}]', NULL);

INSERT INTO sys_action (id, name, "id_sys_const_item-action_type", id_sys_option, id_sys_browse, id_sys_command, "id_sys_const_list-command_type", order_no) VALUES
  (9201, 'Sprzedaż wg kontrahentów', 22, 1004, 9201, NULL, NULL, 20);
