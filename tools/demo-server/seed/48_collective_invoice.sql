-- A collective invoice long enough for two printed pages: the herbalist Zielarnia Pod Lipą is
-- invoiced at the end of September 2025 for the thirteen deliveries of the month (Mondays,
-- Wednesdays and Fridays), each line naming its delivery note (WZ): four goods a delivery and
-- its transport, charged by the kilometre driven (so with a fraction). Names, units, prices and
-- VAT rates are the goods' own. It is paid, dated before the November filters, and takes the
-- next number of its year whatever invoices of 2025 the seed holds before it.

INSERT INTO invoice (id, number, doc_date, sale_date, due_date, id_contractor, "id_sys_const_list-payment_form", paid, notes) VALUES
  ((2000 << 32) + 12100,
   (SELECT 'FV/' || (1 + coalesce(max(CAST(substr(number, 4, instr(substr(number, 4), '/') - 1) AS INTEGER)), 0)) || '/2025'
      FROM invoice WHERE number LIKE 'FV/%/2025'),
   '2025-09-30', '2025-09-30', '2025-10-14', (2000 << 32) + 1, 10001, 1,
   'Faktura zbiorcza za dostawy z września 2025 r. według dokumentów WZ.');

INSERT INTO invoice_pos (id, id_invoice, order_no, id_goods, name, quantity, unit, price_net, vat_rate)
WITH RECURSIVE day(d) AS (SELECT 1 UNION ALL SELECT d + 1 FROM day WHERE d < 30),
delivery AS (
  SELECT d, row_number() OVER (ORDER BY d) AS k
    FROM day
   WHERE strftime('%w', printf('2025-09-%02d', d)) IN ('1', '3', '5')),
goods_in_turn AS (
  SELECT id, name, unit, price_net, vat_rate, row_number() OVER (ORDER BY id) - 1 AS g
    FROM goods
   WHERE id IN ((2000 << 32) + 1, (2000 << 32) + 2, (2000 << 32) + 3, (2000 << 32) + 4,
                (2000 << 32) + 7, (2000 << 32) + 9501, (2000 << 32) + 9502, (2000 << 32) + 9504)
  UNION ALL
  SELECT id, name, unit, price_net, vat_rate, 8 FROM goods WHERE id = (2000 << 32) + 6),
slot(j) AS (SELECT 0 UNION ALL SELECT j + 1 FROM slot WHERE j < 4),
line AS (
  SELECT delivery.k, delivery.d, slot.j, (delivery.k - 1) * 5 + slot.j + 1 AS n
    FROM delivery CROSS JOIN slot)
SELECT (2000 << 32) + 12100 + line.n, (2000 << 32) + 12100, line.n, g.id,
       g.name || ' (WZ ' || line.k || '/09/2025)',
       CASE WHEN g.unit = 'km' THEN 12.5 + (line.k * 7) % 19 ELSE 6 * (1 + (line.k + line.j) % 4) END,
       g.unit, g.price_net, g.vat_rate
  FROM line
  JOIN goods_in_turn g ON g.g = CASE WHEN line.j < 4 THEN (line.k * 3 + line.j) % 8 ELSE 8 END
 ORDER BY line.n;
