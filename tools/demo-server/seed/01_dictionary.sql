-- The system dictionary: the options the viewer loads after login, with their fields.
--
-- The dictionary describes itself: option 1 (sys_option) is the table of options, option 2
-- (sys_field) the table of fields and option 7 (sys_table_domain) the table of complex domains,
-- each with its own fields below. Every option is a table of the same name; every field of an
-- option (a sys_field row with "id_sys_option") is a column of it. Fields of a complex domain
-- ("id_sys_table_domain-parent") describe the rows of nested tables, which are stored as JSON.
--
-- Ids: options as the viewer knows them (1-74), fields option * 100 + n, fields of complex
-- domain d 50000 + d * 100 + n. Domains ("id_sys_const_item-domain"): 1 text, 3 reference
-- ("id_sys_option-rel" names the option), 4 yes/no, 8 integer, 9 system constant, 10 date,
-- 11 date and time, 12 amount, 14 inactive, 16 nested table ("id_sys_table_domain-fk"),
-- 17 name, 18 parameter, 36 parent in a tree, 72 long text, 190 JSON.
--
-- The three tables that describe the others are created here; "-- @sync" creates the rest.

CREATE TABLE sys_option (
  id INTEGER PRIMARY KEY,
  "name" TEXT,
  "title" TEXT,
  "id_sys_const_item-option_type" INTEGER,
  "id_sys_edit_form" INTEGER,
  "id_sys_browse" INTEGER,
  "actions" TEXT,
  "commit_needed" INTEGER,
  "is_tree" INTEGER,
  "readonly" INTEGER,
  "no_edit_actions" INTEGER,
  "no_insert_actions" INTEGER,
  "no_delete_actions" INTEGER,
  "field_relation_to_show" TEXT,
  "fields_to_sort" TEXT,
  "is_register" INTEGER,
  "change_columns" TEXT,
  "show_synch_time" INTEGER,
  "is_dynamic" INTEGER,
  "id_sys_const_list-cache_type" INTEGER,
  "id_currency_field" TEXT,
  "exch_rate_field" TEXT,
  "reg_lock_off" INTEGER,
  "use_overlays" INTEGER,
  "local_run" INTEGER,
  "description" TEXT
);

CREATE TABLE sys_field (
  id INTEGER PRIMARY KEY,
  "id_sys_option" INTEGER,
  "id_sys_table_domain-parent" INTEGER,
  "id_sys_command" INTEGER,
  "fieldname" TEXT,
  "title" TEXT,
  "id_sys_const_item-domain" INTEGER,
  "size" INTEGER,
  "required" INTEGER,
  "default" TEXT,
  "description" TEXT,
  "field_relation_to_show" TEXT,
  "id_sys_action" INTEGER,
  "id_sys_const_list" INTEGER,
  "id_sys_table_domain-fk" INTEGER,
  "optional_field" INTEGER,
  "definition_field" INTEGER,
  "not_sumable" INTEGER,
  "edit_scipt" TEXT,
  "hide" INTEGER,
  "ident" INTEGER,
  "unique" INTEGER,
  "id_sys_option-pos" INTEGER,
  "id_sys_option-rel" INTEGER,
  "id_sys_const_list-row_count" INTEGER,
  "param_domain" TEXT,
  "field_to_sort" TEXT,
  "dont_search" INTEGER,
  "client_not_edit" INTEGER,
  "dont_copy" INTEGER,
  "id_sys_script" INTEGER,
  "id_sys_const_list-logical_condition" INTEGER,
  "group_to_table" TEXT,
  "group_to_column" TEXT,
  "show_table" INTEGER,
  "dont_focus" INTEGER,
  "calculated" INTEGER,
  "id_sys_script-calc" INTEGER,
  "distinctive" INTEGER,
  "dont_ask_automatically" INTEGER,
  "tri_state_values" TEXT,
  "id_sys_const_list-enforcment_mode" INTEGER,
  "free_row_option" TEXT,
  "id_sys_const_list-adjust_behavior" INTEGER,
  "is_external" INTEGER,
  "external_name" TEXT,
  "external_value" TEXT,
  "external_type" TEXT,
  "id_sys_const_list-search" INTEGER,
  "id_sys_const_list-datetime_format" INTEGER,
  "id_currency_field" TEXT,
  "exch_rate_field" TEXT,
  "is_currency" INTEGER,
  "id_sys_const_list-precision" INTEGER,
  "look_control" INTEGER,
  "id_sys_const_list-show_table" INTEGER
);

CREATE TABLE sys_table_domain (
  id INTEGER PRIMARY KEY,
  "name" TEXT,
  "title" TEXT,
  "not_summary" INTEGER,
  "description" TEXT
);

-- Option type 31 is a table, 45 live data; cache type 376 held whole by the viewer,
-- 377 rows cached by id, 378 never held.
INSERT INTO sys_option (id, name, title, "id_sys_const_item-option_type", "id_sys_const_list-cache_type") VALUES
  (1, 'sys_option', 'Opcje', 31, 376),
  (2, 'sys_field', 'Pola', 31, 376),
  (3, 'sys_param', 'Parametry systemu', 31, NULL),
  (4, 'sys_explorer', 'Eksplorator SQL', 31, NULL),
  (5, 'sys_action', 'Czynności', 31, 376),
  (6, 'sys_menu', 'Menu', 31, NULL),
  (7, 'sys_table_domain', 'Domeny złożone', 31, 376),
  (8, 'sys_user', 'Użytkownicy', 31, 377),
  (9, 'sys_const_list', 'Listy stałych', 31, NULL),
  (10, 'sys_const_item', 'Stałe systemowe', 31, NULL),
  (11, 'sys_edit_form', 'Formularze edycji', 31, NULL),
  (13, 'sys_external_query', 'Zapytania zewnętrzne', 31, NULL),
  (14, 'sys_script', 'Skrypty', 31, NULL),
  (16, 'sys_option_script', 'Skrypty opcji', 31, NULL),
  (20, 'sys_user_group', 'Grupy użytkowników', 31, NULL),
  (21, 'sys_command', 'Polecenia', 31, 376),
  (22, 'live_sys_system_status', 'Stan systemu', 45, 378),
  (24, 'sys_browse', 'Przeglądy', 31, NULL),
  (25, 'sys_report', 'Raporty', 31, NULL),
  (26, 'sys_workstation', 'Ustawienia użytkowników', 31, 378),
  (27, 'sys_caption', 'Napisy', 31, NULL),
  (30, 'sys_user_right', 'Uprawnienia użytkowników', 31, NULL),
  (31, 'sys_user_group_right', 'Uprawnienia grup', 31, NULL),
  (33, 'sys_view', 'Widoki', 31, NULL),
  (34, 'sys_filter_cond', 'Warunki filtrów', 31, NULL),
  (36, 'sys_basic_package', 'Pakiety', 31, NULL),
  (37, 'sys_package_item', 'Zawartość pakietów', 31, NULL),
  (38, 'sys_package_version', 'Wersje pakietów', 31, NULL),
  (39, 'sys_row_package', 'Przypisanie pozycji do pakietów', 31, NULL),
  (40, 'sys_pack_menu', 'Zestawy menu', 31, NULL),
  (42, 'sys_profile', 'Profile', 31, NULL),
  (43, 'sys_file_export', 'Eksporty plików', 31, NULL),
  (45, 'sys_file_import', 'Importy plików', 31, NULL),
  (49, 'sys_mail_proxy', 'Pośrednik poczty', 31, NULL),
  (54, 'sys_file', 'Pliki', 31, NULL),
  (55, 'sys_translation', 'Tłumaczenia', 31, NULL),
  (69, 'sys_option_detail', 'Szczegóły opcji', 31, NULL),
  (74, 'sys_filter_cond_settings', 'Zapisane ustawienia', 31, 378);

-- Complex domains: the ids are those of the viewer's layout tables (2 tab sheets, 3 components,
-- 4 layout columns, 5 relations, ...); 101 and up belong to the demo company.
INSERT INTO sys_table_domain (id, name, title) VALUES
  (2, 'tabsheet', 'Zakładki'),
  (3, 'component', 'Komponenty'),
  (4, 'layout_column', 'Kolumny układu'),
  (5, 'relation', 'Relacje'),
  (7, 'edit_form_control', 'Pola formularza'),
  (8, 'report_component', 'Komponenty raportu'),
  (9, 'print_grid_column', 'Kolumny wydruku'),
  (10, 'browse_action', 'Czynności przeglądu'),
  (12, 'grid_column', 'Kolumny siatki'),
  (13, 'print_table_column', 'Kolumny tabeli wydruku'),
  (16, 'option_row', 'Pozycje opcji'),
  (17, 'param', 'Parametry'),
  (18, 'condition', 'Warunki'),
  (19, 'date_time_range', 'Zakresy dat'),
  (20, 'param_domain', 'Domeny parametrów'),
  (21, 'logical_condition', 'Warunki logiczne'),
  (28, 'desktop_item', 'Elementy pulpitu'),
  (29, 'desktop', 'Pulpity'),
  (101, 'task_resource', 'Zasoby zadania'),
  (102, 'user_group_entry', 'Grupy użytkownika');

-- 1 sys_option: Opcje
INSERT INTO sys_field (id, id_sys_option, "id_sys_table_domain-parent", fieldname, title, "id_sys_const_item-domain", "id_sys_option-rel", "id_sys_table_domain-fk", id_sys_const_list, ident, required, calculated, field_relation_to_show, param_domain, "id_sys_option-pos") VALUES
  (101, 1, NULL, 'name', 'Nazwa tabeli', 1, NULL, NULL, NULL, 1, 1, NULL, NULL, NULL, NULL),
  (102, 1, NULL, 'title', 'Tytuł', 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (103, 1, NULL, 'id_sys_const_item-option_type', 'Typ opcji', 9, NULL, NULL, 2, NULL, NULL, NULL, NULL, NULL, NULL),
  (104, 1, NULL, 'id_sys_edit_form', 'Formularz edycji', 3, 11, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (105, 1, NULL, 'id_sys_browse', 'Przegląd', 3, 24, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (106, 1, NULL, 'actions', 'Czynności', 16, NULL, 10, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (107, 1, NULL, 'commit_needed', 'Wymaga zatwierdzenia', 4, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (108, 1, NULL, 'is_tree', 'Drzewo', 4, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (109, 1, NULL, 'readonly', 'Tylko do odczytu', 4, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (110, 1, NULL, 'no_edit_actions', 'Bez poprawiania', 4, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (111, 1, NULL, 'no_insert_actions', 'Bez dodawania', 4, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (112, 1, NULL, 'no_delete_actions', 'Bez usuwania', 4, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (113, 1, NULL, 'field_relation_to_show', 'Pola opisu', 190, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (114, 1, NULL, 'fields_to_sort', 'Pola sortowania', 190, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (115, 1, NULL, 'is_register', 'Rejestr', 4, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (116, 1, NULL, 'change_columns', 'Zmiany kolumn', 190, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (117, 1, NULL, 'show_synch_time', 'Pokaż czas synchronizacji', 4, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (118, 1, NULL, 'is_dynamic', 'Definicja z danymi', 4, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (119, 1, NULL, 'id_sys_const_list-cache_type', 'Rodzaj pamięci podręcznej', 9, NULL, NULL, 3, NULL, NULL, NULL, NULL, NULL, NULL),
  (120, 1, NULL, 'id_currency_field', 'Pole waluty', 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (121, 1, NULL, 'exch_rate_field', 'Pole kursu', 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (122, 1, NULL, 'reg_lock_off', 'Bez blokady rejestru', 4, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (123, 1, NULL, 'use_overlays', 'Nakładki', 4, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (124, 1, NULL, 'local_run', 'Uruchamiana lokalnie', 4, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (125, 1, NULL, 'description', 'Opis', 72, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);

-- 2 sys_field: Pola
INSERT INTO sys_field (id, id_sys_option, "id_sys_table_domain-parent", fieldname, title, "id_sys_const_item-domain", "id_sys_option-rel", "id_sys_table_domain-fk", id_sys_const_list, ident, required, calculated, field_relation_to_show, param_domain, "id_sys_option-pos") VALUES
  (201, 2, NULL, 'id_sys_option', 'Opcja', 3, 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (202, 2, NULL, 'id_sys_table_domain-parent', 'Domena złożona', 3, 7, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (203, 2, NULL, 'id_sys_command', 'Polecenie', 3, 21, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (204, 2, NULL, 'fieldname', 'Nazwa pola', 1, NULL, NULL, NULL, 1, 1, NULL, NULL, NULL, NULL),
  (205, 2, NULL, 'title', 'Tytuł', 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (206, 2, NULL, 'id_sys_const_item-domain', 'Domena', 9, NULL, NULL, 1, NULL, NULL, NULL, NULL, NULL, NULL),
  (207, 2, NULL, 'size', 'Rozmiar', 8, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (208, 2, NULL, 'required', 'Wymagane', 4, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (209, 2, NULL, 'default', 'Wartość domyślna', 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (210, 2, NULL, 'description', 'Opis', 72, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (211, 2, NULL, 'field_relation_to_show', 'Pole opisu', 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (212, 2, NULL, 'id_sys_action', 'Czynność wyboru', 3, 5, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (213, 2, NULL, 'id_sys_const_list', 'Lista stałych', 3, 9, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (214, 2, NULL, 'id_sys_table_domain-fk', 'Tabela domeny', 3, 7, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (215, 2, NULL, 'optional_field', 'Pole opcjonalne', 4, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (216, 2, NULL, 'definition_field', 'Pole definicji', 4, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (217, 2, NULL, 'not_sumable', 'Bez sumowania', 4, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (218, 2, NULL, 'edit_scipt', 'Skrypt zmiany', 72, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (219, 2, NULL, 'hide', 'Ukryte', 4, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (220, 2, NULL, 'ident', 'Identyfikujące', 4, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (221, 2, NULL, 'unique', 'Unikalne', 4, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (222, 2, NULL, 'id_sys_option-pos', 'Opcja pozycji', 3, 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (223, 2, NULL, 'id_sys_option-rel', 'Opcja powiązana', 3, 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (224, 2, NULL, 'id_sys_const_list-row_count', 'Liczba wierszy', 9, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (225, 2, NULL, 'param_domain', 'Domena parametru', 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (226, 2, NULL, 'field_to_sort', 'Pola sortowania', 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (227, 2, NULL, 'dont_search', 'Bez wyszukiwania', 4, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (228, 2, NULL, 'client_not_edit', 'Bez edycji', 4, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (229, 2, NULL, 'dont_copy', 'Bez kopiowania', 4, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (230, 2, NULL, 'id_sys_script', 'Skrypt widoczności', 3, 14, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (231, 2, NULL, 'id_sys_const_list-logical_condition', 'Warunek logiczny', 9, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (232, 2, NULL, 'group_to_table', 'Grupowanie do tabeli', 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (233, 2, NULL, 'group_to_column', 'Grupowanie do kolumny', 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (234, 2, NULL, 'show_table', 'Pokaż tabelę', 4, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (235, 2, NULL, 'dont_focus', 'Bez fokusu', 4, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (236, 2, NULL, 'calculated', 'Wyliczane', 4, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (237, 2, NULL, 'id_sys_script-calc', 'Skrypt wyliczenia', 3, 14, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (238, 2, NULL, 'distinctive', 'Wyróżnione', 4, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (239, 2, NULL, 'dont_ask_automatically', 'Bez pytania', 4, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (240, 2, NULL, 'tri_state_values', 'Wartości trójstanowe', 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (241, 2, NULL, 'id_sys_const_list-enforcment_mode', 'Tryb wymuszenia', 9, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (242, 2, NULL, 'free_row_option', 'Opcja wiersza', 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (243, 2, NULL, 'id_sys_const_list-adjust_behavior', 'Tryb korekty', 9, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (244, 2, NULL, 'is_external', 'Zewnętrzne', 4, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (245, 2, NULL, 'external_name', 'Nazwa zewnętrzna', 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (246, 2, NULL, 'external_value', 'Wartość zewnętrzna', 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (247, 2, NULL, 'external_type', 'Typ zewnętrzny', 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (248, 2, NULL, 'id_sys_const_list-search', 'Wyszukiwanie', 9, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (249, 2, NULL, 'id_sys_const_list-datetime_format', 'Format daty', 9, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (250, 2, NULL, 'id_currency_field', 'Pole waluty', 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (251, 2, NULL, 'exch_rate_field', 'Pole kursu', 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (252, 2, NULL, 'is_currency', 'Walutowe', 4, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (253, 2, NULL, 'id_sys_const_list-precision', 'Dokładność', 9, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (254, 2, NULL, 'look_control', 'Kontrola wyglądu', 4, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (255, 2, NULL, 'id_sys_const_list-show_table', 'Tryb tabeli', 9, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);

-- 3 sys_param: Parametry systemu
INSERT INTO sys_field (id, id_sys_option, "id_sys_table_domain-parent", fieldname, title, "id_sys_const_item-domain", "id_sys_option-rel", "id_sys_table_domain-fk", id_sys_const_list, ident, required, calculated, field_relation_to_show, param_domain, "id_sys_option-pos") VALUES
  (301, 3, NULL, 'name', 'Nazwa', 1, NULL, NULL, NULL, 1, 1, NULL, NULL, NULL, NULL),
  (302, 3, NULL, 'description', 'Opis', 72, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (303, 3, NULL, 'id_sys_const_list-param_access', 'Dostęp', 9, NULL, NULL, 10, NULL, NULL, NULL, NULL, NULL, NULL),
  (304, 3, NULL, 'param_domain', 'Domena parametru', 16, NULL, 20, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (305, 3, NULL, 'value', 'Wartość', 18, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 'param_domain', NULL);

-- 4 sys_explorer: Eksplorator SQL
INSERT INTO sys_field (id, id_sys_option, "id_sys_table_domain-parent", fieldname, title, "id_sys_const_item-domain", "id_sys_option-rel", "id_sys_table_domain-fk", id_sys_const_list, ident, required, calculated, field_relation_to_show, param_domain, "id_sys_option-pos") VALUES
  (401, 4, NULL, 'name', 'Nazwa', 1, NULL, NULL, NULL, 1, NULL, NULL, NULL, NULL, NULL),
  (402, 4, NULL, 'sql', 'Zapytanie', 35, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);

-- 5 sys_action: Czynności
INSERT INTO sys_field (id, id_sys_option, "id_sys_table_domain-parent", fieldname, title, "id_sys_const_item-domain", "id_sys_option-rel", "id_sys_table_domain-fk", id_sys_const_list, ident, required, calculated, field_relation_to_show, param_domain, "id_sys_option-pos") VALUES
  (501, 5, NULL, 'name', 'Nazwa', 1, NULL, NULL, NULL, 1, 1, NULL, NULL, NULL, NULL),
  (502, 5, NULL, 'id_sys_const_item-action_type', 'Rodzaj czynności', 9, NULL, NULL, 5, NULL, NULL, NULL, NULL, NULL, NULL),
  (503, 5, NULL, 'id_sys_option', 'Opcja', 3, 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (504, 5, NULL, 'id_edit_form', 'Formularz edycji', 3, 11, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (505, 5, NULL, 'id_sys_command', 'Polecenie', 3, 21, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (506, 5, NULL, 'id_sys_browse', 'Przegląd', 3, 24, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (507, 5, NULL, 'id_sys_report', 'Raport', 3, 25, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (508, 5, NULL, 'id_sys_const_list-command_type', 'Rodzaj polecenia', 9, NULL, NULL, 7, NULL, NULL, NULL, NULL, NULL, NULL),
  (509, 5, NULL, 'id_sys_const_list-tree_selection_mode', 'Wybór w drzewie', 9, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (510, 5, NULL, 'id_sys_file_export', 'Eksport', 3, 43, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (511, 5, NULL, 'report_definition', 'Definicja raportu', 72, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (512, 5, NULL, 'export_definition', 'Definicja eksportu', 72, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (513, 5, NULL, 'row_definition', 'Definicja wiersza', 72, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (514, 5, NULL, 'edit_form_definition', 'Definicja formularza', 72, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (515, 5, NULL, 'option_definition', 'Definicja opcji', 72, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (516, 5, NULL, 'order_no', 'Kolejność', 8, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (517, 5, NULL, 'id_sys_file_import', 'Import', 3, 45, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (518, 5, NULL, 'id_sys_option-hist', 'Opcja historii', 3, 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (519, 5, NULL, 'id_sys_row-hist', 'Wiersz historii', 8, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (520, 5, NULL, 'id_sys_external_query', 'Zapytanie zewnętrzne', 3, 13, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (521, 5, NULL, 'allow_data_source_change', 'Zmiana źródła danych', 4, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (522, 5, NULL, 'result_fieldname', 'Pole wyniku', 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (523, 5, NULL, 'owned_right', 'Własne uprawnienie', 4, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (524, 5, NULL, 'id_sys_script_can_execute', 'Skrypt uprawnienia', 3, 14, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (525, 5, NULL, 'id_sys_const_list-browse_show_type', 'Sposób pokazania', 9, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (526, 5, NULL, 'visible', 'Widoczność', 16, NULL, 21, NULL, NULL, NULL, NULL, NULL, NULL, NULL);

-- 6 sys_menu: Menu
INSERT INTO sys_field (id, id_sys_option, "id_sys_table_domain-parent", fieldname, title, "id_sys_const_item-domain", "id_sys_option-rel", "id_sys_table_domain-fk", id_sys_const_list, ident, required, calculated, field_relation_to_show, param_domain, "id_sys_option-pos") VALUES
  (601, 6, NULL, 'name', 'Nazwa', 1, NULL, NULL, NULL, 1, 1, NULL, NULL, NULL, NULL),
  (602, 6, NULL, 'id_sys_action', 'Czynność', 3, 5, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (603, 6, NULL, 'id_sys_menu', 'Menu nadrzędne', 36, 6, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (604, 6, NULL, 'id_icon', 'Ikona', 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (605, 6, NULL, 'order_no', 'Kolejność', 8, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (606, 6, NULL, 'visible', 'Widoczność', 16, NULL, 21, NULL, NULL, NULL, NULL, NULL, NULL, NULL);

-- 7 sys_table_domain: Domeny złożone
INSERT INTO sys_field (id, id_sys_option, "id_sys_table_domain-parent", fieldname, title, "id_sys_const_item-domain", "id_sys_option-rel", "id_sys_table_domain-fk", id_sys_const_list, ident, required, calculated, field_relation_to_show, param_domain, "id_sys_option-pos") VALUES
  (701, 7, NULL, 'name', 'Nazwa', 1, NULL, NULL, NULL, 1, 1, NULL, NULL, NULL, NULL),
  (702, 7, NULL, 'title', 'Tytuł', 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (703, 7, NULL, 'not_summary', 'Bez podsumowania', 4, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (704, 7, NULL, 'description', 'Opis', 72, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);

-- 8 sys_user: Użytkownicy
INSERT INTO sys_field (id, id_sys_option, "id_sys_table_domain-parent", fieldname, title, "id_sys_const_item-domain", "id_sys_option-rel", "id_sys_table_domain-fk", id_sys_const_list, ident, required, calculated, field_relation_to_show, param_domain, "id_sys_option-pos") VALUES
  (801, 8, NULL, 'login', 'Login', 1, NULL, NULL, NULL, 1, 1, NULL, NULL, NULL, NULL),
  (802, 8, NULL, 'name', 'Imię i nazwisko', 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (803, 8, NULL, 'email', 'E-mail', 217, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (804, 8, NULL, 'id_sys_user_group', 'Grupa', 3, 20, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (805, 8, NULL, 'id_sys_pack_menu', 'Zestaw menu', 3, 40, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (806, 8, NULL, 'id_worker', 'Pracownik', 3, 1006, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (807, 8, NULL, 'history_row', 'Historia zmian', 4, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (808, 8, NULL, 'inactive', 'Nieaktywny', 14, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (809, 8, NULL, 'id_sys_const_list-languages', 'Język', 9, NULL, NULL, 9, NULL, NULL, NULL, NULL, NULL, NULL),
  (810, 8, NULL, 'groups', 'Dodatkowe grupy', 16, NULL, 102, NULL, NULL, NULL, NULL, NULL, NULL, NULL);

-- 9 sys_const_list: Listy stałych
INSERT INTO sys_field (id, id_sys_option, "id_sys_table_domain-parent", fieldname, title, "id_sys_const_item-domain", "id_sys_option-rel", "id_sys_table_domain-fk", id_sys_const_list, ident, required, calculated, field_relation_to_show, param_domain, "id_sys_option-pos") VALUES
  (901, 9, NULL, 'name', 'Nazwa', 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (902, 9, NULL, 'title', 'Tytuł', 1, NULL, NULL, NULL, 1, NULL, NULL, NULL, NULL, NULL),
  (903, 9, NULL, 'description', 'Opis', 72, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);

-- 10 sys_const_item: Stałe systemowe
INSERT INTO sys_field (id, id_sys_option, "id_sys_table_domain-parent", fieldname, title, "id_sys_const_item-domain", "id_sys_option-rel", "id_sys_table_domain-fk", id_sys_const_list, ident, required, calculated, field_relation_to_show, param_domain, "id_sys_option-pos") VALUES
  (1001, 10, NULL, 'id_sys_const_list', 'Lista', 3, 9, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (1002, 10, NULL, 'name', 'Nazwa', 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (1003, 10, NULL, 'title', 'Tytuł', 1, NULL, NULL, NULL, 1, NULL, NULL, NULL, NULL, NULL),
  (1004, 10, NULL, 'short_name', 'Skrót', 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (1005, 10, NULL, 'order_no', 'Kolejność', 8, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);

-- 11 sys_edit_form: Formularze edycji
INSERT INTO sys_field (id, id_sys_option, "id_sys_table_domain-parent", fieldname, title, "id_sys_const_item-domain", "id_sys_option-rel", "id_sys_table_domain-fk", id_sys_const_list, ident, required, calculated, field_relation_to_show, param_domain, "id_sys_option-pos") VALUES
  (1101, 11, NULL, 'name', 'Nazwa', 1, NULL, NULL, NULL, 1, 1, NULL, NULL, NULL, NULL),
  (1102, 11, NULL, 'title', 'Tytuł', 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (1103, 11, NULL, 'id_sys_option', 'Opcja', 3, 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (1104, 11, NULL, 'components', 'Komponenty', 16, NULL, 3, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (1105, 11, NULL, 'layout_columns', 'Kolumny', 16, NULL, 4, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (1106, 11, NULL, 'tabsheets', 'Zakładki', 16, NULL, 2, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (1107, 11, NULL, 'min_width', 'Minimalna szerokość', 8, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (1108, 11, NULL, 'min_height', 'Minimalna wysokość', 8, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (1109, 11, NULL, 'only_used_components', 'Tylko użyte komponenty', 4, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (1110, 11, NULL, 'act_as_wizard', 'Kreator', 4, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (1111, 11, NULL, 'cancel_button_caption', 'Napis przycisku anulowania', 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (1112, 11, NULL, 'confirm_button_caption', 'Napis przycisku zatwierdzenia', 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (1113, 11, NULL, 'next_button_caption', 'Napis przycisku dalej', 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (1114, 11, NULL, 'edit_row_title', 'Tytuł edytowanej pozycji', 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);

-- 13 sys_external_query: Zapytania zewnętrzne
INSERT INTO sys_field (id, id_sys_option, "id_sys_table_domain-parent", fieldname, title, "id_sys_const_item-domain", "id_sys_option-rel", "id_sys_table_domain-fk", id_sys_const_list, ident, required, calculated, field_relation_to_show, param_domain, "id_sys_option-pos") VALUES
  (1301, 13, NULL, 'name', 'Nazwa', 1, NULL, NULL, NULL, 1, NULL, NULL, NULL, NULL, NULL),
  (1302, 13, NULL, 'sql', 'Zapytanie', 35, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (1303, 13, NULL, 'parameters', 'Parametry', 190, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (1304, 13, NULL, 'id_sys_edit_form', 'Formularz', 3, 11, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);

-- 14 sys_script: Skrypty
INSERT INTO sys_field (id, id_sys_option, "id_sys_table_domain-parent", fieldname, title, "id_sys_const_item-domain", "id_sys_option-rel", "id_sys_table_domain-fk", id_sys_const_list, ident, required, calculated, field_relation_to_show, param_domain, "id_sys_option-pos") VALUES
  (1401, 14, NULL, 'script_name', 'Nazwa', 1, NULL, NULL, NULL, 1, 1, NULL, NULL, NULL, NULL),
  (1402, 14, NULL, 'id_sys_const_list-script_type', 'Rodzaj skryptu', 9, NULL, NULL, 8, NULL, NULL, NULL, NULL, NULL, NULL),
  (1403, 14, NULL, 'static', 'Wynik stały', 4, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (1404, 14, NULL, 'static_key_value', 'Klucz wyniku', 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (1405, 14, NULL, 'script', 'Treść', 34, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (1406, 14, NULL, 'description', 'Opis', 72, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);

-- 16 sys_option_script: Skrypty opcji
INSERT INTO sys_field (id, id_sys_option, "id_sys_table_domain-parent", fieldname, title, "id_sys_const_item-domain", "id_sys_option-rel", "id_sys_table_domain-fk", id_sys_const_list, ident, required, calculated, field_relation_to_show, param_domain, "id_sys_option-pos") VALUES
  (1601, 16, NULL, 'id_sys_option', 'Opcja', 3, 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (1602, 16, NULL, 'id_sys_table_domain', 'Domena złożona', 3, 7, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (1603, 16, NULL, 'id_sys_script', 'Skrypt', 3, 14, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (1604, 16, NULL, 'id_sys_const_item-option_script_type', 'Rodzaj', 9, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (1605, 16, NULL, 'inactive', 'Nieaktywny', 14, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (1606, 16, NULL, 'order_no', 'Kolejność', 8, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);

-- 20 sys_user_group: Grupy użytkowników
INSERT INTO sys_field (id, id_sys_option, "id_sys_table_domain-parent", fieldname, title, "id_sys_const_item-domain", "id_sys_option-rel", "id_sys_table_domain-fk", id_sys_const_list, ident, required, calculated, field_relation_to_show, param_domain, "id_sys_option-pos") VALUES
  (2001, 20, NULL, 'name', 'Nazwa', 1, NULL, NULL, NULL, 1, 1, NULL, NULL, NULL, NULL),
  (2002, 20, NULL, 'id_sys_pack_menu', 'Zestaw menu', 3, 40, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (2003, 20, NULL, 'description', 'Opis', 72, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);

-- 21 sys_command: Polecenia
INSERT INTO sys_field (id, id_sys_option, "id_sys_table_domain-parent", fieldname, title, "id_sys_const_item-domain", "id_sys_option-rel", "id_sys_table_domain-fk", id_sys_const_list, ident, required, calculated, field_relation_to_show, param_domain, "id_sys_option-pos") VALUES
  (2101, 21, NULL, 'name', 'Nazwa', 1, NULL, NULL, NULL, 1, 1, NULL, NULL, NULL, NULL),
  (2102, 21, NULL, 'id_sys_const_item-command_type', 'Rodzaj polecenia', 9, NULL, NULL, 7, NULL, NULL, NULL, NULL, NULL, NULL),
  (2103, 21, NULL, 'id_sys_const_list-refresh_type', 'Odświeżanie', 9, NULL, NULL, 13, NULL, NULL, NULL, NULL, NULL, NULL),
  (2104, 21, NULL, 'show_succes_result', 'Pokaż wynik', 4, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (2105, 21, NULL, 'send_all_row', 'Wysyłaj wszystkie wiersze', 4, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (2106, 21, NULL, 'refresh', 'Odśwież po wykonaniu', 4, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (2107, 21, NULL, 'id_sys_const_list-how_many_files', 'Liczba plików', 9, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (2108, 21, NULL, 'leave_checked', 'Zostaw zaznaczenie', 4, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (2109, 21, NULL, 'local_run', 'Uruchamiane lokalnie', 4, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (2110, 21, NULL, 'dont_send_workcontext', 'Bez kontekstu', 4, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (2111, 21, NULL, 'id_sys_const_list-set_workstation_type', 'Rodzaj ustawień', 9, NULL, NULL, 6, NULL, NULL, NULL, NULL, NULL, NULL),
  (2112, 21, NULL, 'description', 'Opis', 72, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);

-- 22 live_sys_system_status: Stan systemu
INSERT INTO sys_field (id, id_sys_option, "id_sys_table_domain-parent", fieldname, title, "id_sys_const_item-domain", "id_sys_option-rel", "id_sys_table_domain-fk", id_sys_const_list, ident, required, calculated, field_relation_to_show, param_domain, "id_sys_option-pos") VALUES
  (2201, 22, NULL, 'parameter', 'Parametr', 1, NULL, NULL, NULL, 1, NULL, NULL, NULL, NULL, NULL),
  (2202, 22, NULL, 'value', 'Wartość', 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);

-- 24 sys_browse: Przeglądy
INSERT INTO sys_field (id, id_sys_option, "id_sys_table_domain-parent", fieldname, title, "id_sys_const_item-domain", "id_sys_option-rel", "id_sys_table_domain-fk", id_sys_const_list, ident, required, calculated, field_relation_to_show, param_domain, "id_sys_option-pos") VALUES
  (2401, 24, NULL, 'caption', 'Nazwa', 1, NULL, NULL, NULL, 1, NULL, NULL, NULL, NULL, NULL),
  (2402, 24, NULL, 'id_sys_option', 'Opcja', 3, 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (2403, 24, NULL, 'components', 'Komponenty', 16, NULL, 3, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (2404, 24, NULL, 'layout_columns', 'Kolumny', 16, NULL, 4, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (2405, 24, NULL, 'min_width', 'Minimalna szerokość', 8, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (2406, 24, NULL, 'min_height', 'Minimalna wysokość', 8, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (2407, 24, NULL, 'ceneterd', 'Wyśrodkowany', 4, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);

-- 25 sys_report: Raporty
INSERT INTO sys_field (id, id_sys_option, "id_sys_table_domain-parent", fieldname, title, "id_sys_const_item-domain", "id_sys_option-rel", "id_sys_table_domain-fk", id_sys_const_list, ident, required, calculated, field_relation_to_show, param_domain, "id_sys_option-pos") VALUES
  (2501, 25, NULL, 'name', 'Nazwa', 1, NULL, NULL, NULL, 1, 1, NULL, NULL, NULL, NULL),
  (2502, 25, NULL, 'id_sys_option', 'Opcja', 3, 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (2503, 25, NULL, 'id_sys_const_list-report_type', 'Rodzaj raportu', 9, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (2504, 25, NULL, 'component_list', 'Komponenty', 16, NULL, 8, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (2505, 25, NULL, 'footer_component_list', 'Komponenty stopki', 16, NULL, 8, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (2506, 25, NULL, 'params', 'Parametry', 16, NULL, 17, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (2507, 25, NULL, 'id_sys_edit_form-params', 'Formularz parametrów', 3, 11, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (2508, 25, NULL, 'default_font_name', 'Czcionka', 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (2509, 25, NULL, 'default_font_size', 'Rozmiar czcionki', 8, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (2510, 25, NULL, 'id_sys_const_list-print_orientation', 'Orientacja', 9, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (2511, 25, NULL, 'left_margin', 'Lewy margines', 8, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (2512, 25, NULL, 'right_margin', 'Prawy margines', 8, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (2513, 25, NULL, 'top_margin', 'Górny margines', 8, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (2514, 25, NULL, 'bottom_margin', 'Dolny margines', 8, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (2515, 25, NULL, 'filename', 'Nazwa pliku', 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (2516, 25, NULL, 'copy_count', 'Liczba kopii', 8, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (2517, 25, NULL, 'write_to_row', 'Zapis w pozycji', 4, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (2518, 25, NULL, 'save_sets', 'Zapis ustawień', 4, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);

-- 26 sys_workstation: Ustawienia użytkowników
INSERT INTO sys_field (id, id_sys_option, "id_sys_table_domain-parent", fieldname, title, "id_sys_const_item-domain", "id_sys_option-rel", "id_sys_table_domain-fk", id_sys_const_list, ident, required, calculated, field_relation_to_show, param_domain, "id_sys_option-pos") VALUES
  (2601, 26, NULL, 'id_sys_user', 'Użytkownik', 3, 8, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (2602, 26, NULL, 'id_sys_const_list-set_workstation_type', 'Rodzaj ustawień', 9, NULL, NULL, 6, NULL, NULL, NULL, NULL, NULL, NULL),
  (2603, 26, NULL, 'id_sys_browse', 'Przegląd', 3, 24, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (2604, 26, NULL, 'id_sys_option', 'Opcja', 3, 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (2605, 26, NULL, 'id_sys_report', 'Raport', 3, 25, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (2606, 26, NULL, 'id_sys_command', 'Polecenie', 3, 21, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (2607, 26, NULL, 'id_sys_edit_form', 'Formularz', 3, 11, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (2608, 26, NULL, 'value', 'Wartość', 190, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);

-- 27 sys_caption: Napisy
INSERT INTO sys_field (id, id_sys_option, "id_sys_table_domain-parent", fieldname, title, "id_sys_const_item-domain", "id_sys_option-rel", "id_sys_table_domain-fk", id_sys_const_list, ident, required, calculated, field_relation_to_show, param_domain, "id_sys_option-pos") VALUES
  (2701, 27, NULL, 'name', 'Nazwa', 1, NULL, NULL, NULL, 1, 1, NULL, NULL, NULL, NULL),
  (2702, 27, NULL, 'caption', 'Napis', 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);

-- 30 sys_user_right: Uprawnienia użytkowników
INSERT INTO sys_field (id, id_sys_option, "id_sys_table_domain-parent", fieldname, title, "id_sys_const_item-domain", "id_sys_option-rel", "id_sys_table_domain-fk", id_sys_const_list, ident, required, calculated, field_relation_to_show, param_domain, "id_sys_option-pos") VALUES
  (3001, 30, NULL, 'id_sys_user', 'Użytkownik', 3, 8, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (3002, 30, NULL, 'id_sys_const_list-right', 'Rodzaj uprawnienia', 9, NULL, NULL, 14, NULL, NULL, NULL, NULL, NULL, NULL),
  (3003, 30, NULL, 'options', 'Opcje', 190, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (3004, 30, NULL, 'actions', 'Czynności', 190, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (3005, 30, NULL, 'rows', 'Pozycje', 190, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (3006, 30, NULL, 'users', 'Pola użytkownika', 190, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);

-- 31 sys_user_group_right: Uprawnienia grup
INSERT INTO sys_field (id, id_sys_option, "id_sys_table_domain-parent", fieldname, title, "id_sys_const_item-domain", "id_sys_option-rel", "id_sys_table_domain-fk", id_sys_const_list, ident, required, calculated, field_relation_to_show, param_domain, "id_sys_option-pos") VALUES
  (3101, 31, NULL, 'id_sys_user_group', 'Grupa', 3, 20, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (3102, 31, NULL, 'id_sys_const_list-right', 'Rodzaj uprawnienia', 9, NULL, NULL, 14, NULL, NULL, NULL, NULL, NULL, NULL),
  (3103, 31, NULL, 'options', 'Opcje', 190, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (3104, 31, NULL, 'actions', 'Czynności', 190, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (3105, 31, NULL, 'rows', 'Pozycje', 190, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (3106, 31, NULL, 'users', 'Pola użytkownika', 190, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);

-- 33 sys_view: Widoki
INSERT INTO sys_field (id, id_sys_option, "id_sys_table_domain-parent", fieldname, title, "id_sys_const_item-domain", "id_sys_option-rel", "id_sys_table_domain-fk", id_sys_const_list, ident, required, calculated, field_relation_to_show, param_domain, "id_sys_option-pos") VALUES
  (3301, 33, NULL, 'name', 'Nazwa', 1, NULL, NULL, NULL, 1, 1, NULL, NULL, NULL, NULL),
  (3302, 33, NULL, 'id_sys_option', 'Opcja', 3, 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (3303, 33, NULL, 'report', 'Raportowy', 4, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (3304, 33, NULL, 'volatile', 'Zmienny', 4, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (3305, 33, NULL, 'static', 'Stały', 4, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (3306, 33, NULL, 'id_sys_filter_cond', 'Warunki filtru', 3, 34, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (3307, 33, NULL, 'params', 'Parametry', 16, NULL, 17, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (3308, 33, NULL, 'columns', 'Kolumny', 16, NULL, 12, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (3309, 33, NULL, 'group_columns', 'Kolumny grupowania', 16, NULL, 12, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (3310, 33, NULL, 'sum_columns', 'Kolumny sum', 16, NULL, 12, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (3311, 33, NULL, 'hide_browse_desc', 'Ukryj opis', 4, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (3312, 33, NULL, 'row_columns', 'Kolumny wierszy', 16, NULL, 12, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (3313, 33, NULL, 'sum_row_columns', 'Sumy wierszy', 16, NULL, 12, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (3314, 33, NULL, 'tree_columns', 'Kolumny drzewa', 16, NULL, 12, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (3315, 33, NULL, 'sql_where', 'Warunek', 35, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (3316, 33, NULL, 'sql_from', 'Źródło', 35, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (3317, 33, NULL, 'dynamic_sql', 'Zapytanie dynamiczne', 35, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (3318, 33, NULL, 'not_show_detail_data', 'Bez danych szczegółowych', 4, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);

-- 34 sys_filter_cond: Warunki filtrów
INSERT INTO sys_field (id, id_sys_option, "id_sys_table_domain-parent", fieldname, title, "id_sys_const_item-domain", "id_sys_option-rel", "id_sys_table_domain-fk", id_sys_const_list, ident, required, calculated, field_relation_to_show, param_domain, "id_sys_option-pos") VALUES
  (3401, 34, NULL, 'name', 'Nazwa', 1, NULL, NULL, NULL, 1, NULL, NULL, NULL, NULL, NULL),
  (3402, 34, NULL, 'id_sys_option', 'Opcja', 3, 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (3403, 34, NULL, 'conditions', 'Warunki', 16, NULL, 18, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (3404, 34, NULL, 'include_child_nodes', 'Z gałęziami podrzędnymi', 4, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (3405, 34, NULL, 'report_settings', 'Ustawienia raportu', 4, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (3406, 34, NULL, 'save_set_possible', 'Zapis ustawień', 4, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (3407, 34, NULL, 'pivot_settings', 'Tabela przestawna', 4, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (3408, 34, NULL, 'pivot_date_column_name', 'Kolumna daty', 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (3409, 34, NULL, 'pivot_value_column_name', 'Kolumna wartości', 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);

-- 36 sys_basic_package: Pakiety
INSERT INTO sys_field (id, id_sys_option, "id_sys_table_domain-parent", fieldname, title, "id_sys_const_item-domain", "id_sys_option-rel", "id_sys_table_domain-fk", id_sys_const_list, ident, required, calculated, field_relation_to_show, param_domain, "id_sys_option-pos") VALUES
  (3601, 36, NULL, 'name', 'Nazwa', 1, NULL, NULL, NULL, 1, NULL, NULL, NULL, NULL, NULL),
  (3602, 36, NULL, 'code', 'Kod', 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);

-- 37 sys_package_item: Zawartość pakietów
INSERT INTO sys_field (id, id_sys_option, "id_sys_table_domain-parent", fieldname, title, "id_sys_const_item-domain", "id_sys_option-rel", "id_sys_table_domain-fk", id_sys_const_list, ident, required, calculated, field_relation_to_show, param_domain, "id_sys_option-pos") VALUES
  (3701, 37, NULL, 'name', 'Nazwa', 1, NULL, NULL, NULL, 1, NULL, NULL, NULL, NULL, NULL),
  (3702, 37, NULL, 'id_sys_basic_package', 'Pakiet', 3, 36, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);

-- 38 sys_package_version: Wersje pakietów
INSERT INTO sys_field (id, id_sys_option, "id_sys_table_domain-parent", fieldname, title, "id_sys_const_item-domain", "id_sys_option-rel", "id_sys_table_domain-fk", id_sys_const_list, ident, required, calculated, field_relation_to_show, param_domain, "id_sys_option-pos") VALUES
  (3801, 38, NULL, 'name', 'Nazwa', 1, NULL, NULL, NULL, 1, NULL, NULL, NULL, NULL, NULL),
  (3802, 38, NULL, 'id_sys_basic_package', 'Pakiet', 3, 36, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);

-- 39 sys_row_package: Przypisanie pozycji do pakietów
INSERT INTO sys_field (id, id_sys_option, "id_sys_table_domain-parent", fieldname, title, "id_sys_const_item-domain", "id_sys_option-rel", "id_sys_table_domain-fk", id_sys_const_list, ident, required, calculated, field_relation_to_show, param_domain, "id_sys_option-pos") VALUES
  (3901, 39, NULL, 'id_sys_option', 'Opcja', 3, 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (3902, 39, NULL, 'id_row', 'Pozycja', 8, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (3903, 39, NULL, 'id_sys_basic_package', 'Pakiet', 3, 36, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);

-- 40 sys_pack_menu: Zestawy menu
INSERT INTO sys_field (id, id_sys_option, "id_sys_table_domain-parent", fieldname, title, "id_sys_const_item-domain", "id_sys_option-rel", "id_sys_table_domain-fk", id_sys_const_list, ident, required, calculated, field_relation_to_show, param_domain, "id_sys_option-pos") VALUES
  (4001, 40, NULL, 'name', 'Nazwa', 1, NULL, NULL, NULL, 1, 1, NULL, NULL, NULL, NULL),
  (4002, 40, NULL, 'code', 'Kod', 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (4003, 40, NULL, 'menus', 'Menu', 190, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (4004, 40, NULL, 'custom_menus', 'Menu własne', 190, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (4005, 40, NULL, 'description', 'Opis', 72, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (4006, 40, NULL, 'desktop', 'Pulpit', 190, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);

-- 42 sys_profile: Profile
INSERT INTO sys_field (id, id_sys_option, "id_sys_table_domain-parent", fieldname, title, "id_sys_const_item-domain", "id_sys_option-rel", "id_sys_table_domain-fk", id_sys_const_list, ident, required, calculated, field_relation_to_show, param_domain, "id_sys_option-pos") VALUES
  (4201, 42, NULL, 'name', 'Nazwa', 1, NULL, NULL, NULL, 1, NULL, NULL, NULL, NULL, NULL),
  (4202, 42, NULL, 'value', 'Wartość', 190, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);

-- 43 sys_file_export: Eksporty plików
INSERT INTO sys_field (id, id_sys_option, "id_sys_table_domain-parent", fieldname, title, "id_sys_const_item-domain", "id_sys_option-rel", "id_sys_table_domain-fk", id_sys_const_list, ident, required, calculated, field_relation_to_show, param_domain, "id_sys_option-pos") VALUES
  (4301, 43, NULL, 'name', 'Nazwa', 1, NULL, NULL, NULL, 1, NULL, NULL, NULL, NULL, NULL),
  (4302, 43, NULL, 'id_sys_const_list-print_type', 'Rodzaj', 9, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (4303, 43, NULL, 'file_name', 'Nazwa pliku', 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (4304, 43, NULL, 'file_path', 'Folder', 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (4305, 43, NULL, 'dont_ask_for_path', 'Bez pytania o folder', 4, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (4306, 43, NULL, 'component_list', 'Komponenty', 16, NULL, 8, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (4307, 43, NULL, 'id_sys_const_list-export_file_type', 'Format', 9, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (4308, 43, NULL, 'ask_only_for_dir', 'Pytaj tylko o folder', 4, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (4309, 43, NULL, 'dont_prefix_company_tech_name', 'Bez prefiksu firmy', 4, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);

-- 45 sys_file_import: Importy plików
INSERT INTO sys_field (id, id_sys_option, "id_sys_table_domain-parent", fieldname, title, "id_sys_const_item-domain", "id_sys_option-rel", "id_sys_table_domain-fk", id_sys_const_list, ident, required, calculated, field_relation_to_show, param_domain, "id_sys_option-pos") VALUES
  (4501, 45, NULL, 'name', 'Nazwa', 1, NULL, NULL, NULL, 1, NULL, NULL, NULL, NULL, NULL),
  (4502, 45, NULL, 'id_sys_const_list-import_file_format', 'Format', 9, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (4503, 45, NULL, 'components', 'Komponenty', 16, NULL, 3, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (4504, 45, NULL, 'file_name', 'Nazwa pliku', 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (4505, 45, NULL, 'file_path', 'Folder', 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (4506, 45, NULL, 'dont_ask_for_path', 'Bez pytania o folder', 4, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);

-- 49 sys_mail_proxy: Pośrednik poczty
INSERT INTO sys_field (id, id_sys_option, "id_sys_table_domain-parent", fieldname, title, "id_sys_const_item-domain", "id_sys_option-rel", "id_sys_table_domain-fk", id_sys_const_list, ident, required, calculated, field_relation_to_show, param_domain, "id_sys_option-pos") VALUES
  (4901, 49, NULL, 'name', 'Nazwa', 1, NULL, NULL, NULL, 1, NULL, NULL, NULL, NULL, NULL),
  (4902, 49, NULL, 'value', 'Wartość', 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);

-- 54 sys_file: Pliki
INSERT INTO sys_field (id, id_sys_option, "id_sys_table_domain-parent", fieldname, title, "id_sys_const_item-domain", "id_sys_option-rel", "id_sys_table_domain-fk", id_sys_const_list, ident, required, calculated, field_relation_to_show, param_domain, "id_sys_option-pos") VALUES
  (5401, 54, NULL, 'name', 'Nazwa', 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (5402, 54, NULL, 'filename', 'Nazwa pliku', 1, NULL, NULL, NULL, 1, NULL, NULL, NULL, NULL, NULL),
  (5403, 54, NULL, 'id_sys_file_resource_type', 'Rodzaj zasobu', 8, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (5404, 54, NULL, 'description', 'Opis', 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (5405, 54, NULL, 'relative_path', 'Ścieżka', 1, NULL, NULL, NULL, NULL, NULL, 1, NULL, NULL, NULL),
  (5406, 54, NULL, 'file_checksum', 'Suma kontrolna', 1, NULL, NULL, NULL, NULL, NULL, 1, NULL, NULL, NULL),
  (5407, 54, NULL, 'file_size', 'Rozmiar', 8, NULL, NULL, NULL, NULL, NULL, 1, NULL, NULL, NULL);

-- 55 sys_translation: Tłumaczenia
INSERT INTO sys_field (id, id_sys_option, "id_sys_table_domain-parent", fieldname, title, "id_sys_const_item-domain", "id_sys_option-rel", "id_sys_table_domain-fk", id_sys_const_list, ident, required, calculated, field_relation_to_show, param_domain, "id_sys_option-pos") VALUES
  (5501, 55, NULL, 'id_sys_option', 'Opcja', 3, 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (5502, 55, NULL, 'id_row', 'Pozycja', 8, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (5503, 55, NULL, 'id_languages', 'Język', 8, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (5504, 55, NULL, 'translate', 'Tłumaczenia pól', 190, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);

-- 69 sys_option_detail: Szczegóły opcji
INSERT INTO sys_field (id, id_sys_option, "id_sys_table_domain-parent", fieldname, title, "id_sys_const_item-domain", "id_sys_option-rel", "id_sys_table_domain-fk", id_sys_const_list, ident, required, calculated, field_relation_to_show, param_domain, "id_sys_option-pos") VALUES
  (6901, 69, NULL, 'id_sys_option', 'Opcja', 3, 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (6902, 69, NULL, 'name', 'Nazwa', 1, NULL, NULL, NULL, 1, NULL, NULL, NULL, NULL, NULL),
  (6903, 69, NULL, 'value', 'Wartość', 190, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);

-- 74 sys_filter_cond_settings: Zapisane ustawienia
INSERT INTO sys_field (id, id_sys_option, "id_sys_table_domain-parent", fieldname, title, "id_sys_const_item-domain", "id_sys_option-rel", "id_sys_table_domain-fk", id_sys_const_list, ident, required, calculated, field_relation_to_show, param_domain, "id_sys_option-pos") VALUES
  (7401, 74, NULL, 'id_sys_filtrer_cond', 'Warunki filtru', 3, 34, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (7402, 74, NULL, 'id_sys_view', 'Widok', 3, 33, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (7403, 74, NULL, 'id_sys_report', 'Raport', 3, 25, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (7404, 74, NULL, 'name', 'Nazwa', 1, NULL, NULL, NULL, 1, NULL, NULL, NULL, NULL, NULL),
  (7405, 74, NULL, 'description', 'Opis', 72, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (7406, 74, NULL, 'one_user_only', 'Tylko dla mnie', 4, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (7407, 74, NULL, 'id_sys_user', 'Użytkownik', 3, 8, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (7408, 74, NULL, 'default_settings', 'Domyślne', 4, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (7409, 74, NULL, 'value', 'Wartość', 190, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);

-- complex domain 2 tabsheet: Zakładki
INSERT INTO sys_field (id, id_sys_option, "id_sys_table_domain-parent", fieldname, title, "id_sys_const_item-domain", "id_sys_option-rel", "id_sys_table_domain-fk", id_sys_const_list, ident, required, calculated, field_relation_to_show, param_domain, "id_sys_option-pos") VALUES
  (50201, NULL, 2, 'name', 'Nazwa', 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (50202, NULL, 2, 'title', 'Tytuł', 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (50203, NULL, 2, 'layout_columns', 'Kolumny', 16, NULL, 4, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (50204, NULL, 2, 'components', 'Komponenty', 16, NULL, 3, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (50205, NULL, 2, 'optional', 'Opcjonalna', 4, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (50206, NULL, 2, 'min_width', 'Minimalna szerokość', 8, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (50207, NULL, 2, 'min_height', 'Minimalna wysokość', 8, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (50208, NULL, 2, 'visible', 'Widoczność', 16, NULL, 21, NULL, NULL, NULL, NULL, NULL, NULL, NULL);

-- complex domain 3 component: Komponenty
INSERT INTO sys_field (id, id_sys_option, "id_sys_table_domain-parent", fieldname, title, "id_sys_const_item-domain", "id_sys_option-rel", "id_sys_table_domain-fk", id_sys_const_list, ident, required, calculated, field_relation_to_show, param_domain, "id_sys_option-pos") VALUES
  (50301, NULL, 3, 'name', 'Nazwa', 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (50302, NULL, 3, 'title', 'Tytuł', 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (50303, NULL, 3, 'id_sys_const_list-window_component', 'Rodzaj', 9, NULL, NULL, 4, NULL, NULL, NULL, NULL, NULL, NULL),
  (50304, NULL, 3, 'id_sys_field', 'Pole', 3, 2, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (50305, NULL, 3, 'id_sys_option', 'Opcja', 3, 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (50306, NULL, 3, 'x', 'Kolumna', 8, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (50307, NULL, 3, 'y', 'Wiersz', 8, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (50308, NULL, 3, 'width_x', 'Szerokość', 8, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (50309, NULL, 3, 'height_y', 'Wysokość', 8, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (50310, NULL, 3, 'stretch', 'Rozciąganie', 8, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (50311, NULL, 3, 'stable_height', 'Stała wysokość', 8, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (50312, NULL, 3, 'layout_columns', 'Kolumny', 16, NULL, 4, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (50313, NULL, 3, 'components', 'Komponenty', 16, NULL, 3, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (50314, NULL, 3, 'tabsheets', 'Zakładki', 16, NULL, 2, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (50315, NULL, 3, 'relations', 'Relacje', 16, NULL, 5, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (50316, NULL, 3, 'actions', 'Czynności', 16, NULL, 10, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (50317, NULL, 3, 'main_resource', 'Zasoby', 16, NULL, 3, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (50318, NULL, 3, 'columns', 'Kolumny siatki', 16, NULL, 12, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (50319, NULL, 3, 'combo_columns', 'Kolumny listy', 16, NULL, 12, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (50320, NULL, 3, 'params', 'Parametry', 16, NULL, 17, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (50321, NULL, 3, 'no_edit_belt', 'Bez paska edycji', 4, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (50322, NULL, 3, 'id_sys_edit_form', 'Formularz', 3, 11, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (50323, NULL, 3, 'id_sys_view', 'Widok', 3, 33, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (50324, NULL, 3, 'id_sys_action', 'Czynność', 3, 5, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (50325, NULL, 3, 'id_sys_const_list-row_count', 'Liczba wierszy', 9, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (50326, NULL, 3, 'id_resource_definition', 'Definicja zasobu', 8, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (50327, NULL, 3, 'id_sys_view-group', 'Widok grupowania', 3, 33, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (50328, NULL, 3, 'rel_name', 'Nazwa relacji', 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (50329, NULL, 3, 'optional', 'Opcjonalny', 4, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (50330, NULL, 3, 'no_edit_actions', 'Bez poprawiania', 4, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (50331, NULL, 3, 'no_insert_actions', 'Bez dodawania', 4, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (50332, NULL, 3, 'no_delete_actions', 'Bez usuwania', 4, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (50333, NULL, 3, 'default', 'Wartość domyślna', 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (50334, NULL, 3, 'readonly', 'Tylko do odczytu', 4, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (50335, NULL, 3, 'required', 'Wymagany', 4, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (50336, NULL, 3, 'hide_title', 'Bez tytułu', 4, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (50337, NULL, 3, 'id_sys_const_list-area_decorator', 'Dekoracja', 9, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (50338, NULL, 3, 'value', 'Wartość', 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (50339, NULL, 3, 'help', 'Pomoc', 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (50340, NULL, 3, 'id_sys_script', 'Skrypt', 3, 14, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (50341, NULL, 3, 'visible', 'Widoczność', 16, NULL, 21, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (50342, NULL, 3, 'field_path', 'Ścieżka pola', 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (50343, NULL, 3, 'date_filtr_not_required', 'Filtr dat niewymagany', 4, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (50344, NULL, 3, 'no_margins', 'Bez marginesów', 4, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);

-- complex domain 4 layout_column: Kolumny układu
INSERT INTO sys_field (id, id_sys_option, "id_sys_table_domain-parent", fieldname, title, "id_sys_const_item-domain", "id_sys_option-rel", "id_sys_table_domain-fk", id_sys_const_list, ident, required, calculated, field_relation_to_show, param_domain, "id_sys_option-pos") VALUES
  (50401, NULL, 4, 'stretch', 'Rozciąganie', 8, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (50402, NULL, 4, 'stable_width', 'Stała szerokość', 8, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (50403, NULL, 4, 'visible', 'Widoczność', 16, NULL, 21, NULL, NULL, NULL, NULL, NULL, NULL, NULL);

-- complex domain 5 relation: Relacje
INSERT INTO sys_field (id, id_sys_option, "id_sys_table_domain-parent", fieldname, title, "id_sys_const_item-domain", "id_sys_option-rel", "id_sys_table_domain-fk", id_sys_const_list, ident, required, calculated, field_relation_to_show, param_domain, "id_sys_option-pos") VALUES
  (50501, NULL, 5, 'name', 'Nazwa', 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (50502, NULL, 5, 'id_sys_const_list-window_component', 'Rodzaj', 9, NULL, NULL, 4, NULL, NULL, NULL, NULL, NULL, NULL),
  (50503, NULL, 5, 'id_sys_option', 'Opcja', 3, 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (50504, NULL, 5, 'id_sys_field-master', 'Pole nadrzędne', 3, 2, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (50505, NULL, 5, 'id_sys_field-detail', 'Pole podrzędne', 3, 2, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (50506, NULL, 5, 'refresh_data', 'Odświeżanie', 4, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (50507, NULL, 5, 'id_sys_const_list-periods', 'Okres', 9, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (50508, NULL, 5, 'id_sys_const_list-component_relation_type', 'Rodzaj relacji', 9, NULL, NULL, 12, NULL, NULL, NULL, NULL, NULL, NULL),
  (50509, NULL, 5, 'field_master', 'Pole wzorca', 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (50510, NULL, 5, 'dont_write', 'Bez zapisu', 4, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);

-- complex domain 7 edit_form_control: Pola formularza
INSERT INTO sys_field (id, id_sys_option, "id_sys_table_domain-parent", fieldname, title, "id_sys_const_item-domain", "id_sys_option-rel", "id_sys_table_domain-fk", id_sys_const_list, ident, required, calculated, field_relation_to_show, param_domain, "id_sys_option-pos") VALUES
  (50701, NULL, 7, 'title', 'Tytuł', 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (50702, NULL, 7, 'required', 'Wymagane', 4, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (50703, NULL, 7, 'default', 'Wartość domyślna', 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (50704, NULL, 7, 'position', 'Pozycja', 8, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (50705, NULL, 7, 'id_sys_field', 'Pole', 3, 2, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (50706, NULL, 7, 'id_sys_const_fk-edit_field_action', 'Działanie', 8, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (50707, NULL, 7, 'comp_name', 'Komponent', 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (50708, NULL, 7, 'id_sys_const_list-window_component', 'Rodzaj', 9, NULL, NULL, 4, NULL, NULL, NULL, NULL, NULL, NULL),
  (50709, NULL, 7, 'id_sys_action', 'Czynność', 3, 5, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);

-- complex domain 8 report_component: Komponenty raportu
INSERT INTO sys_field (id, id_sys_option, "id_sys_table_domain-parent", fieldname, title, "id_sys_const_item-domain", "id_sys_option-rel", "id_sys_table_domain-fk", id_sys_const_list, ident, required, calculated, field_relation_to_show, param_domain, "id_sys_option-pos") VALUES
  (50801, NULL, 8, 'name', 'Nazwa', 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (50802, NULL, 8, 'title', 'Tytuł', 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (50803, NULL, 8, 'text_value', 'Tekst', 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (50804, NULL, 8, 'id_sys_const_list-print_component_type', 'Rodzaj', 9, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (50805, NULL, 8, 'components', 'Komponenty', 16, NULL, 8, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (50806, NULL, 8, 'grid_columns', 'Kolumny siatki', 16, NULL, 9, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (50807, NULL, 8, 'table_columns', 'Kolumny tabeli', 16, NULL, 13, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (50808, NULL, 8, 'id_sys_option', 'Opcja', 3, 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (50809, NULL, 8, 'id_sys_field', 'Pole', 3, 2, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (50810, NULL, 8, 'x', 'Kolumna', 8, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (50811, NULL, 8, 'y', 'Wiersz', 8, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (50812, NULL, 8, 'font_name', 'Czcionka', 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (50813, NULL, 8, 'font_size', 'Rozmiar czcionki', 8, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (50814, NULL, 8, 'bold', 'Pogrubienie', 4, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (50815, NULL, 8, 'italic', 'Kursywa', 4, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);

-- complex domain 9 print_grid_column: Kolumny wydruku
INSERT INTO sys_field (id, id_sys_option, "id_sys_table_domain-parent", fieldname, title, "id_sys_const_item-domain", "id_sys_option-rel", "id_sys_table_domain-fk", id_sys_const_list, ident, required, calculated, field_relation_to_show, param_domain, "id_sys_option-pos") VALUES
  (50901, NULL, 9, 'id_sys_const_list-column_type', 'Rodzaj szerokości', 9, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (50902, NULL, 9, 'percent', 'Procent', 12, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (50903, NULL, 9, 'width', 'Szerokość', 12, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (50904, NULL, 9, 'id_sys_const_list-horizontal_align', 'Wyrównanie', 9, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);

-- complex domain 10 browse_action: Czynności przeglądu
INSERT INTO sys_field (id, id_sys_option, "id_sys_table_domain-parent", fieldname, title, "id_sys_const_item-domain", "id_sys_option-rel", "id_sys_table_domain-fk", id_sys_const_list, ident, required, calculated, field_relation_to_show, param_domain, "id_sys_option-pos") VALUES
  (51001, NULL, 10, 'id_sys_action', 'Czynność', 3, 5, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (51002, NULL, 10, 'id_sys_const_list-button_type', 'Przycisk', 9, NULL, NULL, 11, NULL, NULL, NULL, NULL, NULL, NULL),
  (51003, NULL, 10, 'id_sys_const_list-element_action', 'Czynność domyślna', 9, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (51004, NULL, 10, 'order_no', 'Kolejność', 8, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);

-- complex domain 12 grid_column: Kolumny siatki
INSERT INTO sys_field (id, id_sys_option, "id_sys_table_domain-parent", fieldname, title, "id_sys_const_item-domain", "id_sys_option-rel", "id_sys_table_domain-fk", id_sys_const_list, ident, required, calculated, field_relation_to_show, param_domain, "id_sys_option-pos") VALUES
  (51201, NULL, 12, 'name', 'Nazwa', 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (51202, NULL, 12, 'field', 'Pole', 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (51203, NULL, 12, 'caption', 'Nagłówek', 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (51204, NULL, 12, 'description', 'Opis', 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (51205, NULL, 12, 'id_sys_field', 'Pole słownika', 3, 2, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (51206, NULL, 12, 'dont_search', 'Bez wyszukiwania', 4, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (51207, NULL, 12, 'prefix', 'Prefiks', 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (51208, NULL, 12, 'id_sys_script', 'Skrypt', 3, 14, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (51209, NULL, 12, 'sort_direction_desc', 'Sortowanie malejące', 4, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (51210, NULL, 12, 'look_control', 'Kontrola wyglądu', 4, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (51211, NULL, 12, 'group_to_table', 'Grupowanie do tabeli', 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);

-- complex domain 13 print_table_column: Kolumny tabeli wydruku
INSERT INTO sys_field (id, id_sys_option, "id_sys_table_domain-parent", fieldname, title, "id_sys_const_item-domain", "id_sys_option-rel", "id_sys_table_domain-fk", id_sys_const_list, ident, required, calculated, field_relation_to_show, param_domain, "id_sys_option-pos") VALUES
  (51301, NULL, 13, 'field', 'Pole', 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (51302, NULL, 13, 'caption', 'Nagłówek', 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (51303, NULL, 13, 'width', 'Szerokość', 12, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (51304, NULL, 13, 'min_width', 'Minimalna szerokość', 12, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (51305, NULL, 13, 'max_width', 'Maksymalna szerokość', 12, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);

-- complex domain 16 option_row: Pozycje opcji
INSERT INTO sys_field (id, id_sys_option, "id_sys_table_domain-parent", fieldname, title, "id_sys_const_item-domain", "id_sys_option-rel", "id_sys_table_domain-fk", id_sys_const_list, ident, required, calculated, field_relation_to_show, param_domain, "id_sys_option-pos") VALUES
  (51601, NULL, 16, 'id_sys_option', 'Opcja', 3, 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (51602, NULL, 16, 'id_row', 'Pozycja', 8, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);

-- complex domain 17 param: Parametry
INSERT INTO sys_field (id, id_sys_option, "id_sys_table_domain-parent", fieldname, title, "id_sys_const_item-domain", "id_sys_option-rel", "id_sys_table_domain-fk", id_sys_const_list, ident, required, calculated, field_relation_to_show, param_domain, "id_sys_option-pos") VALUES
  (51701, NULL, 17, 'name', 'Nazwa', 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (51702, NULL, 17, 'value', 'Wartość', 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (51703, NULL, 17, 'caption', 'Napis', 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (51704, NULL, 17, 'id_sys_const_item-domain', 'Domena', 9, NULL, NULL, 1, NULL, NULL, NULL, NULL, NULL, NULL);

-- complex domain 18 condition: Warunki
INSERT INTO sys_field (id, id_sys_option, "id_sys_table_domain-parent", fieldname, title, "id_sys_const_item-domain", "id_sys_option-rel", "id_sys_table_domain-fk", id_sys_const_list, ident, required, calculated, field_relation_to_show, param_domain, "id_sys_option-pos") VALUES
  (51801, NULL, 18, 'id_sys_field', 'Pole', 3, 2, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (51802, NULL, 18, 'id_sys_const_list-conditions_type', 'Rodzaj warunku', 9, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (51803, NULL, 18, 'id_sys_const_list-field_conditions_type', 'Porównanie', 9, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (51804, NULL, 18, 'value', 'Wartość', 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (51805, NULL, 18, 'sqlname', 'Nazwa SQL', 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (51806, NULL, 18, 'sqlname-second', 'Druga nazwa SQL', 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (51807, NULL, 18, 'ask_on_window', 'Pytaj w oknie', 4, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (51808, NULL, 18, 'refresh_data', 'Odświeżanie', 4, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (51809, NULL, 18, 'changeable', 'Zmienny', 4, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (51810, NULL, 18, 'required', 'Wymagany', 4, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (51811, NULL, 18, 'id_sys_const_list-domain', 'Domena', 9, NULL, NULL, 1, NULL, NULL, NULL, NULL, NULL, NULL),
  (51812, NULL, 18, 'id_sys_table_domain', 'Domena złożona', 3, 7, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (51813, NULL, 18, 'id_sys_action', 'Czynność', 3, 5, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (51814, NULL, 18, 'id_sys_const_list', 'Lista stałych', 3, 9, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (51815, NULL, 18, 'param_name', 'Nazwa parametru', 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (51816, NULL, 18, 'param_caption', 'Napis parametru', 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (51817, NULL, 18, 'invisible', 'Niewidoczny', 4, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (51818, NULL, 18, 'short_caption', 'Krótki napis', 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);

-- complex domain 19 date_time_range: Zakresy dat
INSERT INTO sys_field (id, id_sys_option, "id_sys_table_domain-parent", fieldname, title, "id_sys_const_item-domain", "id_sys_option-rel", "id_sys_table_domain-fk", id_sys_const_list, ident, required, calculated, field_relation_to_show, param_domain, "id_sys_option-pos") VALUES
  (51901, NULL, 19, 'id_sys_const_fk-date_period_type', 'Okres', 9, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (51902, NULL, 19, 'id_sys_const_fk-date_time_grain_type', 'Jednostka', 9, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (51903, NULL, 19, 'first_date', 'Data od', 10, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (51904, NULL, 19, 'second_date', 'Data do', 10, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (51905, NULL, 19, 'duration', 'Długość', 8, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (51906, NULL, 19, 'id_sys_const_list-date_work_mode', 'Tryb', 9, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);

-- complex domain 20 param_domain: Domeny parametrów
INSERT INTO sys_field (id, id_sys_option, "id_sys_table_domain-parent", fieldname, title, "id_sys_const_item-domain", "id_sys_option-rel", "id_sys_table_domain-fk", id_sys_const_list, ident, required, calculated, field_relation_to_show, param_domain, "id_sys_option-pos") VALUES
  (52001, NULL, 20, 'caption', 'Napis', 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (52002, NULL, 20, 'id_sys_const_list-domain', 'Domena', 9, NULL, NULL, 1, NULL, NULL, NULL, NULL, NULL, NULL),
  (52003, NULL, 20, 'id_sys_table_domain', 'Domena złożona', 3, 7, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (52004, NULL, 20, 'required', 'Wymagany', 4, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (52005, NULL, 20, 'default', 'Wartość domyślna', 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (52006, NULL, 20, 'description', 'Opis', 72, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (52007, NULL, 20, 'id_sys_action', 'Czynność', 3, 5, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (52008, NULL, 20, 'id_sys_const_list', 'Lista stałych', 3, 9, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (52009, NULL, 20, 'id_sys_const_list-row_count', 'Liczba wierszy', 9, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);

-- complex domain 21 logical_condition: Warunki logiczne
INSERT INTO sys_field (id, id_sys_option, "id_sys_table_domain-parent", fieldname, title, "id_sys_const_item-domain", "id_sys_option-rel", "id_sys_table_domain-fk", id_sys_const_list, ident, required, calculated, field_relation_to_show, param_domain, "id_sys_option-pos") VALUES
  (52101, NULL, 21, 'id_sys_const_list-logical_condition', 'Zaprzeczenie', 9, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (52102, NULL, 21, 'id_sys_script', 'Skrypt', 3, 14, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);

-- complex domain 28 desktop_item: Elementy pulpitu
INSERT INTO sys_field (id, id_sys_option, "id_sys_table_domain-parent", fieldname, title, "id_sys_const_item-domain", "id_sys_option-rel", "id_sys_table_domain-fk", id_sys_const_list, ident, required, calculated, field_relation_to_show, param_domain, "id_sys_option-pos") VALUES
  (52801, NULL, 28, 'id_sys_action', 'Czynność', 3, 5, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (52802, NULL, 28, 'row', 'Wiersz', 8, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (52803, NULL, 28, 'col', 'Kolumna', 8, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (52804, NULL, 28, 'id_icon', 'Ikona', 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (52805, NULL, 28, 'title', 'Tytuł', 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (52806, NULL, 28, 'description', 'Opis', 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);

-- complex domain 29 desktop: Pulpity
INSERT INTO sys_field (id, id_sys_option, "id_sys_table_domain-parent", fieldname, title, "id_sys_const_item-domain", "id_sys_option-rel", "id_sys_table_domain-fk", id_sys_const_list, ident, required, calculated, field_relation_to_show, param_domain, "id_sys_option-pos") VALUES
  (52901, NULL, 29, 'items', 'Elementy', 16, NULL, 28, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (52902, NULL, 29, 'col_count', 'Liczba kolumn', 8, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (52903, NULL, 29, 'row_count', 'Liczba wierszy', 8, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);

-- complex domain 101 task_resource: Zasoby zadania
INSERT INTO sys_field (id, id_sys_option, "id_sys_table_domain-parent", fieldname, title, "id_sys_const_item-domain", "id_sys_option-rel", "id_sys_table_domain-fk", id_sys_const_list, ident, required, calculated, field_relation_to_show, param_domain, "id_sys_option-pos") VALUES
  (60101, NULL, 101, 'resource', 'Zasób', 3, 1006, NULL, NULL, NULL, NULL, NULL, 'name', NULL, NULL),
  (60102, NULL, 101, 'id_resource_definition', 'Definicja zasobu', 8, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);

-- complex domain 102 user_group_entry: Grupy użytkownika
INSERT INTO sys_field (id, id_sys_option, "id_sys_table_domain-parent", fieldname, title, "id_sys_const_item-domain", "id_sys_option-rel", "id_sys_table_domain-fk", id_sys_const_list, ident, required, calculated, field_relation_to_show, param_domain, "id_sys_option-pos") VALUES
  (60201, NULL, 102, 'id_sys_user_group', 'Grupa', 3, 20, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);

-- @sync
