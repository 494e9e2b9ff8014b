-- System constants (option 10) in their lists (option 9). The viewer receives closed choices as
-- ids of these rows (domains, window components, cache types, ...); a reference field with domain 9
-- shows the title of the row it names. Ids below 10000 are the viewer's own; the demo company's
-- constants start at 10001.

INSERT INTO sys_const_list (id, name, title) VALUES
  (1, 'domain', 'Domeny pól'),
  (2, 'option_type', 'Typy opcji'),
  (3, 'cache_type', 'Rodzaje pamięci podręcznej'),
  (4, 'window_component', 'Komponenty okien'),
  (5, 'action_type', 'Rodzaje czynności'),
  (6, 'set_workstation_type', 'Rodzaje ustawień'),
  (7, 'command_type', 'Rodzaje poleceń'),
  (8, 'script_type', 'Rodzaje skryptów'),
  (9, 'languages', 'Języki'),
  (10, 'param_access', 'Dostęp do parametrów'),
  (11, 'button_type', 'Przyciski'),
  (12, 'component_relation_type', 'Rodzaje relacji'),
  (13, 'refresh_type', 'Odświeżanie'),
  (14, 'right', 'Rodzaje uprawnień'),
  (15, 'payment_form', 'Formy płatności'),
  (16, 'logical_condition', 'Warunki logiczne');

-- 1 Domeny pól
INSERT INTO sys_const_item (id, id_sys_const_list, name, title, order_no) VALUES
  (1, 1, 'string', 'Tekst', 1),
  (2, 1, 'id', 'Identyfikator', 2),
  (3, 1, 'fk', 'Odwołanie do pozycji', 3),
  (4, 1, 'boolean', 'Tak/Nie', 4),
  (5, 1, 'sys_field', 'Pole słownika', 5),
  (7, 1, 'help', 'Pomoc', 6),
  (8, 1, 'integer', 'Liczba całkowita', 7),
  (9, 1, 'sys_const', 'Stała systemowa', 8),
  (10, 1, 'date', 'Data', 9),
  (11, 1, 'datetime', 'Data i czas', 10),
  (12, 1, 'currency', 'Kwota', 11),
  (13, 1, 'order_number', 'Liczba porządkowa', 12),
  (14, 1, 'inactive', 'Nieaktywny', 13),
  (15, 1, 'memo', 'Tekst wielowierszowy', 14),
  (16, 1, 'table', 'Tabela', 15),
  (17, 1, 'name', 'Nazwa', 16),
  (18, 1, 'param', 'Parametr', 17),
  (19, 1, 'keywords', 'Słowa kluczowe', 18),
  (21, 1, 'password', 'Hasło', 19),
  (34, 1, 'ruby', 'Skrypt', 20),
  (35, 1, 'sql', 'Zapytanie SQL', 21),
  (36, 1, 'parent', 'Pozycja nadrzędna', 22),
  (72, 1, 'memo_long', 'Tekst długi', 23),
  (82, 1, 'percent', 'Procent', 24),
  (83, 1, 'width', 'Szerokość', 25),
  (98, 1, 'nip', 'NIP', 26),
  (99, 1, 'regon', 'REGON', 27),
  (100, 1, 'option', 'Opcja', 28),
  (109, 1, 'free_row', 'Pozycja dowolnej opcji', 29),
  (123, 1, 'hist_date', 'Data historii', 30),
  (161, 1, 'duration', 'Czas trwania', 31),
  (162, 1, 'choice', 'Wybór', 32),
  (165, 1, 'month_year', 'Miesiąc i rok', 33),
  (190, 1, 'json', 'JSON', 34),
  (192, 1, 'bank_account', 'Rachunek bankowy', 35),
  (193, 1, 'pesel', 'PESEL', 36),
  (217, 1, 'email', 'E-mail', 37),
  (236, 1, 'tri_value', 'Trzy stany', 38),
  (243, 1, 'www', 'Strona WWW', 39),
  (246, 1, 'color', 'Kolor', 40),
  (310, 1, 'id_list', 'Lista pozycji', 41);

-- 2 Typy opcji
INSERT INTO sys_const_item (id, id_sys_const_list, name, title, order_no) VALUES
  (31, 2, 'table', 'Tabela', 1),
  (45, 2, 'live', 'Dane bieżące', 2);

-- 3 Rodzaje pamięci podręcznej
INSERT INTO sys_const_item (id, id_sys_const_list, name, title, order_no) VALUES
  (376, 3, 'whole', 'Cała tabela', 1),
  (377, 3, 'rows', 'Pozycje według id', 2),
  (378, 3, 'none', 'Bez przechowywania', 3);

-- 4 Komponenty okien
INSERT INTO sys_const_item (id, id_sys_const_list, name, title, order_no) VALUES
  (93, 4, 'field', 'Pole', 1),
  (94, 4, 'option', 'Opcja', 2),
  (95, 4, 'scheduler', 'Terminarz', 3),
  (96, 4, 'page_control', 'Zakładki', 4),
  (97, 4, 'panel', 'Panel', 5),
  (104, 4, 'none', 'Brak', 6),
  (138, 4, 'option_panel', 'Opcja (panel)', 7),
  (142, 4, 'group', 'Grupowanie', 8),
  (222, 4, 'reserved', 'Zarezerwowany', 9),
  (242, 4, 'chart', 'Wykres', 10),
  (311, 4, 'label', 'Etykieta', 11),
  (312, 4, 'script', 'Skrypt', 12),
  (413, 4, 'file', 'Plik', 13);

-- 5 Rodzaje czynności
INSERT INTO sys_const_item (id, id_sys_const_list, name, title, order_no) VALUES
  (22, 5, 'browse', 'Przegląd', 1),
  (23, 5, 'command', 'Polecenie', 2),
  (51, 5, 'predefined', 'Czynność predefiniowana', 3),
  (92, 5, 'print', 'Wydruk', 4),
  (207, 5, 'file_export', 'Eksport do pliku', 5),
  (218, 5, 'insert_to_option', 'Dopisanie do opcji', 6),
  (221, 5, 'child_row_edit', 'Edycja pozycji podrzędnej', 7),
  (264, 5, 'calculate_edit_form', 'Formularz obliczeń', 8),
  (304, 5, 'file_import', 'Import z pliku', 9),
  (355, 5, 'external_query', 'Zapytanie zewnętrzne', 10),
  (439, 5, 'show_row', 'Pokaż pozycję', 11),
  (440, 5, 'edit_row', 'Popraw pozycję', 12),
  (516, 5, 'edit_sheet', 'Arkusz edycji', 13);

-- 6 Rodzaje ustawień
INSERT INTO sys_const_item (id, id_sys_const_list, name, title, order_no) VALUES
  (185, 6, 'browse', 'Ustawienia przeglądu', 1),
  (187, 6, 'form', 'Ustawienia formularza', 2),
  (188, 6, 'menu', 'Wybór menu', 3),
  (189, 6, 'report', 'Ustawienia wydruku', 4),
  (471, 6, 'command_alt', 'Parametry polecenia (wariant)', 5),
  (472, 6, 'command', 'Parametry polecenia', 6);

-- 7 Rodzaje poleceń
INSERT INTO sys_const_item (id, id_sys_const_list, name, title, order_no) VALUES
  (46, 7, 'free', 'Bez kontekstu', 1),
  (47, 7, 'rows', 'Na zaznaczonych pozycjach', 2),
  (52, 7, 'window', 'Na oknie', 3),
  (53, 7, 'independent', 'Niezależne', 4),
  (408, 7, 'parent_window', 'Na oknie nadrzędnym', 5);

-- 8 Rodzaje skryptów
INSERT INTO sys_const_item (id, id_sys_const_list, name, title, order_no) VALUES
  (33, 8, 'free', 'Bez kontekstu', 1),
  (32, 8, 'row', 'Pozycja', 2),
  (257, 8, 'edit_row', 'Edytowana pozycja', 3),
  (316, 8, 'window_component', 'Komponent okna', 4),
  (317, 8, 'print_component', 'Komponent wydruku', 5),
  (318, 8, 'browse_column', 'Kolumna przeglądu', 6),
  (319, 8, 'printtable_column', 'Kolumna tabeli wydruku', 7),
  (475, 8, 'none', 'Brak', 8);

-- 9 Języki
INSERT INTO sys_const_item (id, id_sys_const_list, name, title, order_no) VALUES
  (390, 9, 'pl', 'Polski', 1),
  (391, 9, 'en', 'Angielski', 2);

-- 10 Dostęp do parametrów
INSERT INTO sys_const_item (id, id_sys_const_list, name, title, order_no) VALUES
  (139, 10, 'nobody', 'Nikt', 1),
  (140, 10, 'admins', 'Administratorzy', 2),
  (141, 10, 'everybody', 'Wszyscy', 3);

-- 11 Przyciski
INSERT INTO sys_const_item (id, id_sys_const_list, name, title, order_no) VALUES
  (74, 11, 'add', 'Dodaj', 1),
  (75, 11, 'edit', 'Popraw', 2),
  (76, 11, 'remove', 'Usuń', 3),
  (77, 11, 'show', 'Pokaż', 4),
  (78, 11, 'print', 'Drukuj', 5),
  (79, 11, 'execute', 'Wykonaj', 6),
  (80, 11, 'filter', 'Filtruj', 7),
  (81, 11, 'properties', 'Właściwości', 8),
  (215, 11, 'data', 'Dane', 9);

-- 12 Rodzaje relacji
INSERT INTO sys_const_item (id, id_sys_const_list, name, title, order_no) VALUES
  (344, 12, 'act_row', 'Bieżąca pozycja', 1),
  (345, 12, 'row_changes', 'Zmiany pozycji', 2),
  (346, 12, 'both', 'Bieżąca pozycja i zmiany', 3);

-- 13 Odświeżanie
INSERT INTO sys_const_item (id, id_sys_const_list, name, title, order_no) VALUES
  (369, 13, 'rows', 'Odśwież pozycje', 1),
  (370, 13, 'window', 'Odśwież okno', 2),
  (371, 13, 'all', 'Odśwież wszystko', 3);

-- 14 Rodzaje uprawnień
INSERT INTO sys_const_item (id, id_sys_const_list, name, title, order_no) VALUES
  (105, 14, 'grant_options', 'Udziel opcji', 1),
  (106, 14, 'deny_options', 'Odbierz opcje', 2),
  (107, 14, 'grant_rows', 'Udziel pozycji', 3),
  (108, 14, 'deny_rows', 'Odbierz pozycje', 4),
  (239, 14, 'limit_rows', 'Ogranicz do powiązanych', 5),
  (240, 14, 'exclude_rows', 'Wyklucz powiązane', 6),
  (241, 14, 'limit_paths', 'Ogranicz przez ścieżki', 7),
  (267, 14, 'exclude_paths', 'Wyklucz przez ścieżki', 8),
  (268, 14, 'grant_actions', 'Udziel czynności', 9);

-- 15 Formy płatności
INSERT INTO sys_const_item (id, id_sys_const_list, name, title, order_no) VALUES
  (10001, 15, 'transfer', 'Przelew', 1),
  (10002, 15, 'cash', 'Gotówka', 2),
  (10003, 15, 'card', 'Karta płatnicza', 3);

-- 16 Warunki logiczne
INSERT INTO sys_const_item (id, id_sys_const_list, name, title, order_no) VALUES
  (163, 16, 'holds', 'Spełniony', 1),
  (164, 16, 'fails', 'Niespełniony', 2);
