-- The start desktop: the employees' pack shows seven tiles in the 4 × 3 grid and lists one item
-- without a place. A tile runs its action with no window and no rows, so it offers no command
-- on chosen invoices ("Oznacz jako zapłacone" is offered by the invoices' window, which asks).

INSERT INTO sys_caption (id, name, caption) VALUES
  (15001, 'desktop', 'Pulpit'),
  (15002, 'lets_start', 'Wybierz kafelek, aby rozpocząć pracę');

UPDATE sys_pack_menu SET desktop =
  '[{"col_count": 4, "row_count": 3, "items": [
     {"id_sys_action": 1001, "row": 1, "col": 1, "id_icon": "Kontrahenci", "title": "Kontrahenci", "description": "Odbiorcy i dostawcy firmy"},
     {"id_sys_action": 1003, "row": 1, "col": 2, "id_icon": "towary", "title": "Towary", "description": "Kartoteka towarów i usług"},
     {"id_sys_action": 1004, "row": 1, "col": 3, "id_icon": " Dokumenty ", "title": "Faktury sprzedaży", "description": "Wystawione faktury sprzedaży"},
     {"id_sys_action": 1008, "row": 1, "col": 4, "id_icon": "zdarzenia", "title": "Zadania", "description": "Zadania terminarza"},
     {"id_sys_action": 1005, "row": 2, "col": 1, "id_icon": "raporty", "title": "Faktury niezapłacone", "description": "Faktury czekające na zapłatę"},
     {"id_sys_action": 1006, "row": 2, "col": 2, "id_icon": "", "title": "Pracownicy", "description": "Kartoteka pracowników"},
     {"id_sys_action": 7001, "row": 2, "col": 3, "id_icon": "raporty", "title": "Zestawienie faktur", "description": "Faktury z wybranego okresu"},
     {"id_sys_action": 1002, "row": 0, "col": 4, "id_icon": "towar", "title": "Grupy towarowe", "description": "Bez miejsca na pulpicie"}
   ]}]'
  WHERE id = (2000 << 32) + 1;

-- External data sources (option 4) and stored queries on them (option 13). The demo server makes
-- each source a read-only database of its own from "setup_sql": the archive of orders taken over
-- from the previous sales program.
INSERT INTO sys_field (id, id_sys_option, "id_sys_table_domain-parent", fieldname, title, "id_sys_const_item-domain", "id_sys_option-rel", "id_sys_table_domain-fk", id_sys_const_list, ident, required, calculated, field_relation_to_show, param_domain, "id_sys_option-pos") VALUES
  (15010, 13, NULL, 'id_sys_external_data_source', 'Źródło danych', 3, 4, NULL, NULL, NULL, NULL, NULL, 'name', NULL, NULL),
  (15011, 13, NULL, 'param_def_sql', 'Parametry zapytania', 190, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (15012, 13, NULL, 'update', 'Zmienia dane', 4, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (15013, 13, NULL, 'allow_data_source_change', 'Zmiana źródła danych', 4, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);

CREATE TABLE srv_external_source (id INTEGER PRIMARY KEY, setup_sql TEXT NOT NULL);

-- @sync

INSERT INTO sys_explorer (id, name, sql) VALUES
  (15001, 'Archiwum zamówień', NULL);

INSERT INTO srv_external_source (id, setup_sql) VALUES
  (15001, 'CREATE TABLE orders (id int4 PRIMARY KEY NOT NULL DEFAULT 0, customer text NOT NULL, order_date date, amount numeric(12,2));
CREATE TABLE orders_rel (id int4 PRIMARY KEY NOT NULL, id_order int4 NOT NULL, id_related int4 NOT NULL);
CREATE TABLE doc_ORDER (id int4 PRIMARY KEY NOT NULL, id_order int4 NOT NULL, file_name text);
INSERT INTO orders VALUES
  (1, ''Hurtownia Spożywcza Zefir Sp. z o.o.'', ''2025-11-04'', 12450.00),
  (2, ''Piekarnia Złoty Kłos s.c.'', ''2025-11-18'', 3180.50),
  (3, ''Hurtownia Spożywcza Zefir Sp. z o.o.'', ''2025-12-02'', 8760.00),
  (4, ''Kawiarnia Lumen Anna Wróbel'', ''2025-12-09'', 1295.40);
INSERT INTO orders_rel VALUES (1, 3, 1);
INSERT INTO doc_ORDER VALUES (1, 1, ''zamowienie_2025_11_04.pdf'');');

INSERT INTO sys_external_query (id, name, sql, id_sys_external_data_source, param_def_sql, "update", allow_data_source_change) VALUES
  (15020, 'Zamówienia kontrahenta z archiwum',
   'SELECT id, customer, order_date, amount FROM orders WHERE :kontrahent IS NULL OR customer LIKE :kontrahent || ''%'' ORDER BY order_date',
   15001, '[{"id_sys_const_list-conditions_type": 121, "param_name": "kontrahent", "param_caption": "Kontrahent", "ask_on_window": 1}]', NULL, NULL),
  (15021, 'Wszystkie zamówienia z archiwum',
   'SELECT id, customer, order_date, amount FROM orders ORDER BY order_date', 15001, NULL, NULL, NULL);

-- The SQL explorer (built-in action 98) for the managers' pack, under "Narzędzia".
INSERT INTO sys_action (id, name, "id_sys_const_item-action_type", id_sys_option, id_sys_browse, id_sys_command, "id_sys_const_list-command_type", order_no) VALUES
  (98, 'Przeglądarka baz danych', 51, NULL, NULL, NULL, NULL, NULL);

-- The stored queries on the archive (action type 355) beside it.
INSERT INTO sys_action (id, name, "id_sys_const_item-action_type", id_sys_option, id_sys_browse, id_sys_command, "id_sys_const_list-command_type", order_no, id_sys_external_query) VALUES
  (15044, 'Zamówienia kontrahenta z archiwum', 355, NULL, NULL, NULL, NULL, 22, 15020),
  (15045, 'Wszystkie zamówienia z archiwum', 355, NULL, NULL, NULL, NULL, 23, 15021);

INSERT INTO sys_menu (id, name, id_sys_action, id_sys_menu, order_no) VALUES
  (15031, 'Narzędzia', NULL, NULL, 8),
  (15032, 'Przeglądarka baz danych', 98, 15031, 1),
  (15033, 'Zamówienia kontrahenta z archiwum', 15044, 15031, 2),
  (15034, 'Wszystkie zamówienia z archiwum', 15045, 15031, 3);

UPDATE sys_pack_menu SET menus = json_insert(menus, '$[#]', json('{"id_sys_menu": 15031}'),
                                          '$[#]', json('{"id_sys_menu": 15032}'),
                                          '$[#]', json('{"id_sys_menu": 15033}'),
                                          '$[#]', json('{"id_sys_menu": 15034}'))
  WHERE id = (2000 << 32) + 2;

-- An import and an export of the employees: the import reads a CSV file the user picks, the
-- export sends the browse's rows and comes back as a CSV file to save.
INSERT INTO sys_file_import (id, name, "id_sys_const_list-import_file_format", file_name, file_path, dont_ask_for_path) VALUES
  (15040, 'Import pracowników z pliku CSV', 351, 'pracownicy.csv', NULL, NULL);

INSERT INTO sys_file_export (id, name, file_name, file_path, dont_ask_for_path) VALUES
  (15041, 'Lista pracowników', 'pracownicy.csv', NULL, NULL);

INSERT INTO sys_action (id, name, "id_sys_const_item-action_type", id_sys_option, id_sys_browse, id_sys_command, "id_sys_const_list-command_type", order_no, id_sys_file_import, id_sys_file_export) VALUES
  (15042, 'Import z pliku', 304, 1006, NULL, NULL, NULL, 20, 15040, NULL),
  (15043, 'Eksport do pliku', 207, 1006, NULL, NULL, NULL, 21, NULL, 15041);

-- Both are offered under "Dane" of the employees' panel.
UPDATE sys_option SET actions =
  '[{"id_sys_action": 15042, "id_sys_const_list-button_type": 215, "order_no": 1},
    {"id_sys_action": 15043, "id_sys_const_list-button_type": 215, "order_no": 2}]'
  WHERE id = 1006;

-- The system's standard pack (id 2:2, whose desktop the program gives the about tile): the files
-- and the sales with four tiles. The server lists it before the company's packs, so the
-- administrators' remembered choice of "Pracownik" keeps them starting where they did.
INSERT INTO sys_pack_menu (id, name, code, description, menus, desktop) VALUES
  ((2 << 32) + 2, 'Standardowy', 'STD', 'Standardowy zestaw menu programu.',
   '[{"id_sys_menu": 1001}, {"id_sys_menu": 1002}, {"id_sys_menu": 1004}, {"id_sys_menu": 1010}, {"id_sys_menu": 1011}, {"id_sys_menu": 1012}]',
   '[{"col_count": 4, "row_count": 3, "items": [
      {"id_sys_action": 1001, "row": 1, "col": 1, "id_icon": "Kontrahenci", "title": "Kontrahenci", "description": "Odbiorcy i dostawcy firmy"},
      {"id_sys_action": 1003, "row": 1, "col": 2, "id_icon": "towary", "title": "Towary", "description": "Kartoteka towarów i usług"},
      {"id_sys_action": 1004, "row": 1, "col": 3, "id_icon": " Dokumenty ", "title": "Faktury sprzedaży", "description": "Wystawione faktury sprzedaży"},
      {"id_sys_action": 1005, "row": 2, "col": 1, "id_icon": "raporty", "title": "Faktury niezapłacone", "description": "Faktury czekające na zapłatę"}
    ]}]');

INSERT INTO sys_workstation (id, id_sys_user, "id_sys_const_list-set_workstation_type", value) VALUES
  ((2000 << 32) + 21500, (2000 << 32) + 1, 188, (2000 << 32) + 1),
  ((2000 << 32) + 21501, (2000 << 32) + 3, 188, (2000 << 32) + 1);
