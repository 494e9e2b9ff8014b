-- An invoice of yesterday for the pub O'Brien, remarked with its name: the invoices' summary
-- asks the last two weeks by default, so a remark typed into its filter form finds it whatever
-- the day. It is paid, so the unpaid invoices stay those of the orders' tests.
INSERT INTO invoice (id, number, doc_date, sale_date, due_date, id_contractor, "id_sys_const_list-payment_form", paid, notes) VALUES
  ((2000 << 32) + 7501, NULL, date('now', 'localtime', '-1 days'), date('now', 'localtime', '-1 days'), date('now', 'localtime', '+13 days'), (2000 << 32) + 4, 10001, 1, 'O''Brien');

INSERT INTO invoice_pos (id, id_invoice, order_no, id_goods, name, quantity, unit, price_net, vat_rate) VALUES
  ((2000 << 32) + 7501, (2000 << 32) + 7501, 1, (2000 << 32) + 2, 'Herbata zielona Sencha 100 g', 8, 'szt.', 18.9, 23);
