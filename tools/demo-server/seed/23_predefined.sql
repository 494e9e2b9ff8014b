-- The built-in actions the demo company offers, the history of changes (option 35) the history
-- actions show, the service browse's choice (edit form 10) and a browse that hides the edit
-- action, so that Enter shows a row instead.

-- Built-in actions (type 51): the row's id names the operation. Those without an operation in
-- this company (88, 93, 62, 120, 141) get no rows; the log switches, the report manager and the
-- service request neither, as the demo server has no commands and no support mail for them (the
-- locks come with their command in 37_filters.sql).
INSERT INTO sys_action (id, name, "id_sys_const_item-action_type", id_sys_option, id_sys_browse, id_sys_command, "id_sys_const_list-command_type", order_no) VALUES
  (36, 'Usuń zaznaczone', 51, NULL, NULL, NULL, NULL, NULL),
  (58, 'Kopiuj wiersze', 51, NULL, NULL, NULL, NULL, NULL),
  (61, 'Przegląd serwisowy', 51, NULL, NULL, NULL, NULL, NULL),
  (72, 'Kopiuj jako tekst', 51, NULL, NULL, NULL, NULL, NULL),
  (77, 'Kopiuj identyfikatory', 51, NULL, NULL, NULL, NULL, NULL),
  (85, 'Historia opcji', 51, NULL, NULL, NULL, NULL, NULL),
  (86, 'Historia wiersza', 51, NULL, NULL, NULL, NULL, NULL),
  (123, 'Kopiuj komórkę', 51, NULL, NULL, NULL, NULL, NULL);

-- 35 sys_history: every change of a row, named by its option and row ("_sys_id_option",
-- "_sys_id_row", the columns of a register). A history window's select names them in its user
-- data, and the server answers only their changes.
INSERT INTO sys_option (id, name, title, "id_sys_const_item-option_type", readonly, is_register, "id_sys_const_list-cache_type") VALUES
  (35, 'sys_history', 'Historia zmian', 31, 1, 1, 378);

INSERT INTO sys_field (id, id_sys_option, "id_sys_table_domain-parent", fieldname, title, "id_sys_const_item-domain", "id_sys_option-rel", "id_sys_table_domain-fk", id_sys_const_list, ident, required, calculated, field_relation_to_show, param_domain, "id_sys_option-pos") VALUES
  (8601, 35, NULL, 'change_date', 'Data zmiany', 11, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (8602, 35, NULL, 'id_sys_user', 'Użytkownik', 3, 8, NULL, NULL, NULL, NULL, NULL, 'name', NULL, NULL),
  (8603, 35, NULL, 'operation', 'Operacja', 1, NULL, NULL, NULL, 1, NULL, NULL, NULL, NULL, NULL),
  (8604, 35, NULL, 'changes', 'Zmiany', 72, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);

-- The service browse's choice: the option, its form and browse, a condition and whether only
-- deleted rows are shown. The form's fields belong to an option of their own, which holds no rows.
INSERT INTO sys_option (id, name, title, "id_sys_const_item-option_type", "id_sys_const_list-cache_type") VALUES
  (8601, 'srv_browse_choice', 'Wybór przeglądu serwisowego', 31, 378);

INSERT INTO sys_field (id, id_sys_option, "id_sys_table_domain-parent", fieldname, title, "id_sys_const_item-domain", "id_sys_option-rel", "id_sys_table_domain-fk", id_sys_const_list, ident, required, calculated, field_relation_to_show, param_domain, "id_sys_option-pos") VALUES
  (8611, 8601, NULL, 'id_sys_option', 'Opcja', 3, 1, NULL, NULL, NULL, 1, NULL, 'title', NULL, NULL),
  (8612, 8601, NULL, 'id_edit_form', 'Formularz edycji', 3, 11, NULL, NULL, NULL, NULL, NULL, 'title', NULL, NULL),
  (8613, 8601, NULL, 'id_sys_browse', 'Przegląd', 3, 24, NULL, NULL, NULL, NULL, NULL, 'caption', NULL, NULL),
  (8614, 8601, NULL, 'sql_where', 'Warunek', 72, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (8615, 8601, NULL, 'no_delete_actions', 'Tylko usunięte', 4, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);

-- @sync

INSERT INTO sys_edit_form (id, name, title, id_sys_option, tabsheets, min_width, min_height, only_used_components) VALUES
  (10, 'srv_browse', 'Przegląd serwisowy', 8601, '[
  {"name": "wybor", "title": "Przegląd serwisowy", "layout_columns": [{"stretch": 1}, {"stretch": 1}], "components": [
    {"id_sys_const_list-window_component": 93, "id_sys_field": 8611, "width_x": 2},
    {"id_sys_const_list-window_component": 93, "id_sys_field": 8612},
    {"id_sys_const_list-window_component": 93, "id_sys_field": 8613},
    {"id_sys_const_list-window_component": 93, "id_sys_field": 8614, "width_x": 2},
    {"id_sys_const_list-window_component": 93, "id_sys_field": 8615}]}]', 520, 300, NULL);

-- A browse's component may carry actions: this one hides the edit action (element action 49).
INSERT INTO sys_browse (id, caption, id_sys_option, components, layout_columns) VALUES
  (8601, 'Kontrahenci (podgląd)', 1001, '[
  {"id_sys_const_list-window_component": 94, "id_sys_option": 1001, "name": "kontrahenci", "stretch": 1,
   "actions": [{"id_sys_action": 30, "id_sys_const_list-element_action": 49}]}]', NULL);

INSERT INTO sys_action (id, name, "id_sys_const_item-action_type", id_sys_option, id_sys_browse, id_sys_command, "id_sys_const_list-command_type", order_no) VALUES
  (8601, 'Kontrahenci (podgląd)', 22, 1001, 8601, NULL, NULL, 13);

-- The changes of the invoices and a contractor, as the server recorded them.
INSERT INTO sys_history (id, _sys_id_option, _sys_id_row, change_date, id_sys_user, operation, changes) VALUES
  (8601, 1004, (2000 << 32) + 1, datetime('now', 'localtime', '-40 days', 'start of day', '+9 hours', '+12 minutes'), (2000 << 32) + 2, 'Dodanie', 'Nowa faktura dla kontrahenta Zielarnia Pod Lipą Sp. z o.o.'),
  (8602, 1004, (2000 << 32) + 1, datetime('now', 'localtime', '-26 days', 'start of day', '+14 hours', '+5 minutes'), (2000 << 32) + 3, 'Zmiana', 'Zapłacona: nie → tak.'),
  (8603, 1004, (2000 << 32) + 2, datetime('now', 'localtime', '-12 days', 'start of day', '+10 hours', '+41 minutes'), (2000 << 32) + 2, 'Dodanie', 'Nowa faktura.'),
  (8604, 1004, (2000 << 32) + 2, datetime('now', 'localtime', '-11 days', 'start of day', '+8 hours', '+3 minutes'), (2000 << 32) + 2, 'Zmiana', 'Termin płatności przesunięty o dwa dni.'),
  (8605, 1004, (2000 << 32) + 3, datetime('now', 'localtime', '-3 days', 'start of day', '+11 hours', '+27 minutes'), (2000 << 32) + 3, 'Dodanie', 'Nowa faktura, płatna przy odbiorze.'),
  (8606, 1001, (2000 << 32) + 1, datetime('now', 'localtime', '-60 days', 'start of day', '+9 hours'), (2000 << 32) + 1, 'Dodanie', 'Nowy kontrahent.');
