-- Rows of the system tables that the viewer reads after login: users and their groups, system
-- parameters, the live status, captions, and the server's answers to built-in commands.

-- Passwords and file contents live in hidden columns: they are not fields, so no select sends them.
ALTER TABLE sys_user ADD COLUMN "_password" TEXT;
ALTER TABLE sys_file ADD COLUMN "_content" BLOB;

-- Groups 1 and 2 are administrators to the viewer; 3 and 5 have built-in meanings too.
INSERT INTO sys_user_group (id, name, description) VALUES
  (1, 'Administratorzy systemu', 'Pełny dostęp do wszystkich danych i ustawień.'),
  (2, 'Administratorzy firmy', 'Administracja danymi firmy.'),
  (3, 'Kierownicy', NULL),
  (5, 'Serwis', NULL),
  ((2000 << 32) + 1, 'Pracownicy', 'Zwykli użytkownicy programu.');

-- Demo logins (demo data): admin / admin, demo / plumvixa, jkowalski / jkowalski;
-- anowak / anowak is inactive and cannot sign in.
INSERT INTO sys_user (id, login, name, email, id_sys_user_group, inactive, "id_sys_const_list-languages", "_password") VALUES
  ((2000 << 32) + 1, 'admin', 'Administrator systemu', 'admin@demo.velmora.invalid', 1, NULL, 390, 'admin'),
  ((2000 << 32) + 2, 'demo', 'Użytkownik demonstracyjny', 'demo@demo.velmora.invalid', (2000 << 32) + 1, NULL, 390, 'plumvixa'),
  ((2000 << 32) + 3, 'jkowalski', 'Jan Kowalski', 'jan.kowalski@demo.velmora.invalid', 2, NULL, 390, 'jkowalski'),
  ((2000 << 32) + 4, 'anowak', 'Anna Nowak', 'anna.nowak@demo.velmora.invalid', (2000 << 32) + 1, 1, 390, 'anowak');

-- System parameters: "value" is a parameter whose type the first row of "param_domain" gives.
-- Row 12 is the last synchronisation time, row 17 the address of forwarded documents.
INSERT INTO sys_param (id, name, description, "id_sys_const_list-param_access", param_domain, value) VALUES
  (1, 'program_name', 'Nazwa programu w tytule okna głównego', 141,
   '[{"caption": "Nazwa programu", "id_sys_const_list-domain": 1}]', '"Velmora Demo"'),
  (2, 'company_common_name', 'Nazwa firmy pokazywana użytkownikom', 141,
   '[{"caption": "Nazwa firmy", "id_sys_const_list-domain": 1}]', '"Velmora Demo Sp. z o.o."'),
  (3, 'license_owner', 'Właściciel licencji', 141,
   '[{"caption": "Właściciel licencji", "id_sys_const_list-domain": 1}]', '"Velmora Demo Sp. z o.o."'),
  (12, 'sync_time', 'Czas ostatniej synchronizacji', 141,
   '[{"caption": "Czas synchronizacji", "id_sys_const_list-domain": 11}]', json_quote(strftime('%Y-%m-%d %H:%M:%S', 'now', 'localtime'))),
  (17, 'forwarddoc_url', 'Adres przekazywanych dokumentów', 140,
   '[{"caption": "Adres", "id_sys_const_list-domain": 1}]', NULL);

-- The live status: rows 9, 3 and 10 become "is_local_connection", "connected_id" and
-- "program_version" after login.
INSERT INTO live_sys_system_status (id, parameter, value) VALUES
  (3, 'connected_id', 'velmora-demo-server'),
  (9, 'is_local_connection', '1'),
  (10, 'program_version', '2018-10-15');

-- Named captions ("$text" in text variables).
INSERT INTO sys_caption (id, name, caption) VALUES
  (1, 'close', 'Zamknij'),
  (2, 'profile', 'Zestawy menu'),
  (3, 'tab_left', 'Pozostałe'),
  (4, 'bt_cancel', 'Anuluj'),
  (5, 'bt_save', 'Zapisz'),
  (6, 'bt_yes', 'Tak'),
  (7, 'bt_no', 'Nie'),
  (8, 'inf_query', ' zapytanie');

-- The per-user settings are selected with "id_set_workstation_type" for the type column.
INSERT INTO srv_column_alias (id_sys_option, alias, fieldname) VALUES
  (26, 'id_set_workstation_type', 'id_sys_const_list-set_workstation_type');

-- Built-in commands of the viewer.
INSERT INTO srv_command (id, name, id_sys_option, answer, sql) VALUES
  (26, 'show_row_info', NULL, '{"success": 1, "msg": "Pozycja pochodzi z danych demonstracyjnych."}', NULL);
