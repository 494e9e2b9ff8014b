-- The demo company at a real company's scale, beside the rows the other files keep as they are:
-- 200 customers with valid tax numbers, 1,080 goods in groups three levels deep and 2,000 paid
-- invoices of 1 to 40 lines from November 2024 to October 2026, and one invoice of 55 lines
-- whose print takes two pages. Every value follows from the row's number alone (no random
-- function, no day of seeding), so that every seeding gives the same rows. The generated
-- invoices are dated before the last two months and belong to the generated customers, so the
-- windows that ask the last days or the older customers see what they saw before.

-- The lines' sums are kept per invoice: the invoice's lines are found through their invoice.
CREATE INDEX IF NOT EXISTS invoice_pos_by_invoice ON invoice_pos (id_invoice);

-- Words the generated names are made of.
CREATE TEMP TABLE scale_surname (k INTEGER PRIMARY KEY, name TEXT, ascii TEXT);
INSERT INTO scale_surname VALUES
  (0, 'Nowak', 'nowak'), (1, 'Wiśniewski', 'wisniewski'), (2, 'Wójcik', 'wojcik'),
  (3, 'Kowalczyk', 'kowalczyk'), (4, 'Kamiński', 'kaminski'), (5, 'Lewandowski', 'lewandowski'),
  (6, 'Zieliński', 'zielinski'), (7, 'Szymański', 'szymanski'), (8, 'Woźniak', 'wozniak'),
  (9, 'Dąbrowski', 'dabrowski'), (10, 'Kozłowski', 'kozlowski'), (11, 'Jankowski', 'jankowski'),
  (12, 'Mazur', 'mazur'), (13, 'Kwiatkowski', 'kwiatkowski'), (14, 'Krawczyk', 'krawczyk'),
  (15, 'Piotrowski', 'piotrowski'), (16, 'Grabowski', 'grabowski'), (17, 'Nowakowski', 'nowakowski'),
  (18, 'Pawłowski', 'pawlowski'), (19, 'Michalski', 'michalski');

CREATE TEMP TABLE scale_trade (k INTEGER PRIMARY KEY, name TEXT, ascii TEXT);
INSERT INTO scale_trade VALUES
  (0, 'Hurtownia Spożywcza', 'hurtownia'), (1, 'Sklep Spożywczy', 'sklep'), (2, 'Delikatesy', 'delikatesy'),
  (3, 'Przedsiębiorstwo Handlowe', 'handel'), (4, 'Restauracja', 'restauracja'), (5, 'Kawiarnia', 'kawiarnia'),
  (6, 'Piekarnia', 'piekarnia'), (7, 'Market', 'market'), (8, 'Hotel', 'hotel'), (9, 'Catering', 'catering');

CREATE TEMP TABLE scale_form (k INTEGER PRIMARY KEY, name TEXT);
INSERT INTO scale_form VALUES (0, ' Sp. z o.o.'), (1, ' s.c.'), (2, ' Sp. j.'), (3, '');

-- Cities with their postal codes, telephone areas and the tax offices' prefixes of tax numbers.
CREATE TEMP TABLE scale_city (k INTEGER PRIMARY KEY, name TEXT, postal TEXT, area TEXT, office INTEGER);
INSERT INTO scale_city VALUES
  (0, 'Warszawa', '00-', '22', 526), (1, 'Kraków', '30-', '12', 676), (2, 'Łódź', '90-', '42', 727),
  (3, 'Wrocław', '50-', '71', 897), (4, 'Poznań', '60-', '61', 779), (5, 'Gdańsk', '80-', '58', 583),
  (6, 'Szczecin', '70-', '91', 851), (7, 'Bydgoszcz', '85-', '52', 554), (8, 'Lublin', '20-', '81', 712),
  (9, 'Białystok', '15-', '85', 542), (10, 'Katowice', '40-', '32', 634), (11, 'Gdynia', '81-', '58', 586),
  (12, 'Częstochowa', '42-', '34', 573), (13, 'Radom', '26-', '48', 796), (14, 'Toruń', '87-', '56', 879),
  (15, 'Kielce', '25-', '41', 657), (16, 'Rzeszów', '35-', '17', 813), (17, 'Olsztyn', '10-', '89', 739),
  (18, 'Opole', '45-', '77', 754), (19, 'Zielona Góra', '65-', '68', 929);

CREATE TEMP TABLE scale_street (k INTEGER PRIMARY KEY, name TEXT);
INSERT INTO scale_street VALUES
  (0, 'ul. Długa'), (1, 'ul. Polna'), (2, 'ul. Leśna'), (3, 'ul. Słoneczna'), (4, 'ul. Krótka'),
  (5, 'ul. Szkolna'), (6, 'ul. Ogrodowa'), (7, 'ul. Lipowa'), (8, 'ul. Łąkowa'), (9, 'ul. Kwiatowa'),
  (10, 'ul. Kościuszki'), (11, 'ul. Mickiewicza'), (12, 'ul. Piłsudskiego'), (13, 'ul. Kolejowa'),
  (14, 'ul. Przemysłowa');

-- 200 customers: every trade with every surname once. The tax number is the office's prefix, five
-- digits of the customer's own and a ninth digit chosen so that the check digit (the digits
-- weighted 6 5 7 2 3 4 5 6 7, modulo 11) is not 10.
CREATE TEMP TABLE scale_customer AS
  WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200),
  base AS (
    SELECT i, (i - 1) % 10 AS trade, (i - 1) / 10 AS surname, (i * 7 + i / 3) % 20 AS city,
           (i * 2654435761) % 2147483648 AS h
      FROM n),
  eight AS (
    SELECT base.*, printf('%03d%05d', c.office, (i * 487 + 10007) % 100000) AS digits FROM base
      JOIN scale_city c ON c.k = base.city),
  tried AS (
    SELECT eight.*, d.k AS ninth,
           (6 * substr(digits, 1, 1) + 5 * substr(digits, 2, 1) + 7 * substr(digits, 3, 1)
            + 2 * substr(digits, 4, 1) + 3 * substr(digits, 5, 1) + 4 * substr(digits, 6, 1)
            + 5 * substr(digits, 7, 1) + 6 * substr(digits, 8, 1) + 7 * d.k) % 11 AS check_digit,
           row_number() OVER (PARTITION BY i ORDER BY (d.k - h % 10 + 10) % 10) AS choice
      FROM eight
      JOIN (WITH RECURSIVE d(k) AS (SELECT 0 UNION ALL SELECT k + 1 FROM d WHERE k < 9) SELECT k FROM d) d
     WHERE (6 * substr(digits, 1, 1) + 5 * substr(digits, 2, 1) + 7 * substr(digits, 3, 1)
            + 2 * substr(digits, 4, 1) + 3 * substr(digits, 5, 1) + 4 * substr(digits, 6, 1)
            + 5 * substr(digits, 7, 1) + 6 * substr(digits, 8, 1) + 7 * d.k) % 11 < 10)
  SELECT i, trade, surname, city, h, digits || ninth || check_digit AS nip FROM tried WHERE choice = 1;

INSERT INTO contractor (id, code, name, nip, street, postal_code, city, country, email, phone, is_supplier, is_customer, notes)
  SELECT (2000 << 32) + 100000 + c.i,
         upper(substr(s.ascii, 1, 4)) || printf('%03d', c.i),
         t.name || ' ' || s.name || f.name,
         c.nip,
         st.name || ' ' || (1 + c.h % 120),
         ci.postal || printf('%03d', (c.h / 7) % 1000),
         ci.name,
         'Polska',
         CASE WHEN c.i % 6 = 0 THEN NULL ELSE 'biuro@' || s.ascii || '-' || t.ascii || '.invalid' END,
         ci.area || ' ' || printf('%03d %02d %02d', 200 + (c.h / 11) % 700, (c.h / 13) % 100, (c.h / 17) % 100),
         CASE WHEN c.i % 10 = 0 THEN 1 END,
         1,
         CASE WHEN c.i % 25 = 0 THEN 'Odbiór własny z magazynu.' END
    FROM scale_customer c
    JOIN scale_surname s ON s.k = c.surname
    JOIN scale_trade t ON t.k = c.trade
    JOIN scale_form f ON f.k = c.h % 4
    JOIN scale_city ci ON ci.k = c.city
    JOIN scale_street st ON st.k = (c.h / 3) % 15
   ORDER BY c.i;

-- Goods groups: three trades, four groups in each and three under each of those. The trades
-- sort after the hand-written groups, which a tree shows first.
INSERT INTO goods_group (id, name, id_goods_group, description) VALUES
  ((2000 << 32) + 100001, 'Żywność', NULL, 'Artykuły spożywcze pakowane.'),
  ((2000 << 32) + 100002, 'Wyroby chemiczne', NULL, 'Środki czystości i higieny.'),
  ((2000 << 32) + 100003, 'Wyposażenie domu', NULL, 'Artykuły gospodarstwa domowego.'),
  ((2000 << 32) + 100011, 'Produkty sypkie', (2000 << 32) + 100001, NULL),
  ((2000 << 32) + 100012, 'Słodycze i przekąski', (2000 << 32) + 100001, NULL),
  ((2000 << 32) + 100013, 'Napoje', (2000 << 32) + 100001, NULL),
  ((2000 << 32) + 100014, 'Przetwory', (2000 << 32) + 100001, NULL),
  ((2000 << 32) + 100021, 'Środki czystości', (2000 << 32) + 100002, NULL),
  ((2000 << 32) + 100022, 'Pranie', (2000 << 32) + 100002, NULL),
  ((2000 << 32) + 100023, 'Higiena osobista', (2000 << 32) + 100002, NULL),
  ((2000 << 32) + 100024, 'Artykuły papierowe', (2000 << 32) + 100002, NULL),
  ((2000 << 32) + 100031, 'Naczynia', (2000 << 32) + 100003, NULL),
  ((2000 << 32) + 100032, 'Sprzątanie', (2000 << 32) + 100003, NULL),
  ((2000 << 32) + 100033, 'Oświetlenie', (2000 << 32) + 100003, NULL),
  ((2000 << 32) + 100034, 'Pojemniki i folie', (2000 << 32) + 100003, NULL);

-- The groups of the third level, each with the product its goods are, their code, unit, kind of
-- package sizes, the net price of the smallest package and the VAT rate.
CREATE TEMP TABLE scale_leaf (k INTEGER PRIMARY KEY, parent INTEGER, name TEXT, product TEXT, code TEXT, unit TEXT, sizes TEXT, price REAL, vat INTEGER);
INSERT INTO scale_leaf VALUES
  (1, 100011, 'Mąki', 'Mąka pszenna typ 650', 'MAK', 'szt.', 'large', 3.2, 5),
  (2, 100011, 'Kasze', 'Kasza gryczana prażona', 'KAS', 'szt.', 'large', 6.5, 5),
  (3, 100011, 'Ryże', 'Ryż długoziarnisty', 'RYZ', 'szt.', 'large', 6.9, 5),
  (4, 100012, 'Czekolady', 'Czekolada gorzka 70%', 'CZE', 'szt.', 'small', 4.1, 5),
  (5, 100012, 'Ciastka', 'Ciastka owsiane', 'CIA', 'szt.', 'small', 3.6, 5),
  (6, 100012, 'Orzechy i bakalie', 'Orzechy włoskie łuskane', 'ORZ', 'szt.', 'small', 7.9, 5),
  (7, 100013, 'Soki', 'Sok jabłkowy tłoczony', 'SOK', 'szt.', 'liquid', 3.4, 5),
  (8, 100013, 'Wody mineralne', 'Woda mineralna niegazowana', 'WOD', 'szt.', 'liquid', 1.1, 23),
  (9, 100013, 'Napoje gazowane', 'Napój gazowany cytrynowy', 'NAP', 'szt.', 'liquid', 2.3, 23),
  (10, 100014, 'Dżemy', 'Dżem truskawkowy niskosłodzony', 'DZE', 'szt.', 'small', 5.2, 5),
  (11, 100014, 'Ogórki konserwowe', 'Ogórki konserwowe', 'OGO', 'szt.', 'jar', 4.8, 5),
  (12, 100014, 'Koncentraty', 'Koncentrat pomidorowy 30%', 'KON', 'szt.', 'small', 2.4, 5),
  (13, 100021, 'Płyny do naczyń', 'Płyn do mycia naczyń', 'PLN', 'szt.', 'liquid', 3.9, 23),
  (14, 100021, 'Środki do łazienek', 'Żel do czyszczenia łazienek', 'LAZ', 'szt.', 'liquid', 6.8, 23),
  (15, 100021, 'Płyny do podłóg', 'Płyn do mycia podłóg', 'POD', 'szt.', 'liquid', 5.5, 23),
  (16, 100022, 'Proszki do prania', 'Proszek do prania kolorów', 'PRO', 'szt.', 'large', 9.9, 23),
  (17, 100022, 'Płyny do płukania', 'Płyn do płukania tkanin', 'PLU', 'szt.', 'liquid', 7.2, 23),
  (18, 100022, 'Odplamiacze', 'Odplamiacz w proszku', 'ODP', 'szt.', 'small', 8.4, 23),
  (19, 100023, 'Mydła', 'Mydło w płynie', 'MYD', 'szt.', 'liquid', 4.3, 23),
  (20, 100023, 'Szampony', 'Szampon do włosów', 'SZA', 'szt.', 'liquid', 8.9, 23),
  (21, 100023, 'Pasty do zębów', 'Pasta do zębów z fluorem', 'PAS', 'szt.', 'tube', 5.7, 23),
  (22, 100024, 'Papier toaletowy', 'Papier toaletowy trzywarstwowy', 'PAT', 'opak.', 'rolls', 6.2, 23),
  (23, 100024, 'Ręczniki papierowe', 'Ręcznik papierowy kuchenny', 'REC', 'opak.', 'rolls', 5.1, 23),
  (24, 100024, 'Chusteczki', 'Chusteczki higieniczne', 'CHU', 'opak.', 'pieces', 2.9, 23),
  (25, 100031, 'Talerze', 'Talerz porcelanowy płytki', 'TAL', 'kpl.', 'pieces', 11.5, 23),
  (26, 100031, 'Kubki', 'Kubek ceramiczny', 'KUB', 'kpl.', 'pieces', 7.9, 23),
  (27, 100031, 'Sztućce', 'Widelec stołowy ze stali', 'SZT', 'kpl.', 'pieces', 3.5, 23),
  (28, 100032, 'Ściereczki', 'Ściereczka z mikrofibry', 'SCI', 'opak.', 'pieces', 3.2, 23),
  (29, 100032, 'Gąbki', 'Gąbka kuchenna', 'GAB', 'opak.', 'pieces', 1.4, 23),
  (30, 100032, 'Worki na śmieci', 'Worki na śmieci 60 l', 'WOR', 'opak.', 'pieces', 2.6, 23),
  (31, 100033, 'Żarówki LED', 'Żarówka LED E27 806 lm', 'ZAR', 'szt.', 'pieces', 7.4, 23),
  (32, 100033, 'Świetlówki', 'Świetlówka liniowa T8', 'SWI', 'szt.', 'pieces', 9.8, 23),
  (33, 100033, 'Baterie', 'Bateria alkaliczna AA', 'BAT', 'opak.', 'pieces', 2.2, 23),
  (34, 100034, 'Folie spożywcze', 'Folia spożywcza', 'FOL', 'szt.', 'roll', 4.6, 23),
  (35, 100034, 'Pojemniki', 'Pojemnik na żywność', 'POJ', 'kpl.', 'pieces', 6.3, 23),
  (36, 100034, 'Woreczki', 'Woreczki strunowe', 'WRC', 'opak.', 'pieces', 3.1, 23);

INSERT INTO goods_group (id, name, id_goods_group, description)
  SELECT (2000 << 32) + 100100 + k, name, (2000 << 32) + parent, NULL FROM scale_leaf ORDER BY k;

-- Package sizes of each kind, with how much dearer each is than the smallest.
CREATE TEMP TABLE scale_size (kind TEXT, k INTEGER, name TEXT, factor REAL);
INSERT INTO scale_size VALUES
  ('large', 0, '500 g', 1), ('large', 1, '1 kg', 1.8), ('large', 2, '2 kg', 3.4), ('large', 3, '3 kg', 4.9), ('large', 4, '5 kg', 7.8), ('large', 5, '10 kg', 14.5),
  ('small', 0, '50 g', 1), ('small', 1, '100 g', 1.7), ('small', 2, '150 g', 2.4), ('small', 3, '200 g', 3.1), ('small', 4, '250 g', 3.7), ('small', 5, '500 g', 6.9),
  ('liquid', 0, '330 ml', 1), ('liquid', 1, '500 ml', 1.4), ('liquid', 2, '0,75 l', 1.9), ('liquid', 3, '1 l', 2.4), ('liquid', 4, '1,5 l', 3.3), ('liquid', 5, '5 l', 9.5),
  ('jar', 0, '300 g', 1), ('jar', 1, '450 g', 1.4), ('jar', 2, '670 g', 1.9), ('jar', 3, '900 g', 2.5), ('jar', 4, '1,5 kg', 3.9), ('jar', 5, '3 kg', 7.2),
  ('tube', 0, '20 ml', 1), ('tube', 1, '50 ml', 1.9), ('tube', 2, '75 ml', 2.6), ('tube', 3, '100 ml', 3.3), ('tube', 4, '125 ml', 3.9), ('tube', 5, '2 x 75 ml', 4.8),
  ('rolls', 0, '4 rolki', 1), ('rolls', 1, '8 rolek', 1.9), ('rolls', 2, '12 rolek', 2.7), ('rolls', 3, '16 rolek', 3.5), ('rolls', 4, '24 rolki', 5.1), ('rolls', 5, '32 rolki', 6.6),
  ('pieces', 0, '1 szt.', 1), ('pieces', 1, '2 szt.', 1.9), ('pieces', 2, '4 szt.', 3.6), ('pieces', 3, '6 szt.', 5.2), ('pieces', 4, '10 szt.', 8.4), ('pieces', 5, '12 szt.', 9.9),
  ('roll', 0, '20 m', 1), ('roll', 1, '30 m', 1.4), ('roll', 2, '50 m', 2.2), ('roll', 3, '100 m', 4.1), ('roll', 4, '200 m', 7.6), ('roll', 5, '300 m', 10.9);

-- Five makers a trade, each dearer or cheaper than the others.
CREATE TEMP TABLE scale_brand (trade INTEGER, k INTEGER, name TEXT, factor REAL);
INSERT INTO scale_brand VALUES
  (100001, 0, 'Złoty Kłos', 1), (100001, 1, 'Mazurskie Smaki', 1.15), (100001, 2, 'Domowa Spiżarnia', 1.3), (100001, 3, 'Babuni', 0.9), (100001, 4, 'Eko Natura', 1.6),
  (100002, 0, 'Lśnienie', 1), (100002, 1, 'Czysty Dom', 0.85), (100002, 2, 'Świeżość', 1.2), (100002, 3, 'Biała Fala', 1.1), (100002, 4, 'Delikatna', 1.35),
  (100003, 0, 'Domex', 1), (100003, 1, 'Kuchnia Plus', 1.2), (100003, 2, 'Praktik', 0.9), (100003, 3, 'Solidna', 1.45), (100003, 4, 'Jasny Dom', 1.1);

-- 1,080 goods: every group's product from every maker in six sizes, with a valid EAN-13 of
-- Polish prefix (590) whose check digit the twelve digits before it give.
CREATE TEMP TABLE scale_goods AS
  SELECT row_number() OVER (ORDER BY l.k, b.k, s.k) AS i, l.k AS leaf, l.product || ' ' || b.name || ' ' || s.name AS name,
         l.code || '-' || b.k || s.k AS code, l.unit, round(round(l.price * b.factor * s.factor, 1) - 0.01, 2) AS price, l.vat,
         printf('590%04d%05d', 1000 + l.k * 10 + b.k, 10000 + l.k * 100 + b.k * 10 + s.k) AS twelve
    FROM scale_leaf l
    JOIN scale_brand b ON b.trade = 100000 + (l.parent - 100000) / 10
    JOIN scale_size s ON s.kind = l.sizes;

CREATE INDEX temp.scale_goods_by_number ON scale_goods (i);

INSERT INTO goods (id, code, name, id_goods_group, unit, price_net, vat_rate, ean)
  SELECT (2000 << 32) + 100000 + i, code, name, (2000 << 32) + 100100 + leaf, unit, price, vat,
         twelve || ((10 - (substr(twelve, 1, 1) + 3 * substr(twelve, 2, 1) + substr(twelve, 3, 1) + 3 * substr(twelve, 4, 1)
                           + substr(twelve, 5, 1) + 3 * substr(twelve, 6, 1) + substr(twelve, 7, 1) + 3 * substr(twelve, 8, 1)
                           + substr(twelve, 9, 1) + 3 * substr(twelve, 10, 1) + substr(twelve, 11, 1) + 3 * substr(twelve, 12, 1)) % 10) % 10)
    FROM scale_goods ORDER BY i;

-- 2,000 invoices on the working days from 4 November 2024 to 30 October 2026, each to one of the
-- generated customers, paid, by transfer (due in 14 days) or, every seventh, in cash. They are
-- numbered on after the invoices of their year that the other files hold.
CREATE TEMP TABLE scale_invoice AS
  WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000),
  dated AS (
    SELECT i, (i * 2654435761) % 2147483648 AS h, (i - 1) * 520 / 2000 AS workday FROM n)
  SELECT i, h,
         date('2024-11-04', '+' || (workday / 5 * 7 + workday % 5) || ' days') AS doc_date,
         1 + (i * 73 + h % 7) % 200 AS customer,
         CASE WHEN i % 7 = 0 THEN 10002 ELSE 10001 END AS payment,
         CASE WHEN i = 1999 THEN 55 ELSE 1 + h % 40 END AS lines
    FROM dated;

-- The lines come first: each line's amounts are computed as it is inserted, and the invoice, not
-- there yet, is not summed again line by line. The goods are picked by the invoice's and the
-- line's number (never twice on one invoice), a quantity of 1 to 48, at the goods' price and rate.
INSERT INTO invoice_pos (id, id_invoice, order_no, id_goods, name, quantity, unit, price_net, vat_rate)
  WITH RECURSIVE line(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM line WHERE n < 55)
  SELECT (2000 << 32) + 300000 + (v.i - 1) * 55 + line.n, (2000 << 32) + 200000 + v.i, line.n, (2000 << 32) + 100000 + g.i,
         g.name, 1 + (v.h / (line.n + 1)) % 48,
         g.unit, g.price, g.vat
    FROM scale_invoice v
    JOIN line ON line.n <= v.lines
    JOIN scale_goods g ON g.i = 1 + ((v.h / 5 + line.n * 7919 + v.i * 31) % 1080)
   ORDER BY v.i, line.n;

-- The invoices, summed from their lines.
CREATE TEMP TABLE scale_sum (id_invoice INTEGER PRIMARY KEY, net REAL, gross REAL);
INSERT INTO scale_sum
  SELECT id_invoice, round(sum(amount_net), 2), round(sum(amount_gross), 2)
    FROM invoice_pos WHERE id_invoice > (2000 << 32) + 200000 GROUP BY id_invoice;

INSERT INTO invoice (id, number, doc_date, sale_date, due_date, id_contractor, "id_sys_const_list-payment_form", paid, notes, amount_net, amount_vat, amount_gross)
  SELECT (2000 << 32) + 200000 + v.i,
         'FV/' || (coalesce(y.earlier, 0) + row_number() OVER (PARTITION BY strftime('%Y', v.doc_date) ORDER BY v.doc_date, v.i))
               || '/' || strftime('%Y', v.doc_date),
         v.doc_date, v.doc_date,
         CASE v.payment WHEN 10002 THEN v.doc_date ELSE date(v.doc_date, '+14 days') END,
         (2000 << 32) + 100000 + v.customer, v.payment, 1,
         CASE WHEN v.i = 1999 THEN 'Zaopatrzenie na sezon, dostawa w dwóch transzach.'
              WHEN v.i % 11 = 0 THEN 'Zamówienie telefoniczne.' END,
         t.net, round(t.gross - t.net, 2), t.gross
    FROM scale_invoice v
    JOIN scale_sum t ON t.id_invoice = (2000 << 32) + 200000 + v.i
    LEFT JOIN (SELECT strftime('%Y', doc_date) AS year, count(*) AS earlier FROM invoice GROUP BY year) y
      ON y.year = strftime('%Y', v.doc_date)
   ORDER BY v.i;

DROP TABLE scale_sum;
DROP TABLE scale_invoice;
DROP TABLE scale_goods;
DROP TABLE scale_brand;
DROP TABLE scale_size;
DROP TABLE scale_leaf;
DROP TABLE scale_customer;
DROP TABLE scale_street;
DROP TABLE scale_city;
DROP TABLE scale_form;
DROP TABLE scale_trade;
DROP TABLE scale_surname;
