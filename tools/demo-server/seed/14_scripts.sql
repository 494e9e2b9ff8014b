-- The invoice option's edit scripts and commands that ask the user: a change script of the issue
-- date that sets the payment term and makes it read-only, a validation script that refuses a
-- term before the issue date, a delete-permission script that asks first, a command with
-- parameters remembered per user and one that takes files.

-- Option scripts name the field a change script belongs to, and their order.
INSERT INTO sys_field (id, id_sys_option, "id_sys_table_domain-parent", fieldname, title, "id_sys_const_item-domain", "id_sys_option-rel", "id_sys_table_domain-fk", id_sys_const_list, ident, required, calculated, field_relation_to_show, param_domain, "id_sys_option-pos") VALUES
  (1607, 16, NULL, 'id_sys_field', 'Pole', 3, 2, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (1608, 16, NULL, 'order', 'Kolejność wykonania', 8, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);

-- Parameters of the sales summary (fields of a command belong to no option).
INSERT INTO sys_field (id, id_sys_option, "id_sys_table_domain-parent", id_sys_command, fieldname, title, "id_sys_const_item-domain", "id_sys_option-rel", "id_sys_table_domain-fk", id_sys_const_list, ident, required, calculated, field_relation_to_show, param_domain, "id_sys_option-pos") VALUES
  (140101, NULL, NULL, 1401, 'date_from', 'Od dnia', 10, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (140102, NULL, NULL, 1401, 'group_by', 'Grupuj według', 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);

-- @sync

-- A script's answer may be computed: "sql" gets the request's data as :data (JSON text) and
-- returns the answer's data object.
ALTER TABLE srv_script ADD COLUMN sql TEXT;

INSERT INTO sys_script (id, script_name, "id_sys_const_list-script_type", static, description) VALUES
  (1401, 'termin_platnosci', 32, NULL, 'Termin płatności: 14 dni od daty wystawienia, tylko do odczytu.'),
  (1402, 'sprawdz_terminy', 32, NULL, 'Termin płatności nie może poprzedzać daty wystawienia.'),
  (1403, 'usuwanie_faktury', 32, NULL, 'Pyta przed usunięciem faktury.');

INSERT INTO srv_script (id, answer, sql) VALUES
  (1401, '{"success": 1, "edit_row": {}}',
   'SELECT json_object(''success'', 1, ''edit_row'', json_object(''due_date'', json_object(
      ''value'', date(json_extract(:data, ''$._sys_row.doc_date''), ''+14 days''),
      ''readonly'', json(''true''))))
     WHERE json_extract(:data, ''$._sys_row.doc_date'') IS NOT NULL'),
  (1402, '{"success": 1, "edit_row": {}}',
   'SELECT json_object(''success'', 1, ''edit_row'', json_object(
      ''_result'', json_object(''error'', ''Termin płatności nie może poprzedzać daty wystawienia.''),
      ''due_date'', json_object(''error'', ''wcześniej niż data wystawienia'')))
     WHERE substr(json_extract(:data, ''$._sys_row.due_date''), 1, 10)
         < substr(json_extract(:data, ''$._sys_row.doc_date''), 1, 10)'),
  (1403, '{"success": 1, "edit_row": {"_result": {"value": true, "warning": "Usunięcie faktury zmieni numerację dokumentów."}}}', NULL);

INSERT INTO sys_option_script (id, id_sys_option, id_sys_script, "id_sys_const_item-option_script_type", id_sys_field, "order") VALUES
  ((2000 << 32) + 1, 1004, 1401, 260, 100402, 1),
  ((2000 << 32) + 2, 1004, 1402, 259, NULL, 1),
  ((2000 << 32) + 3, 1004, 1403, 262, NULL, 1);

-- A summary whose parameters each user's last run fills in, and an import that takes files.
INSERT INTO sys_command (id, name, "id_sys_const_item-command_type", "id_sys_const_list-refresh_type", show_succes_result, "id_sys_const_list-set_workstation_type", "id_sys_const_list-how_many_files", description) VALUES
  (1401, 'Zestawienie sprzedaży', 53, NULL, NULL, 472, NULL, 'Zestawia sprzedaż od podanego dnia.'),
  (1402, 'Wczytaj cenniki', 53, NULL, NULL, NULL, 429, 'Wczytuje pliki cenników.');

INSERT INTO srv_command (id, name, id_sys_option, answer, sql) VALUES
  (1401, 'Zestawienie sprzedaży', NULL, '{"success": 1, "msg": "Zestawienie przygotowano."}', NULL),
  (1402, 'Wczytaj cenniki', NULL, '{"success": 1, "msg": "Cennik wczytano."}', NULL);
