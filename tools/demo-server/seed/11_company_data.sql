-- The demo company's data. Row ids start at (2000 << 32) + 1; dates follow the day of seeding.

-- Computed values: position amounts, invoice totals, invoice numbers and task durations.
CREATE TRIGGER invoice_pos_after_insert AFTER INSERT ON invoice_pos BEGIN
  UPDATE invoice_pos
     SET amount_net = round(coalesce(quantity, 0) * coalesce(price_net, 0), 2),
         amount_gross = round(round(coalesce(quantity, 0) * coalesce(price_net, 0), 2) * (100 + coalesce(vat_rate, 0)) / 100.0, 2)
   WHERE id = NEW.id;
  UPDATE invoice
     SET amount_net = (SELECT round(coalesce(sum(amount_net), 0), 2) FROM invoice_pos WHERE id_invoice = invoice.id),
         amount_gross = (SELECT round(coalesce(sum(amount_gross), 0), 2) FROM invoice_pos WHERE id_invoice = invoice.id)
   WHERE id = NEW.id_invoice;
  UPDATE invoice SET amount_vat = round(amount_gross - amount_net, 2) WHERE id = NEW.id_invoice;
END;

CREATE TRIGGER invoice_pos_after_update AFTER UPDATE OF quantity, price_net, vat_rate, id_invoice ON invoice_pos BEGIN
  UPDATE invoice_pos
     SET amount_net = round(coalesce(quantity, 0) * coalesce(price_net, 0), 2),
         amount_gross = round(round(coalesce(quantity, 0) * coalesce(price_net, 0), 2) * (100 + coalesce(vat_rate, 0)) / 100.0, 2)
   WHERE id = NEW.id;
  UPDATE invoice
     SET amount_net = (SELECT round(coalesce(sum(amount_net), 0), 2) FROM invoice_pos WHERE id_invoice = invoice.id),
         amount_gross = (SELECT round(coalesce(sum(amount_gross), 0), 2) FROM invoice_pos WHERE id_invoice = invoice.id)
   WHERE id IN (NEW.id_invoice, OLD.id_invoice);
  UPDATE invoice SET amount_vat = round(amount_gross - amount_net, 2) WHERE id IN (NEW.id_invoice, OLD.id_invoice);
END;

CREATE TRIGGER invoice_pos_after_delete AFTER DELETE ON invoice_pos BEGIN
  UPDATE invoice
     SET amount_net = (SELECT round(coalesce(sum(amount_net), 0), 2) FROM invoice_pos WHERE id_invoice = invoice.id),
         amount_gross = (SELECT round(coalesce(sum(amount_gross), 0), 2) FROM invoice_pos WHERE id_invoice = invoice.id)
   WHERE id = OLD.id_invoice;
  UPDATE invoice SET amount_vat = round(amount_gross - amount_net, 2) WHERE id = OLD.id_invoice;
END;

-- An invoice without a number gets the next one of its year: FV/<n>/<year>, n one above the
-- highest of the year, so that it never repeats a number, whatever the ids and deletions.
CREATE TRIGGER invoice_number_after_insert AFTER INSERT ON invoice WHEN coalesce(NEW.number, '') = '' BEGIN
  UPDATE invoice
     SET number = 'FV/' || (1 + coalesce((SELECT max(CAST(substr(number, 4, instr(substr(number, 4), '/') - 1) AS INTEGER))
                                            FROM invoice
                                           WHERE number LIKE 'FV/%/' || strftime('%Y', NEW.doc_date)), 0))
                  || '/' || strftime('%Y', NEW.doc_date)
   WHERE id = NEW.id;
END;

CREATE TRIGGER invoice_number_after_update AFTER UPDATE OF number ON invoice WHEN coalesce(NEW.number, '') = '' BEGIN
  UPDATE invoice SET number = OLD.number WHERE id = NEW.id;
END;

-- The duration in milliseconds follows the task's dates.
CREATE TRIGGER task_duration_after_insert AFTER INSERT ON task BEGIN
  UPDATE task SET duration = CAST(round((julianday(date_to) - julianday(date_from)) * 86400000) AS INTEGER) WHERE id = NEW.id;
END;

CREATE TRIGGER task_duration_after_update AFTER UPDATE OF date_from, date_to ON task BEGIN
  UPDATE task SET duration = CAST(round((julianday(date_to) - julianday(date_from)) * 86400000) AS INTEGER) WHERE id = NEW.id;
END;

INSERT INTO contractor (id, code, name, nip, street, postal_code, city, country, email, phone, is_supplier, is_customer, notes) VALUES
  ((2000 << 32) + 1, 'ZIELAR', 'Zielarnia Pod Lipą Sp. z o.o.', '5260250995', 'ul. Lipowa 12', '00-950', 'Warszawa', 'Polska', 'biuro@zielarnia.invalid', '22 555 01 01', NULL, 1, 'Stały odbiorca, płatności przelewem.'),
  ((2000 << 32) + 2, 'KOWAL', 'Kowalski i Synowie s.c.', '7740001454', 'ul. Kowalska 3', '31-004', 'Kraków', 'Polska', 'kontakt@kowalscy.invalid', '12 555 02 02', 1, 1, NULL),
  ((2000 << 32) + 3, 'BALTYK', 'Hurtownia Bałtyk S.A.', '5840000039', 'ul. Portowa 7', '80-001', 'Gdańsk', 'Polska', 'zamowienia@baltyk.invalid', '58 555 03 03', 1, NULL, 'Dostawca towarów spożywczych.'),
  ((2000 << 32) + 4, 'OBRIEN', 'Pub O''Brien Sp. z o.o.', '6460000051', 'ul. Irlandzka 1', '40-001', 'Katowice', 'Polska', NULL, NULL, NULL, 1, 'Nazwa z apostrofem.'),
  ((2000 << 32) + 5, 'ZAKPOL', 'Zakład Ślusarski „Żuraw”', NULL, 'ul. Źródlana 15', '60-101', 'Poznań', 'Polska', NULL, '61 555 05 05', 1, NULL, NULL),
  ((2000 << 32) + 6, 'NORD', 'Nordic Supplies AB', NULL, 'Storgatan 1', '111 22', 'Stockholm', 'Szwecja', 'sales@nordic.invalid', NULL, 1, NULL, NULL);

INSERT INTO goods_group (id, name, id_goods_group, description) VALUES
  ((2000 << 32) + 1, 'Towary handlowe', NULL, NULL),
  ((2000 << 32) + 2, 'Herbaty', (2000 << 32) + 1, NULL),
  ((2000 << 32) + 3, 'Zioła', (2000 << 32) + 1, NULL),
  ((2000 << 32) + 4, 'Usługi', NULL, 'Usługi świadczone przez firmę.'),
  ((2000 << 32) + 5, 'Herbaty zielone', (2000 << 32) + 2, NULL);

INSERT INTO goods (id, code, name, id_goods_group, unit, price_net, vat_rate, ean) VALUES
  ((2000 << 32) + 1, 'HB-CZA-100', 'Herbata czarna liściasta 100 g', (2000 << 32) + 2, 'szt.', 12.5, 23, '5901234123457'),
  ((2000 << 32) + 2, 'HB-ZIE-100', 'Herbata zielona Sencha 100 g', (2000 << 32) + 5, 'szt.', 18.9, 23, '5901234123464'),
  ((2000 << 32) + 3, 'ZL-MIE-50', 'Mięta pieprzowa 50 g', (2000 << 32) + 3, 'szt.', 6.4, 5, '5901234123471'),
  ((2000 << 32) + 4, 'ZL-RUM-50', 'Rumianek 50 g', (2000 << 32) + 3, 'szt.', 5.8, 5, NULL),
  ((2000 << 32) + 5, 'US-DOR', 'Doradztwo – godzina', (2000 << 32) + 4, 'godz.', 150, 23, NULL),
  ((2000 << 32) + 6, 'US-TRA', 'Transport', (2000 << 32) + 4, 'km', 2.2, 23, NULL),
  ((2000 << 32) + 7, 'HB-OOL-200', 'Herbata oolong 200 g', (2000 << 32) + 2, 'szt.', 32, 23, NULL);

INSERT INTO invoice (id, number, doc_date, sale_date, due_date, id_contractor, "id_sys_const_list-payment_form", paid, notes) VALUES
  ((2000 << 32) + 1, NULL, date('now', 'localtime', '-40 days'), date('now', 'localtime', '-40 days'), date('now', 'localtime', '-26 days'), (2000 << 32) + 1, 10001, 1, NULL),
  ((2000 << 32) + 2, NULL, date('now', 'localtime', '-12 days'), date('now', 'localtime', '-12 days'), date('now', 'localtime', '+2 days'), (2000 << 32) + 2, 10001, NULL, NULL),
  ((2000 << 32) + 3, NULL, date('now', 'localtime', '-3 days'), date('now', 'localtime', '-3 days'), date('now', 'localtime', '+11 days'), (2000 << 32) + 4, 10002, NULL, 'Płatne przy odbiorze.'),
  ((2000 << 32) + 4, NULL, date('now', 'localtime'), date('now', 'localtime'), date('now', 'localtime', '+14 days'), (2000 << 32) + 1, 10001, NULL, NULL);

INSERT INTO invoice_pos (id, id_invoice, order_no, id_goods, name, quantity, unit, price_net, vat_rate) VALUES
  ((2000 << 32) + 1, (2000 << 32) + 1, 1, (2000 << 32) + 1, 'Herbata czarna liściasta 100 g', 20, 'szt.', 12.5, 23),
  ((2000 << 32) + 2, (2000 << 32) + 1, 2, (2000 << 32) + 3, 'Mięta pieprzowa 50 g', 30, 'szt.', 6.4, 5),
  ((2000 << 32) + 3, (2000 << 32) + 2, 1, (2000 << 32) + 5, 'Doradztwo – godzina', 4, 'godz.', 150, 23),
  ((2000 << 32) + 4, (2000 << 32) + 2, 2, (2000 << 32) + 6, 'Transport', 120, 'km', 2.2, 23),
  ((2000 << 32) + 5, (2000 << 32) + 3, 1, (2000 << 32) + 2, 'Herbata zielona Sencha 100 g', 10, 'szt.', 18.9, 23),
  ((2000 << 32) + 6, (2000 << 32) + 3, 2, (2000 << 32) + 4, 'Rumianek 50 g', 15, 'szt.', 5.8, 5),
  ((2000 << 32) + 7, (2000 << 32) + 3, 3, (2000 << 32) + 7, 'Herbata oolong 200 g', 2, 'szt.', 32, 23),
  ((2000 << 32) + 8, (2000 << 32) + 4, 1, (2000 << 32) + 1, 'Herbata czarna liściasta 100 g', 50, 'szt.', 12, 23);

INSERT INTO employee (id, name, position, email, phone) VALUES
  ((2000 << 32) + 1, 'Jan Kowalski', 'Kierownik sprzedaży', 'jan.kowalski@demo.velmora.invalid', '600 100 001'),
  ((2000 << 32) + 2, 'Katarzyna Wiśniewska', 'Doradca', 'k.wisniewska@demo.velmora.invalid', '600 100 002'),
  ((2000 << 32) + 3, 'Piotr Zieliński', 'Kierowca', NULL, '600 100 003'),
  ((2000 << 32) + 4, 'Małgorzata Wójcik', 'Księgowa', 'm.wojcik@demo.velmora.invalid', NULL);

UPDATE sys_user SET id_worker = (2000 << 32) + 1 WHERE login = 'jkowalski';
UPDATE sys_user SET id_worker = (2000 << 32) + 2 WHERE login = 'demo';

INSERT INTO task_group (id, name, description) VALUES
  ((2000 << 32) + 1, 'Dostawy', 'Dostawy do odbiorców.'),
  ((2000 << 32) + 2, 'Spotkania', NULL);

-- Tasks of this week (and one of the week before), each on an employee (resource definition 1).
INSERT INTO task (id, name, date_from, date_to, id_task_group, id_contractor, done, resources) VALUES
  ((2000 << 32) + 1, 'Spotkanie z klientem', date('now', 'localtime', '-6 days', 'weekday 1') || ' 09:00:00',
   date('now', 'localtime', '-6 days', 'weekday 1') || ' 11:00:00', (2000 << 32) + 2, (2000 << 32) + 1, NULL,
   json_array(json_object('resource', (2000 << 32) + 1, 'id_resource_definition', 1))),
  ((2000 << 32) + 2, 'Doradztwo u klienta', date('now', 'localtime', '-6 days', 'weekday 1', '+1 days') || ' 10:00:00',
   date('now', 'localtime', '-6 days', 'weekday 1', '+1 days') || ' 14:00:00', (2000 << 32) + 2, (2000 << 32) + 2, NULL,
   json_array(json_object('resource', (2000 << 32) + 2, 'id_resource_definition', 1))),
  ((2000 << 32) + 3, 'Dostawa do Krakowa', date('now', 'localtime', '-6 days', 'weekday 1', '+2 days') || ' 07:30:00',
   date('now', 'localtime', '-6 days', 'weekday 1', '+2 days') || ' 15:30:00', (2000 << 32) + 1, (2000 << 32) + 2, NULL,
   json_array(json_object('resource', (2000 << 32) + 3, 'id_resource_definition', 1))),
  ((2000 << 32) + 4, 'Dostawa do Katowic', date('now', 'localtime', '-6 days', 'weekday 1', '+3 days') || ' 08:00:00',
   date('now', 'localtime', '-6 days', 'weekday 1', '+3 days') || ' 12:00:00', (2000 << 32) + 1, (2000 << 32) + 4, NULL,
   json_array(json_object('resource', (2000 << 32) + 3, 'id_resource_definition', 1))),
  ((2000 << 32) + 5, 'Zamknięcie miesiąca', date('now', 'localtime', '-6 days', 'weekday 1', '+4 days') || ' 09:00:00',
   date('now', 'localtime', '-6 days', 'weekday 1', '+4 days') || ' 16:00:00', NULL, NULL, NULL,
   json_array(json_object('resource', (2000 << 32) + 4, 'id_resource_definition', 1))),
  ((2000 << 32) + 6, 'Przegląd oferty', date('now', 'localtime', '-6 days', 'weekday 1', '-7 days') || ' 12:00:00',
   date('now', 'localtime', '-6 days', 'weekday 1', '-7 days') || ' 13:00:00', (2000 << 32) + 2, NULL, 1,
   json_array(json_object('resource', (2000 << 32) + 1, 'id_resource_definition', 1),
              json_object('resource', (2000 << 32) + 2, 'id_resource_definition', 1)));

-- English texts of a few rows (language 391), as the translation table keeps them: one row per
-- language, option and row, "translate" mapping field names to the translated texts.
INSERT INTO sys_translation (id, id_languages, id_sys_option, id_row, translate) VALUES
  ((2000 << 32) + 5501, 391, 1002, (2000 << 32) + 1, '{"name": "Trade goods", "description": ""}'),
  ((2000 << 32) + 5502, 391, 1002, (2000 << 32) + 2, '{"name": "Teas"}');
