-- The company at a real company's size: 240 contractors with Polish names, addresses and tax
-- numbers that pass their check digit, over a thousand goods in groups three levels deep, and
-- 2,100 paid invoices of 2 January 2025 to 30 November 2026 with 1 to 40 lines each. Every value
-- is arithmetic over the row's number, so the same seed always gives the same rows; the dates are
-- fixed, not taken from the day of seeding.
--
-- Ids start at (2000 << 32) + 450001 in each table (the lines at + 4500001), clear of the rows
-- written by hand. The invoices are numbered after the highest number of their year so far.

-- The lines of an invoice are summed into it by a trigger; the index keeps that to the invoice's
-- own lines, and the lines of one invoice are what a detail grid reads.
CREATE INDEX IF NOT EXISTS invoice_pos_by_invoice ON invoice_pos (id_invoice);

-- Tens of thousands of invoice lines are no table for the viewer to keep whole (as it keeps the
-- contractors and the goods): it reads the lines it shows.
UPDATE sys_option SET "id_sys_const_list-cache_type" = 378 WHERE id = 1005;

-- Contractors: a trade and a surname, a legal form, a town of its own postal area, telephone area
-- and tax office.
INSERT INTO contractor (id, code, name, nip, street, postal_code, city, country, email, phone, is_supplier, is_customer, notes)
WITH RECURSIVE
row(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM row WHERE i < 239),
trade(k, name) AS (VALUES
  (0, 'Piekarnia'), (1, 'Hurtownia Spożywcza'), (2, 'Sklep Spożywczy'), (3, 'Delikatesy'),
  (4, 'Restauracja'), (5, 'Kawiarnia'), (6, 'Apteka'), (7, 'Drogeria'),
  (8, 'Przedsiębiorstwo Handlowe'), (9, 'Zakład Produkcyjny'), (10, 'Biuro Rachunkowe'),
  (11, 'Firma Budowlana'), (12, 'Gospodarstwo Ogrodnicze'), (13, 'Hurtownia Chemiczna'),
  (14, 'Pensjonat'), (15, 'Przychodnia'), (16, 'Szkoła Językowa'), (17, 'Stacja Paliw'),
  (18, 'Market Budowlany'), (19, 'Cukiernia')),
surname(k, name, ascii) AS (VALUES
  (0, 'Nowak', 'nowak'), (1, 'Kowalczyk', 'kowalczyk'), (2, 'Wiśniewski', 'wisniewski'),
  (3, 'Wójcik', 'wojcik'), (4, 'Kamiński', 'kaminski'), (5, 'Lewandowski', 'lewandowski'),
  (6, 'Zieliński', 'zielinski'), (7, 'Szymański', 'szymanski'), (8, 'Woźniak', 'wozniak'),
  (9, 'Dąbrowski', 'dabrowski'), (10, 'Kozłowski', 'kozlowski'), (11, 'Jankowski', 'jankowski'),
  (12, 'Mazur', 'mazur'), (13, 'Kwiatkowski', 'kwiatkowski'), (14, 'Krawczyk', 'krawczyk'),
  (15, 'Piotrowski', 'piotrowski'), (16, 'Grabowski', 'grabowski'), (17, 'Nowakowski', 'nowakowski'),
  (18, 'Pawłowski', 'pawlowski'), (19, 'Michalski', 'michalski'), (20, 'Adamczyk', 'adamczyk'),
  (21, 'Dudek', 'dudek'), (22, 'Zając', 'zajac'), (23, 'Wieczorek', 'wieczorek'),
  (24, 'Jabłoński', 'jablonski'), (25, 'Król', 'krol'), (26, 'Majewski', 'majewski'),
  (27, 'Olszewski', 'olszewski'), (28, 'Jaworski', 'jaworski'), (29, 'Malinowski', 'malinowski')),
form(k, name) AS (VALUES
  (0, ' Sp. z o.o.'), (1, ' s.c.'), (2, ' Sp. j.'), (3, ''), (4, ' Sp. z o.o.'), (5, ' S.A.'), (6, ' Sp. k.')),
-- A town, the first two digits of its postal codes, its telephone area and a tax office's code.
town(k, name, postal, area, office) AS (VALUES
  (0, 'Warszawa', '02', '22', 526), (1, 'Kraków', '31', '12', 676), (2, 'Łódź', '90', '42', 727),
  (3, 'Wrocław', '50', '71', 897), (4, 'Poznań', '61', '61', 778), (5, 'Gdańsk', '80', '58', 583),
  (6, 'Szczecin', '70', '91', 851), (7, 'Bydgoszcz', '85', '52', 554), (8, 'Lublin', '20', '81', 712),
  (9, 'Białystok', '15', '85', 542), (10, 'Katowice', '40', '32', 634), (11, 'Gdynia', '81', '58', 586),
  (12, 'Częstochowa', '42', '34', 573), (13, 'Radom', '26', '48', 796), (14, 'Toruń', '87', '56', 879),
  (15, 'Kielce', '25', '41', 657), (16, 'Rzeszów', '35', '17', 813), (17, 'Olsztyn', '10', '89', 739),
  (18, 'Opole', '45', '77', 754), (19, 'Zielona Góra', '65', '68', 929), (20, 'Płock', '09', '24', 774),
  (21, 'Tarnów', '33', '14', 873), (22, 'Koszalin', '75', '94', 669), (23, 'Kalisz', '62', '62', 618)),
street(k, name) AS (VALUES
  (0, 'ul. Kwiatowa'), (1, 'ul. Polna'), (2, 'ul. Leśna'), (3, 'ul. Słoneczna'), (4, 'ul. Krótka'),
  (5, 'ul. Szkolna'), (6, 'ul. Ogrodowa'), (7, 'ul. Lipowa'), (8, 'ul. Łąkowa'), (9, 'ul. Brzozowa'),
  (10, 'ul. Kolejowa'), (11, 'ul. Mickiewicza'), (12, 'ul. Kościuszki'), (13, 'ul. Sienkiewicza'),
  (14, 'ul. Piłsudskiego'), (15, 'ul. Przemysłowa'), (16, 'ul. Fabryczna'), (17, 'ul. Handlowa'),
  (18, 'al. Jana Pawła II'), (19, 'ul. Warszawska'), (20, 'ul. Długa'), (21, 'ul. Ogrodników'),
  (22, 'ul. Rynek'), (23, 'ul. Żeromskiego')),
-- The first nine digits of the tax number: the office and five digits of the row's own.
base AS (
  SELECT i, t.office * 1000000 + ((i * 4111 + 1237) % 100000) * 10 AS n9
    FROM row JOIN town t ON t.k = i % 24),
-- The weighted sum of those digits; a remainder of 10 is never issued, so the ninth digit moves
-- to 1 (which adds 7 to the sum) and the check digit follows.
weighted AS (
  SELECT i, n9,
         6 * (n9 / 100000000 % 10) + 5 * (n9 / 10000000 % 10) + 7 * (n9 / 1000000 % 10)
         + 2 * (n9 / 100000 % 10) + 3 * (n9 / 10000 % 10) + 4 * (n9 / 1000 % 10)
         + 5 * (n9 / 100 % 10) + 6 * (n9 / 10 % 10) + 7 * (n9 % 10) AS s
    FROM base),
n AS (
  SELECT i, CASE WHEN s % 11 = 10 THEN printf('%09d%d', n9 + 1, (s + 7) % 11)
                 ELSE printf('%09d%d', n9, s % 11) END AS nip
    FROM weighted)
SELECT (2000 << 32) + 450001 + n.i,
       upper(substr(sn.ascii, 1, 4)) || printf('%03d', n.i + 1),
       tr.name || ' ' || sn.name || fo.name,
       n.nip,
       st.name || ' ' || (1 + (n.i * 13) % 120) || CASE WHEN n.i % 4 = 1 THEN '/' || (1 + n.i % 9) ELSE '' END,
       tw.postal || '-' || printf('%03d', (n.i * 53 + 7) % 1000),
       tw.name,
       'Polska',
       CASE WHEN n.i % 7 = 3 THEN NULL ELSE 'biuro@' || sn.ascii || '-' || printf('%03d', n.i + 1) || '.invalid' END,
       tw.area || ' ' || printf('%03d', 200 + (n.i * 37) % 700) || ' ' || printf('%02d', (n.i * 7) % 100)
         || ' ' || printf('%02d', (n.i * 11 + 3) % 100),
       CASE WHEN n.i % 5 = 0 THEN 1 END,
       CASE WHEN n.i % 10 = 0 THEN NULL ELSE 1 END,
       CASE WHEN n.i % 9 = 0 THEN 'Płatność przelewem w terminie 14 dni.'
            WHEN n.i % 9 = 4 THEN 'Dostawy we wtorki i piątki.' END
  FROM n
  CROSS JOIN trade tr ON tr.k = n.i % 20
  CROSS JOIN surname sn ON sn.k = (n.i / 20 + 3 * (n.i % 20)) % 30
  CROSS JOIN form fo ON fo.k = n.i % 7
  CROSS JOIN town tw ON tw.k = n.i % 24
  CROSS JOIN street st ON st.k = (n.i * 5 + n.i / 24) % 24
 ORDER BY n.i;

-- Goods groups: four new top groups, each with groups and their groups under it, and a third level
-- under two groups of the hand-written tree.
INSERT INTO goods_group (id, name, id_goods_group, description) VALUES
  ((2000 << 32) + 450001, 'Artykuły spożywcze', NULL, 'Żywność i napoje dla sklepów i gastronomii.'),
  ((2000 << 32) + 450002, 'Chemia gospodarcza', NULL, NULL),
  ((2000 << 32) + 450003, 'Kosmetyki i higiena', NULL, NULL),
  ((2000 << 32) + 450004, 'Artykuły przemysłowe', NULL, 'Narzędzia, elektryka i ogród.'),
  ((2000 << 32) + 450011, 'Napoje', (2000 << 32) + 450001, NULL),
  ((2000 << 32) + 450012, 'Nabiał', (2000 << 32) + 450001, NULL),
  ((2000 << 32) + 450013, 'Pieczywo', (2000 << 32) + 450001, NULL),
  ((2000 << 32) + 450014, 'Słodycze', (2000 << 32) + 450001, NULL),
  ((2000 << 32) + 450015, 'Produkty sypkie', (2000 << 32) + 450001, NULL),
  ((2000 << 32) + 450016, 'Przetwory', (2000 << 32) + 450001, NULL),
  ((2000 << 32) + 450017, 'Mięso i wędliny', (2000 << 32) + 450001, NULL),
  ((2000 << 32) + 450021, 'Środki czystości', (2000 << 32) + 450002, NULL),
  ((2000 << 32) + 450022, 'Pranie', (2000 << 32) + 450002, NULL),
  ((2000 << 32) + 450023, 'Artykuły jednorazowe', (2000 << 32) + 450002, NULL),
  ((2000 << 32) + 450031, 'Pielęgnacja ciała', (2000 << 32) + 450003, NULL),
  ((2000 << 32) + 450032, 'Pielęgnacja włosów', (2000 << 32) + 450003, NULL),
  ((2000 << 32) + 450033, 'Apteczka', (2000 << 32) + 450003, 'Wyroby medyczne w stawce 8%.'),
  ((2000 << 32) + 450041, 'Narzędzia', (2000 << 32) + 450004, NULL),
  ((2000 << 32) + 450042, 'Elektryka', (2000 << 32) + 450004, NULL),
  ((2000 << 32) + 450043, 'Ogród', (2000 << 32) + 450004, NULL),
  ((2000 << 32) + 450051, 'Artykuły piśmiennicze', (2000 << 32) + 9506, NULL),
  ((2000 << 32) + 450101, 'Soki', (2000 << 32) + 450011, NULL),
  ((2000 << 32) + 450102, 'Wody mineralne', (2000 << 32) + 450011, NULL),
  ((2000 << 32) + 450103, 'Napoje gazowane', (2000 << 32) + 450011, NULL),
  ((2000 << 32) + 450104, 'Mleko', (2000 << 32) + 450012, NULL),
  ((2000 << 32) + 450105, 'Sery', (2000 << 32) + 450012, NULL),
  ((2000 << 32) + 450106, 'Jogurty', (2000 << 32) + 450012, NULL),
  ((2000 << 32) + 450107, 'Chleb', (2000 << 32) + 450013, NULL),
  ((2000 << 32) + 450108, 'Bułki', (2000 << 32) + 450013, NULL),
  ((2000 << 32) + 450109, 'Ciasta', (2000 << 32) + 450013, NULL),
  ((2000 << 32) + 450110, 'Czekolady', (2000 << 32) + 450014, NULL),
  ((2000 << 32) + 450111, 'Cukierki', (2000 << 32) + 450014, NULL),
  ((2000 << 32) + 450112, 'Ciastka', (2000 << 32) + 450014, NULL),
  ((2000 << 32) + 450113, 'Mąki', (2000 << 32) + 450015, NULL),
  ((2000 << 32) + 450114, 'Kasze i ryże', (2000 << 32) + 450015, NULL),
  ((2000 << 32) + 450115, 'Makarony', (2000 << 32) + 450015, NULL),
  ((2000 << 32) + 450116, 'Dżemy', (2000 << 32) + 450016, NULL),
  ((2000 << 32) + 450117, 'Konserwy rybne', (2000 << 32) + 450016, NULL),
  ((2000 << 32) + 450118, 'Przetwory warzywne', (2000 << 32) + 450016, NULL),
  ((2000 << 32) + 450119, 'Wędliny', (2000 << 32) + 450017, NULL),
  ((2000 << 32) + 450120, 'Drób', (2000 << 32) + 450017, NULL),
  ((2000 << 32) + 450121, 'Mięso wieprzowe', (2000 << 32) + 450017, NULL),
  ((2000 << 32) + 450122, 'Płyny do naczyń', (2000 << 32) + 450021, NULL),
  ((2000 << 32) + 450123, 'Płyny uniwersalne', (2000 << 32) + 450021, NULL),
  ((2000 << 32) + 450124, 'Środki do łazienek', (2000 << 32) + 450021, NULL),
  ((2000 << 32) + 450125, 'Proszki do prania', (2000 << 32) + 450022, NULL),
  ((2000 << 32) + 450126, 'Płyny do płukania', (2000 << 32) + 450022, NULL),
  ((2000 << 32) + 450127, 'Odplamiacze', (2000 << 32) + 450022, NULL),
  ((2000 << 32) + 450128, 'Worki na śmieci', (2000 << 32) + 450023, NULL),
  ((2000 << 32) + 450129, 'Ręczniki papierowe', (2000 << 32) + 450023, NULL),
  ((2000 << 32) + 450130, 'Folie i torebki', (2000 << 32) + 450023, NULL),
  ((2000 << 32) + 450131, 'Mydła', (2000 << 32) + 450031, NULL),
  ((2000 << 32) + 450132, 'Żele pod prysznic', (2000 << 32) + 450031, NULL),
  ((2000 << 32) + 450133, 'Balsamy', (2000 << 32) + 450031, NULL),
  ((2000 << 32) + 450134, 'Szampony', (2000 << 32) + 450032, NULL),
  ((2000 << 32) + 450135, 'Odżywki', (2000 << 32) + 450032, NULL),
  ((2000 << 32) + 450136, 'Farby do włosów', (2000 << 32) + 450032, NULL),
  ((2000 << 32) + 450137, 'Opatrunki', (2000 << 32) + 450033, NULL),
  ((2000 << 32) + 450138, 'Plastry', (2000 << 32) + 450033, NULL),
  ((2000 << 32) + 450139, 'Środki dezynfekujące', (2000 << 32) + 450033, NULL),
  ((2000 << 32) + 450140, 'Narzędzia ręczne', (2000 << 32) + 450041, NULL),
  ((2000 << 32) + 450141, 'Elektronarzędzia', (2000 << 32) + 450041, NULL),
  ((2000 << 32) + 450142, 'Akcesoria warsztatowe', (2000 << 32) + 450041, NULL),
  ((2000 << 32) + 450143, 'Żarówki', (2000 << 32) + 450042, NULL),
  ((2000 << 32) + 450144, 'Przedłużacze', (2000 << 32) + 450042, NULL),
  ((2000 << 32) + 450145, 'Baterie', (2000 << 32) + 450042, NULL),
  ((2000 << 32) + 450146, 'Nasiona', (2000 << 32) + 450043, NULL),
  ((2000 << 32) + 450147, 'Nawozy', (2000 << 32) + 450043, NULL),
  ((2000 << 32) + 450148, 'Doniczki', (2000 << 32) + 450043, NULL),
  ((2000 << 32) + 450149, 'Długopisy', (2000 << 32) + 450051, NULL),
  ((2000 << 32) + 450150, 'Zeszyty', (2000 << 32) + 450051, NULL),
  ((2000 << 32) + 450151, 'Segregatory', (2000 << 32) + 450051, NULL),
  ((2000 << 32) + 450152, 'Transport międzynarodowy', (2000 << 32) + 9508, 'Stawka 0% dla przewozów poza kraj.'),
  ((2000 << 32) + 450153, 'Transport krajowy', (2000 << 32) + 9508, NULL);

-- Goods: a product of a third-level group (its size apart) in the makes of its top group, the
-- make's price a step above or below the product's own.
INSERT INTO goods (id, code, name, id_goods_group, unit, price_net, vat_rate, ean)
WITH
product(grp, k, name, size, unit, price, vat) AS (VALUES
  (101, 0, 'Sok jabłkowy', '1 l', 'szt.', 3.49, 5), (101, 1, 'Sok pomarańczowy', '1 l', 'szt.', 4.29, 5),
  (101, 2, 'Sok wielowarzywny', '0,3 l', 'szt.', 2.19, 5), (101, 3, 'Nektar z czarnej porzeczki', '1 l', 'szt.', 3.89, 5),
  (102, 0, 'Woda mineralna niegazowana', '1,5 l', 'szt.', 1.29, 5), (102, 1, 'Woda mineralna gazowana', '1,5 l', 'szt.', 1.29, 5),
  (102, 2, 'Woda źródlana', '5 l', 'szt.', 3.99, 5), (102, 3, 'Woda mineralna lekko gazowana', '0,5 l', 'szt.', 0.99, 5),
  (103, 0, 'Napój cytrynowy', '0,5 l', 'szt.', 2.49, 23), (103, 1, 'Napój pomarańczowy', '2 l', 'szt.', 4.19, 23),
  (103, 2, 'Oranżada', '0,33 l', 'szt.', 1.79, 23), (103, 3, 'Napój energetyczny', '0,25 l', 'szt.', 2.89, 23),
  (104, 0, 'Mleko 2%', '1 l', 'szt.', 2.89, 5), (104, 1, 'Mleko 3,2%', '1 l', 'szt.', 3.09, 5),
  (104, 2, 'Mleko zagęszczone', '500 g', 'szt.', 5.49, 5), (104, 3, 'Śmietana 18%', '400 g', 'szt.', 4.79, 5),
  (105, 0, 'Ser gouda', '1 kg', 'kg', 27.9, 5), (105, 1, 'Ser edamski', '1 kg', 'kg', 26.5, 5),
  (105, 2, 'Twaróg półtłusty', '250 g', 'szt.', 3.99, 5), (105, 3, 'Ser pleśniowy', '150 g', 'szt.', 6.49, 5),
  (106, 0, 'Jogurt naturalny', '400 g', 'szt.', 2.99, 5), (106, 1, 'Jogurt truskawkowy', '150 g', 'szt.', 1.69, 5),
  (106, 2, 'Jogurt grecki', '400 g', 'szt.', 4.49, 5), (106, 3, 'Kefir', '1 l', 'szt.', 3.79, 5),
  (107, 0, 'Chleb żytni', '500 g', 'szt.', 4.2, 5), (107, 1, 'Chleb pszenny', '600 g', 'szt.', 3.6, 5),
  (107, 2, 'Chleb razowy', '500 g', 'szt.', 4.9, 5), (107, 3, 'Chleb orkiszowy', '450 g', 'szt.', 6.5, 5),
  (108, 0, 'Bułka kajzerka', '60 g', 'szt.', 0.49, 5), (108, 1, 'Bułka grahamka', '80 g', 'szt.', 0.79, 5),
  (108, 2, 'Rogal maślany', '90 g', 'szt.', 1.29, 5), (108, 3, 'Bagietka', '250 g', 'szt.', 2.49, 5),
  (109, 0, 'Sernik', '1 kg', 'kg', 32, 5), (109, 1, 'Szarlotka', '1 kg', 'kg', 26, 5),
  (109, 2, 'Makowiec', '500 g', 'szt.', 18.5, 5), (109, 3, 'Babka piaskowa', '400 g', 'szt.', 11.9, 5),
  (110, 0, 'Czekolada mleczna', '100 g', 'szt.', 3.49, 5), (110, 1, 'Czekolada gorzka', '100 g', 'szt.', 3.99, 5),
  (110, 2, 'Czekolada z orzechami', '90 g', 'szt.', 4.29, 5), (110, 3, 'Czekolada biała', '100 g', 'szt.', 3.69, 5),
  (111, 0, 'Krówki', '1 kg', 'kg', 24.9, 5), (111, 1, 'Cukierki owocowe', '1 kg', 'kg', 19.9, 5),
  (111, 2, 'Landrynki', '150 g', 'szt.', 3.29, 5), (111, 3, 'Michałki', '1 kg', 'kg', 34.9, 5),
  (112, 0, 'Ciastka owsiane', '150 g', 'szt.', 3.19, 5), (112, 1, 'Pierniki w czekoladzie', '200 g', 'szt.', 5.49, 5),
  (112, 2, 'Wafle kakaowe', '180 g', 'szt.', 2.99, 5), (112, 3, 'Kruche ciastka maślane', '250 g', 'szt.', 4.59, 5),
  (113, 0, 'Mąka pszenna typ 450', '1 kg', 'szt.', 2.79, 5), (113, 1, 'Mąka żytnia typ 720', '1 kg', 'szt.', 3.49, 5),
  (113, 2, 'Mąka orkiszowa', '1 kg', 'szt.', 6.99, 5), (113, 3, 'Mąka ziemniaczana', '500 g', 'szt.', 3.29, 5),
  (114, 0, 'Kasza gryczana', '400 g', 'szt.', 3.99, 5), (114, 1, 'Kasza jaglana', '400 g', 'szt.', 4.49, 5),
  (114, 2, 'Ryż długoziarnisty', '1 kg', 'szt.', 5.29, 5), (114, 3, 'Kasza jęczmienna', '500 g', 'szt.', 2.69, 5),
  (115, 0, 'Makaron spaghetti', '500 g', 'szt.', 3.49, 5), (115, 1, 'Makaron świderki', '400 g', 'szt.', 2.99, 5),
  (115, 2, 'Makaron jajeczny nitki', '250 g', 'szt.', 3.19, 5), (115, 3, 'Makaron pełnoziarnisty', '500 g', 'szt.', 4.39, 5),
  (116, 0, 'Dżem truskawkowy', '280 g', 'szt.', 4.99, 5), (116, 1, 'Powidła śliwkowe', '290 g', 'szt.', 5.79, 5),
  (116, 2, 'Konfitura wiśniowa', '280 g', 'szt.', 6.29, 5), (116, 3, 'Dżem brzoskwiniowy', '280 g', 'szt.', 4.99, 5),
  (117, 0, 'Szprot w oleju', '170 g', 'szt.', 4.49, 5), (117, 1, 'Tuńczyk w sosie własnym', '170 g', 'szt.', 6.99, 5),
  (117, 2, 'Śledzie w pomidorach', '170 g', 'szt.', 3.89, 5), (117, 3, 'Makrela w oleju', '170 g', 'szt.', 5.29, 5),
  (118, 0, 'Ogórki konserwowe', '900 ml', 'szt.', 6.49, 5), (118, 1, 'Koncentrat pomidorowy', '200 g', 'szt.', 2.79, 5),
  (118, 2, 'Groszek konserwowy', '400 g', 'szt.', 3.19, 5), (118, 3, 'Kukurydza konserwowa', '400 g', 'szt.', 3.59, 5),
  (119, 0, 'Szynka wiejska', '1 kg', 'kg', 42.9, 5), (119, 1, 'Kiełbasa krakowska', '1 kg', 'kg', 36.5, 5),
  (119, 2, 'Polędwica sopocka', '1 kg', 'kg', 49.9, 5), (119, 3, 'Kabanosy', '1 kg', 'kg', 54, 5),
  (120, 0, 'Filet z kurczaka', '1 kg', 'kg', 24.9, 5), (120, 1, 'Udka z kurczaka', '1 kg', 'kg', 13.9, 5),
  (120, 2, 'Skrzydełka z kurczaka', '1 kg', 'kg', 11.5, 5), (120, 3, 'Filet z indyka', '1 kg', 'kg', 32.9, 5),
  (121, 0, 'Schab wieprzowy', '1 kg', 'kg', 23.9, 5), (121, 1, 'Karkówka wieprzowa', '1 kg', 'kg', 22.5, 5),
  (121, 2, 'Łopatka wieprzowa', '1 kg', 'kg', 17.9, 5), (121, 3, 'Boczek świeży', '1 kg', 'kg', 19.5, 5),
  (122, 0, 'Płyn do mycia naczyń cytrynowy', '1 l', 'szt.', 6.99, 23), (122, 1, 'Płyn do mycia naczyń miętowy', '500 ml', 'szt.', 4.49, 23),
  (122, 2, 'Tabletki do zmywarki', '40 szt.', 'opak.', 29.9, 23), (122, 3, 'Sól do zmywarki', '1,5 kg', 'szt.', 7.49, 23),
  (123, 0, 'Płyn uniwersalny do podłóg', '1 l', 'szt.', 8.99, 23), (123, 1, 'Mleczko do czyszczenia', '750 ml', 'szt.', 7.29, 23),
  (123, 2, 'Płyn do szyb', '500 ml', 'szt.', 6.49, 23), (123, 3, 'Środek do mebli', '250 ml', 'szt.', 9.99, 23),
  (124, 0, 'Żel do WC', '750 ml', 'szt.', 6.79, 23), (124, 1, 'Odkamieniacz', '500 ml', 'szt.', 8.49, 23),
  (124, 2, 'Płyn do kabin prysznicowych', '500 ml', 'szt.', 9.29, 23), (124, 3, 'Kostka zapachowa do WC', '40 g', 'szt.', 3.99, 23),
  (125, 0, 'Proszek do prania białego', '3 kg', 'szt.', 32.9, 23), (125, 1, 'Proszek do prania kolorów', '3 kg', 'szt.', 32.9, 23),
  (125, 2, 'Kapsułki do prania', '30 szt.', 'opak.', 39.9, 23), (125, 3, 'Żel do prania', '2 l', 'szt.', 27.5, 23),
  (126, 0, 'Płyn do płukania tkanin', '2 l', 'szt.', 14.9, 23), (126, 1, 'Płyn do płukania koncentrat', '1 l', 'szt.', 12.5, 23),
  (126, 2, 'Perełki zapachowe do prania', '250 g', 'szt.', 18.9, 23), (126, 3, 'Chusteczki do prania', '20 szt.', 'opak.', 8.99, 23),
  (127, 0, 'Odplamiacz w płynie', '1 l', 'szt.', 16.9, 23), (127, 1, 'Odplamiacz w proszku', '500 g', 'szt.', 19.9, 23),
  (127, 2, 'Wybielacz', '1 l', 'szt.', 5.99, 23), (127, 3, 'Odplamiacz w sprayu', '500 ml', 'szt.', 14.5, 23),
  (128, 0, 'Worki na śmieci 35 l', '50 szt.', 'opak.', 6.49, 23), (128, 1, 'Worki na śmieci 60 l', '20 szt.', 'opak.', 7.99, 23),
  (128, 2, 'Worki na śmieci 120 l', '10 szt.', 'opak.', 9.49, 23), (128, 3, 'Worki na odpady segregowane', '30 szt.', 'opak.', 8.49, 23),
  (129, 0, 'Ręcznik papierowy', '2 rolki', 'opak.', 7.99, 23), (129, 1, 'Ręcznik papierowy w składce', '4000 szt.', 'karton', 79, 23),
  (129, 2, 'Papier toaletowy', '8 rolek', 'opak.', 12.9, 23), (129, 3, 'Chusteczki higieniczne', '10 paczek', 'opak.', 4.99, 23),
  (130, 0, 'Folia spożywcza', '30 m', 'szt.', 5.49, 23), (130, 1, 'Folia aluminiowa', '20 m', 'szt.', 7.99, 23),
  (130, 2, 'Torebki śniadaniowe', '100 szt.', 'opak.', 3.49, 23), (130, 3, 'Woreczki strunowe', '50 szt.', 'opak.', 6.99, 23),
  (131, 0, 'Mydło w kostce', '100 g', 'szt.', 2.49, 23), (131, 1, 'Mydło w płynie', '500 ml', 'szt.', 6.99, 23),
  (131, 2, 'Mydło antybakteryjne', '300 ml', 'szt.', 8.49, 23), (131, 3, 'Mydło w płynie zapas', '5 l', 'szt.', 34.9, 23),
  (132, 0, 'Żel pod prysznic', '400 ml', 'szt.', 9.99, 23), (132, 1, 'Żel pod prysznic dla mężczyzn', '400 ml', 'szt.', 10.99, 23),
  (132, 2, 'Płyn do kąpieli', '1 l', 'szt.', 12.49, 23), (132, 3, 'Żel pod prysznic nawilżający', '250 ml', 'szt.', 7.99, 23),
  (133, 0, 'Balsam do ciała', '400 ml', 'szt.', 14.9, 23), (133, 1, 'Krem do rąk', '100 ml', 'szt.', 6.49, 23),
  (133, 2, 'Masło do ciała', '200 ml', 'szt.', 18.9, 23), (133, 3, 'Krem nawilżający', '50 ml', 'szt.', 16.5, 23),
  (134, 0, 'Szampon do włosów normalnych', '400 ml', 'szt.', 11.9, 23), (134, 1, 'Szampon przeciwłupieżowy', '400 ml', 'szt.', 15.9, 23),
  (134, 2, 'Szampon dla dzieci', '300 ml', 'szt.', 10.49, 23), (134, 3, 'Szampon ziołowy', '500 ml', 'szt.', 12.9, 23),
  (135, 0, 'Odżywka do włosów', '200 ml', 'szt.', 10.9, 23), (135, 1, 'Maska do włosów', '300 ml', 'szt.', 17.9, 23),
  (135, 2, 'Odżywka bez spłukiwania', '150 ml', 'szt.', 14.49, 23), (135, 3, 'Olejek do włosów', '50 ml', 'szt.', 21.9, 23),
  (136, 0, 'Farba do włosów ciemny brąz', '1 kpl.', 'kpl.', 18.9, 23), (136, 1, 'Farba do włosów blond', '1 kpl.', 'kpl.', 18.9, 23),
  (136, 2, 'Farba do włosów czarna', '1 kpl.', 'kpl.', 18.9, 23), (136, 3, 'Szampon koloryzujący', '150 ml', 'szt.', 12.9, 23),
  (137, 0, 'Bandaż elastyczny', '10 cm', 'szt.', 4.99, 8), (137, 1, 'Gaza jałowa', '1 m²', 'opak.', 3.49, 8),
  (137, 2, 'Opatrunek jałowy', '10 szt.', 'opak.', 8.99, 8), (137, 3, 'Kompres gazowy', '5 szt.', 'opak.', 4.29, 8),
  (138, 0, 'Plastry z opatrunkiem', '20 szt.', 'opak.', 5.99, 8), (138, 1, 'Plaster na rolce', '5 m', 'szt.', 6.49, 8),
  (138, 2, 'Plastry wodoodporne', '20 szt.', 'opak.', 7.49, 8), (138, 3, 'Plastry dla dzieci', '16 szt.', 'opak.', 6.99, 8),
  (139, 0, 'Płyn do dezynfekcji rąk', '1 l', 'szt.', 19.9, 23), (139, 1, 'Żel antybakteryjny', '100 ml', 'szt.', 5.49, 23),
  (139, 2, 'Chusteczki dezynfekujące', '100 szt.', 'opak.', 12.9, 23), (139, 3, 'Płyn do dezynfekcji powierzchni', '5 l', 'szt.', 59, 23),
  (140, 0, 'Młotek stolarski', '500 g', 'szt.', 29.9, 23), (140, 1, 'Zestaw śrubokrętów', '6 szt.', 'kpl.', 39.9, 23),
  (140, 2, 'Klucz nastawny', '250 mm', 'szt.', 44.9, 23), (140, 3, 'Kombinerki', '180 mm', 'szt.', 27.9, 23),
  (141, 0, 'Wiertarka udarowa', '750 W', 'szt.', 249, 23), (141, 1, 'Wkrętarka akumulatorowa', '18 V', 'szt.', 329, 23),
  (141, 2, 'Szlifierka kątowa', '125 mm', 'szt.', 199, 23), (141, 3, 'Wyrzynarka', '650 W', 'szt.', 219, 23),
  (142, 0, 'Wiertła do metalu', '10 szt.', 'kpl.', 34.9, 23), (142, 1, 'Tarcza do cięcia metalu', '125 mm', 'szt.', 4.99, 23),
  (142, 2, 'Taśma miernicza', '5 m', 'szt.', 15.9, 23), (142, 3, 'Rękawice robocze', '1 para', 'para', 7.49, 23),
  (143, 0, 'Żarówka LED E27', '9 W', 'szt.', 8.99, 23), (143, 1, 'Żarówka LED E14', '5 W', 'szt.', 7.99, 23),
  (143, 2, 'Świetlówka liniowa', '36 W', 'szt.', 14.9, 23), (143, 3, 'Żarówka LED GU10', '5 W', 'szt.', 9.49, 23),
  (144, 0, 'Przedłużacz', '3 m', 'szt.', 24.9, 23), (144, 1, 'Listwa zasilająca z wyłącznikiem', '5 gniazd', 'szt.', 39.9, 23),
  (144, 2, 'Przedłużacz bębnowy', '25 m', 'szt.', 129, 23), (144, 3, 'Przedłużacz ogrodowy', '20 m', 'szt.', 69, 23),
  (145, 0, 'Baterie alkaliczne AA', '4 szt.', 'opak.', 11.9, 23), (145, 1, 'Baterie alkaliczne AAA', '4 szt.', 'opak.', 11.9, 23),
  (145, 2, 'Bateria 9 V', '1 szt.', 'szt.', 9.99, 23), (145, 3, 'Akumulatorki AA', '4 szt.', 'opak.', 34.9, 23),
  (146, 0, 'Nasiona marchwi', '5 g', 'szt.', 2.49, 8), (146, 1, 'Nasiona pomidora', '0,5 g', 'szt.', 3.29, 8),
  (146, 2, 'Trawa ogrodowa', '1 kg', 'szt.', 24.9, 8), (146, 3, 'Nasiona rzodkiewki', '10 g', 'szt.', 2.19, 8),
  (147, 0, 'Nawóz uniwersalny', '1 kg', 'szt.', 12.9, 8), (147, 1, 'Nawóz do trawników', '5 kg', 'szt.', 39.9, 8),
  (147, 2, 'Nawóz do roślin kwitnących', '1 l', 'szt.', 14.9, 8), (147, 3, 'Ziemia uniwersalna', '50 l', 'szt.', 16.9, 8),
  (148, 0, 'Doniczka ceramiczna', '14 cm', 'szt.', 12.9, 23), (148, 1, 'Doniczka plastikowa', '20 cm', 'szt.', 6.49, 23),
  (148, 2, 'Skrzynka balkonowa', '60 cm', 'szt.', 17.9, 23), (148, 3, 'Podstawka pod doniczkę', '18 cm', 'szt.', 3.49, 23),
  (149, 0, 'Długopis żelowy niebieski', '1 szt.', 'szt.', 2.99, 23), (149, 1, 'Długopis automatyczny', '1 szt.', 'szt.', 3.49, 23),
  (149, 2, 'Cienkopis czarny', '1 szt.', 'szt.', 2.49, 23), (149, 3, 'Zakreślacz żółty', '1 szt.', 'szt.', 2.79, 23),
  (150, 0, 'Zeszyt w kratkę', 'A5, 60 kartek', 'szt.', 2.99, 23), (150, 1, 'Zeszyt w linię', 'A5, 32 kartki', 'szt.', 1.49, 23),
  (150, 2, 'Kołonotatnik', 'A4, 100 kartek', 'szt.', 9.99, 23), (150, 3, 'Notes samoprzylepny', '76 × 76 mm', 'szt.', 3.99, 23),
  (151, 0, 'Segregator A4', '75 mm', 'szt.', 8.99, 23), (151, 1, 'Segregator A4', '50 mm', 'szt.', 8.49, 23),
  (151, 2, 'Koszulki na dokumenty', '100 szt.', 'opak.', 9.49, 23), (151, 3, 'Przekładki kartonowe', '10 szt.', 'kpl.', 3.99, 23),
  (152, 0, 'Przewóz palety do Niemiec', '', 'km', 4.9, 0), (152, 1, 'Przewóz palety do Czech', '', 'km', 4.6, 0),
  (152, 2, 'Przewóz palety na Litwę', '', 'km', 5.1, 0), (152, 3, 'Przewóz całopojazdowy do Austrii', '', 'km', 6.8, 0),
  (153, 0, 'Przewóz palety', '', 'km', 3.2, 23), (153, 1, 'Przewóz drobnicy', '', 'km', 2.6, 23),
  (153, 2, 'Przewóz chłodniczy', '', 'km', 4.4, 23), (153, 3, 'Rozładunek z wniesieniem', '', 'godz.', 95, 23)),
-- Four makes a top group; a service is offered in four ways of delivery instead.
make(top, k, name, factor) AS (VALUES
  (450001, 0, 'Mazowsze', 0.92), (450001, 1, 'Złoty Kłos', 1.0), (450001, 2, 'Dobrowita', 1.12),
  (450001, 3, 'Sądecki', 1.27), (450001, 4, 'Eko Natura', 1.46),
  (450002, 0, 'Lśnica', 0.88), (450002, 1, 'Domowit', 1.0), (450002, 2, 'Bielinka', 1.15),
  (450002, 3, 'Profesjonal', 1.35), (450002, 4, 'Eko Dom', 1.52),
  (450003, 0, 'Rumianek', 0.9), (450003, 1, 'Kwiat Lipy', 1.0), (450003, 2, 'Aptekarz', 1.18),
  (450003, 3, 'Dermasan', 1.4), (450003, 4, 'Natura Polska', 1.55),
  (450004, 0, 'Majster', 0.85), (450004, 1, 'Warsztat', 1.0), (450004, 2, 'Solidex', 1.2),
  (450004, 3, 'Technik Pro', 1.45), (450004, 4, 'Ogrodnik', 1.1),
  (9506, 0, 'Biurex', 0.9), (9506, 1, 'Scriptum', 1.0), (9506, 2, 'Pióro', 1.15),
  (9506, 3, 'Akademia', 1.3), (9506, 4, 'Kancelaria', 1.5),
  (4, 0, 'ekspres', 1.35), (4, 1, 'standard', 1.0), (4, 2, 'z ubezpieczeniem', 1.2),
  (4, 3, 'weekendowy', 1.5), (4, 4, 'zbiorczy', 0.85)),
-- Each product's top group: its group's grandparent.
placed AS (
  SELECT p.*, (2000 << 32) + 450000 + p.grp AS group_id, top.id - (2000 << 32) AS top
    FROM product p
    JOIN goods_group g3 ON g3.id = (2000 << 32) + 450000 + p.grp
    JOIN goods_group g2 ON g2.id = g3.id_goods_group
    JOIN goods_group top ON top.id = g2.id_goods_group),
made AS (
  SELECT row_number() OVER (ORDER BY p.grp, p.k, m.k) AS n, p.group_id, p.unit, p.vat,
         CASE WHEN p.size = '' THEN p.name || ', ' || m.name ELSE p.name || ' ' || m.name || ' ' || p.size END AS name,
         -- A price ends in 9 groszy, as shops price; a service's is whole tenths.
         CASE WHEN p.size = '' THEN round(p.price * m.factor, 1)
              ELSE max(0.19, round(p.price * m.factor, 1) - 0.01) END AS price
    FROM placed p JOIN make m ON m.top = p.top),
-- An EAN-13: the Polish prefix 590, a maker's number and the good's, and the check digit.
coded AS (
  SELECT *, '5904512' || printf('%05d', n) AS ean12 FROM made)
SELECT (2000 << 32) + 450000 + n, 'TW-' || printf('%05d', n), name, group_id, unit, price, vat,
       CASE WHEN unit IN ('km', 'godz.') THEN NULL ELSE ean12 || ((10 - (
         substr(ean12, 1, 1) + 3 * substr(ean12, 2, 1) + substr(ean12, 3, 1) + 3 * substr(ean12, 4, 1)
         + substr(ean12, 5, 1) + 3 * substr(ean12, 6, 1) + substr(ean12, 7, 1) + 3 * substr(ean12, 8, 1)
         + substr(ean12, 9, 1) + 3 * substr(ean12, 10, 1) + substr(ean12, 11, 1) + 3 * substr(ean12, 12, 1)) % 10) % 10) END
  FROM coded
 ORDER BY n;

-- Invoices: 2,100 over the working days of 2 January 2025 to 30 November 2026 (day 3 to day 500
-- of the weeks from Monday 30 December 2024), each for a customer of the contractors above,
-- mostly by transfer.
INSERT INTO invoice (id, number, doc_date, sale_date, due_date, id_contractor, "id_sys_const_list-payment_form", paid, committed, notes)
WITH RECURSIVE
n(k) AS (SELECT 0 UNION ALL SELECT k + 1 FROM n WHERE k < 2099),
customer AS (
  SELECT id, row_number() OVER (ORDER BY id) - 1 AS c, count(*) OVER () AS total
    FROM contractor WHERE id > (2000 << 32) + 450000 AND is_customer = 1),
dated AS (
  SELECT k, date('2024-12-30', '+' || (w / 5 * 7 + w % 5) || ' days') AS day
    FROM (SELECT k, 3 + k * 498 / 2100 AS w FROM n)),
numbered AS (
  SELECT k, day, row_number() OVER (PARTITION BY substr(day, 1, 4) ORDER BY k) AS nth FROM dated)
SELECT (2000 << 32) + 450001 + d.k,
       'FV/' || (d.nth + coalesce((SELECT max(CAST(substr(i.number, 4, instr(substr(i.number, 4), '/') - 1) AS INTEGER))
                                     FROM invoice i WHERE i.number LIKE 'FV/%/' || substr(d.day, 1, 4)), 0))
             || '/' || substr(d.day, 1, 4),
       d.day, d.day,
       CASE WHEN d.k % 9 = 0 THEN d.day WHEN d.k % 3 = 0 THEN date(d.day, '+30 days') ELSE date(d.day, '+14 days') END,
       c.id,
       CASE WHEN d.k % 9 = 0 THEN 10002 ELSE 10001 END,
       1, 1,
       CASE WHEN d.k % 9 = 0 THEN 'Zapłacono gotówką przy odbiorze.'
            WHEN d.k % 17 = 5 THEN 'Dostawa na adres sklepu.' END
  FROM numbered d
  JOIN customer c ON c.c = (d.k * 37 + d.k / 50) % c.total
 ORDER BY d.k;

-- Lines: 1 to 40 an invoice, most invoices short; distinct goods, their own names, units, prices
-- and rates; the amounts and the invoice's totals come from the lines' triggers.
INSERT INTO invoice_pos (id, id_invoice, order_no, id_goods, name, quantity, unit, price_net, vat_rate)
WITH RECURSIVE
j(j) AS (SELECT 0 UNION ALL SELECT j + 1 FROM j WHERE j < 39),
inv AS (
  SELECT id - ((2000 << 32) + 450001) AS k FROM invoice
   WHERE id BETWEEN (2000 << 32) + 450001 AND (2000 << 32) + 452100),
sized AS (
  SELECT k, 1 + ((k * 7919) % 1000) * ((k * 7919) % 1000) * 39 / 998001 AS lines FROM inv),
-- The goods above are numbered without gaps, so a line finds its good by the id.
ware(total) AS (SELECT count(*) FROM goods WHERE id > (2000 << 32) + 450000)
SELECT (2000 << 32) + 4500001 + s.k * 40 + j.j, (2000 << 32) + 450001 + s.k, j.j + 1, w.id, w.name,
       CASE WHEN w.unit = 'kg' THEN (1 + (s.k * 3 + j.j * 7) % 24) * 0.5
            WHEN w.unit = 'km' THEN 40 + (s.k * 31 + j.j * 17) % 460
            WHEN w.unit = 'godz.' THEN 1 + (s.k + j.j) % 6
            WHEN w.price_net > 100 THEN 1 + (s.k + j.j) % 3
            ELSE 1 + (s.k * 17 + j.j * 29) % 48 END,
       w.unit, w.price_net, w.vat_rate
  FROM sized s
  JOIN j ON j.j < s.lines
  JOIN ware
  JOIN goods w ON w.id = (2000 << 32) + 450001 + (s.k * 131 + j.j * 101) % ware.total
 ORDER BY s.k, j.j;
