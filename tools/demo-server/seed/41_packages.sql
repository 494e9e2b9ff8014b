-- The system package's base, company 2: the rows the system delivers (ids with the high word 2)
-- belong to basic packages (option 36) through the row-package table (option 39). There an
-- administrator asks which package a row belongs to ("Pakiet wiersza", built-in action 2:206)
-- and assigns rows to a package chosen in the packages' list ("Przypisz do pakietu", 2:50, which
-- opens action 57). The units of measure hold such rows: pieces, kilograms and hours are in
-- packages, metres and litres in none, and one unit is the company's own.
INSERT INTO srv_company (no, name, demo, order_no, unlisted) VALUES
  ('2', 'Velmora Baza Systemowa', 0, 4, 1);

INSERT INTO sys_field (id, id_sys_option, "id_sys_table_domain-parent", fieldname, title, "id_sys_const_item-domain", "id_sys_option-rel", "id_sys_table_domain-fk", id_sys_const_list, ident, required, calculated, field_relation_to_show, param_domain, "id_sys_option-pos") VALUES
  (3603, 36, NULL, 'description', 'Opis', 72, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);

INSERT INTO sys_option (id, name, title, "id_sys_const_item-option_type", id_sys_edit_form, id_sys_browse, is_tree, commit_needed) VALUES
  (25500, 'unit', 'Jednostki miary', 31, NULL, 25500, NULL, NULL);

INSERT INTO sys_field (id, id_sys_option, "id_sys_table_domain-parent", fieldname, title, "id_sys_const_item-domain", "id_sys_option-rel", "id_sys_table_domain-fk", id_sys_const_list, ident, required, calculated, field_relation_to_show, param_domain, "id_sys_option-pos") VALUES
  (25501, 25500, NULL, 'symbol', 'Symbol', 1, NULL, NULL, NULL, NULL, 1, NULL, NULL, NULL, NULL),
  (25502, 25500, NULL, 'name', 'Nazwa', 1, NULL, NULL, NULL, 1, 1, NULL, NULL, NULL, NULL),
  (25503, 25500, NULL, 'description', 'Opis', 72, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);

-- @sync

INSERT INTO sys_browse (id, caption, id_sys_option, components, layout_columns) VALUES
  (25500, 'Jednostki miary', 25500, '[
  {"id_sys_const_list-window_component": 94, "id_sys_option": 25500, "name": "jednostki", "stretch": 1}]', NULL);

INSERT INTO sys_action (id, name, "id_sys_const_item-action_type", id_sys_option, id_sys_browse, id_sys_command, "id_sys_const_list-command_type", order_no) VALUES
  (25500, 'Jednostki miary', 22, 25500, 25500, NULL, NULL, 16),
  (57, 'Pakiety', 22, 36, NULL, NULL, NULL, NULL),
  ((2 << 32) + 50, 'Przypisz do pakietu', 51, NULL, NULL, NULL, NULL, NULL),
  ((2 << 32) + 206, 'Pakiet wiersza', 51, NULL, NULL, NULL, NULL, NULL);

-- Under "Kartoteki" of the managers' pack "Kierownik"; the employees' pack does not list it.
INSERT INTO sys_menu (id, name, id_sys_action, id_sys_menu, order_no) VALUES
  (25500, 'Jednostki miary', 25500, 1001, 7);

UPDATE sys_pack_menu SET menus = json_insert(menus, '$[#]', json('{"id_sys_menu": 25500}'))
  WHERE id = (2000 << 32) + 2;

INSERT INTO unit (id, symbol, name, description) VALUES
  ((2 << 32) + 25510, 'szt.', 'sztuka', 'Podstawowa jednostka "ilościowa".' || char(13, 10) ||
   'Dla towarów liczonych na sztuki.'),
  ((2 << 32) + 25511, 'kg', 'kilogram', 'Jednostka masy.'),
  ((2 << 32) + 25512, 'm', 'metr', 'Jednostka długości.'),
  ((2 << 32) + 25513, 'l', 'litr', 'Jednostka objętości.'),
  ((2 << 32) + 25514, 'godz.', 'godzina', 'Jednostka czasu pracy.'),
  ((2000 << 32) + 25515, 'kpl.', 'komplet', 'Komplet montażowy firmy.');

INSERT INTO sys_basic_package (id, name, code, description) VALUES
  ((2 << 32) + 25520, 'Handel', 'HAN', 'Sprzedaż, zakupy i gospodarka magazynowa.'),
  ((2 << 32) + 25521, 'Kadry i płace', 'KIP', 'Ewidencja pracowników, czas pracy i wynagrodzenia.'),
  ((2 << 32) + 25522, 'Produkcja', 'PRD', 'Technologie, zlecenia i rozliczenie produkcji.'),
  ((2 << 32) + 25523, 'Środki trwałe (wycofany)', 'STW',
   'Zastąpiony przez pakiet Handel; nie przyjmuje nowych pozycji.');

-- A withdrawn package takes no rows: an assignment to it, new or moved, is refused.
CREATE TRIGGER sys_row_package_withdrawn_insert BEFORE INSERT ON sys_row_package
  WHEN NEW.id_sys_basic_package = (2 << 32) + 25523
BEGIN
  SELECT RAISE(ABORT, 'REFUSED: Pakiet „Środki trwałe” jest wycofany i nie przyjmuje pozycji.');
END;
CREATE TRIGGER sys_row_package_withdrawn_update BEFORE UPDATE ON sys_row_package
  WHEN NEW.id_sys_basic_package = (2 << 32) + 25523
BEGIN
  SELECT RAISE(ABORT, 'REFUSED: Pakiet „Środki trwałe” jest wycofany i nie przyjmuje pozycji.');
END;

INSERT INTO sys_row_package (id, id_sys_option, id_row, id_sys_basic_package) VALUES
  ((2 << 32) + 25530, 25500, (2 << 32) + 25510, (2 << 32) + 25520),
  ((2 << 32) + 25531, 25500, (2 << 32) + 25511, (2 << 32) + 25520),
  ((2 << 32) + 25532, 25500, (2 << 32) + 25514, (2 << 32) + 25521);
