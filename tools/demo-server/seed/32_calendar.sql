-- The calendar of tasks ("Terminarz"): the employees under their departments, the tasks of the
-- week of 16 November 2026 on them (a group's two meetings on one day, a chained order handling
-- cut around a call, a holiday, a finished task that may not be moved), tasks of October and
-- December, task kinds through prototypes and definitions, and the charts of sales and tasks.
-- A row dropped onto the calendar moves its task to the day and the employee of the cell; a
-- finished task is refused.

-- Task definitions carry the task type (package 101: 1 ordinary, 2 absence, 9 chained), task
-- prototypes their definition, tasks their prototype.
INSERT INTO sys_option (id, name, title, "id_sys_const_item-option_type", id_sys_edit_form, id_sys_browse, is_tree, commit_needed) VALUES
  (13500, 'task_definition', 'Definicje zadań', 31, NULL, NULL, NULL, NULL),
  (13501, 'task_prototype', 'Wzorce zadań', 31, NULL, NULL, NULL, NULL);

INSERT INTO sys_field (id, id_sys_option, "id_sys_table_domain-parent", fieldname, title, "id_sys_const_item-domain", "id_sys_option-rel", "id_sys_table_domain-fk", id_sys_const_list, ident, required, calculated, field_relation_to_show, param_domain, "id_sys_option-pos") VALUES
  (13510, 13500, NULL, 'name', 'Nazwa', 1, NULL, NULL, NULL, 1, 1, NULL, NULL, NULL, NULL),
  (13511, 13500, NULL, 'id_sys_const_list-task_type', 'Rodzaj zadania', 8, NULL, NULL, NULL, NULL, 1, NULL, NULL, NULL, NULL),
  (13512, 13501, NULL, 'name', 'Nazwa', 1, NULL, NULL, NULL, 1, 1, NULL, NULL, NULL, NULL),
  (13513, 13501, NULL, 'id_task_definition', 'Definicja zadania', 3, 13500, NULL, NULL, NULL, 1, NULL, 'name', NULL, NULL),
  (13514, 1008, NULL, 'id_task_prototype', 'Wzorzec zadania', 3, 13501, NULL, NULL, NULL, NULL, NULL, 'name', NULL, NULL);

-- @sync

INSERT INTO task_definition (id, name, "id_sys_const_list-task_type") VALUES
  ((2000 << 32) + 13501, 'Zadanie jednorazowe', (101 << 32) + 1),
  ((2000 << 32) + 13502, 'Nieobecność pracownika', (101 << 32) + 2),
  ((2000 << 32) + 13503, 'Praca ciągła', (101 << 32) + 9);

INSERT INTO task_prototype (id, name, id_task_definition) VALUES
  ((2000 << 32) + 13511, 'Spotkanie', (2000 << 32) + 13501),
  ((2000 << 32) + 13512, 'Urlop', (2000 << 32) + 13502),
  ((2000 << 32) + 13513, 'Obsługa zamówień', (2000 << 32) + 13503);

-- Two employees hired this autumn, not assigned to a department yet.
INSERT INTO employee (id, name, position, email, phone, id_department) VALUES
  ((2000 << 32) + 13501, 'Tomasz Lewandowski', 'Przedstawiciel handlowy', 't.lewandowski@demo.velmora.invalid', '600 100 005', NULL),
  ((2000 << 32) + 13502, 'Ewa Kamińska', 'Specjalistka ds. płac', 'e.kaminska@demo.velmora.invalid', '600 100 006', NULL);

INSERT INTO task (id, name, date_from, date_to, id_task_group, id_contractor, done, id_task_prototype, resources) VALUES
  ((2000 << 32) + 13531, 'Spotkanie zespołu sprzedaży', '2026-11-16 08:00:00', '2026-11-16 09:00:00',
   (2000 << 32) + 2, NULL, NULL, (2000 << 32) + 13511,
   json_array(json_object('resource', (2000 << 32) + 1, 'id_resource_definition', 1))),
  ((2000 << 32) + 13532, 'Spotkanie z klientem w Radomiu', '2026-11-16 13:00:00', '2026-11-16 15:00:00',
   (2000 << 32) + 2, (2000 << 32) + 1, NULL, (2000 << 32) + 13511,
   json_array(json_object('resource', (2000 << 32) + 1, 'id_resource_definition', 1))),
  ((2000 << 32) + 13533, 'Obsługa zamówień internetowych', '2026-11-17 00:00:00', '2026-11-17 10:00:00',
   NULL, NULL, NULL, (2000 << 32) + 13513,
   json_array(json_object('resource', (2000 << 32) + 13501, 'id_resource_definition', 1))),
  ((2000 << 32) + 13534, 'Telefon do hurtowni', '2026-11-17 08:00:00', '2026-11-17 09:00:00',
   NULL, (2000 << 32) + 2, NULL, NULL,
   json_array(json_object('resource', (2000 << 32) + 13501, 'id_resource_definition', 1))),
  ((2000 << 32) + 13535, 'Urlop wypoczynkowy', '2026-11-18 00:00:00', '2026-11-20 23:59:00',
   NULL, NULL, NULL, (2000 << 32) + 13512,
   json_array(json_object('resource', (2000 << 32) + 2, 'id_resource_definition', 1))),
  ((2000 << 32) + 13536, 'Sprawdzenie list płac', '2026-11-19 10:00:00', '2026-11-19 12:00:00',
   NULL, NULL, 1, NULL,
   json_array(json_object('resource', (2000 << 32) + 13502, 'id_resource_definition', 1))),
  ((2000 << 32) + 13537, 'Przygotowanie oferty dla hurtowni', '2026-11-20 09:00:00', '2026-11-20 12:00:00',
   NULL, (2000 << 32) + 2, NULL, NULL,
   json_array(json_object('resource', (2000 << 32) + 13501, 'id_resource_definition', 1))),
  ((2000 << 32) + 13538, 'Inwentaryzacja magazynu', '2026-10-27 08:00:00', '2026-10-27 16:00:00',
   NULL, NULL, 1, NULL,
   json_array(json_object('resource', (2000 << 32) + 3, 'id_resource_definition', 1))),
  ((2000 << 32) + 13539, 'Szkolenie BHP', '2026-12-02 09:00:00', '2026-12-02 13:00:00',
   NULL, NULL, NULL, (2000 << 32) + 13511,
   json_array(json_object('resource', (2000 << 32) + 4, 'id_resource_definition', 1)));

-- The calendar puts the employees under their departments.
UPDATE sys_browse SET components = '[
  {"id_sys_const_list-window_component": 95, "id_sys_option": 1008, "name": "terminarz", "stretch": 1, "main_resource": [{"id_sys_const_list-window_component": 104, "id_sys_option": 1006, "name": "zasoby", "id_resource_definition": 1, "relations": [{"id_sys_const_list-window_component": 94, "id_sys_option": 11001, "name": "dzialy", "id_sys_field-detail": 11020}]}]}]'
  WHERE id = 1007;

-- A drop moves the task to the cell's day (keeping its time of day when the cell is a whole day)
-- and onto the cell's employee; a finished task stays where it is.
CREATE TABLE calendar_drop_check (row_id INTEGER);
CREATE TRIGGER calendar_drop_refuses_done BEFORE INSERT ON calendar_drop_check
  WHEN (SELECT done FROM task WHERE id = NEW.row_id) = 1
BEGIN
  SELECT RAISE(ABORT, 'REFUSED: Zadanie jest już wykonane i nie można go przenieść.');
END;

UPDATE srv_command SET sql =
  'INSERT INTO calendar_drop_check (row_id) VALUES (:row_id);
   DELETE FROM calendar_drop_check;
   UPDATE task SET date_from = CASE WHEN length(:act_date) = 10 THEN :act_date || '' '' || time(date_from) ELSE :act_date END,
                   date_to = strftime(''%Y-%m-%d %H:%M:%S'', CASE WHEN length(:act_date) = 10 THEN :act_date || '' '' || time(date_from) ELSE :act_date END,
                                      ''+'' || round((julianday(date_to) - julianday(date_from)) * 86400) || '' seconds''),
                   resources = CASE
                     WHEN :main_resource_id IS NULL THEN resources
                     WHEN EXISTS (SELECT 1 FROM json_each(task.resources)
                                   WHERE json_extract(value, ''$.id_resource_definition'') = :main_resource_def_id)
                       THEN (SELECT json_group_array(CASE WHEN json_extract(value, ''$.id_resource_definition'') = :main_resource_def_id
                                                          THEN json_set(value, ''$.resource'', :main_resource_id) ELSE json(value) END)
                               FROM json_each(task.resources))
                     ELSE json_insert(coalesce(resources, ''[]''), ''$[#]'',
                                      json_object(''resource'', :main_resource_id, ''id_resource_definition'', :main_resource_def_id))
                   END
     WHERE id = :row_id AND :option_id = 1008;'
  WHERE id = (2 << 32) + 3;

-- Charts: the sales of the invoices as bars and a line, the tasks as a Gantt diagram.
INSERT INTO sys_browse (id, caption, id_sys_option, components, layout_columns) VALUES
  (13500, 'Wykresy', 1008, '[
  {"id_sys_const_list-window_component": 242, "name": "wykres_sprzedazy", "stretch": 1,
   "left_axis": [{"title": "Wartość (zł)"}],
   "bottom_axis": [{"title": "Data wystawienia", "datetime_format": "dd.mm.yyyy", "id_sys_const_list-chart_time_grain": 247, "timegrain_count": 1}],
   "series": [
     {"id_sys_const_list-chart_series_type": 244, "title": "Sprzedaż brutto", "color": 15453831, "id_sys_option": 1004, "x_values_field": "doc_date", "y_values_field": "amount_gross", "option_component_name": "faktury_wykres"},
     {"id_sys_const_list-chart_series_type": 245, "title": "Sprzedaż netto", "color": 3381606, "id_sys_option": 1004, "x_values_field": "doc_date", "y_values_field": "amount_net", "option_component_name": "faktury_wykres"}]},
  {"id_sys_const_list-window_component": 242, "name": "harmonogram", "stretch": 2,
   "bottom_axis": [{"title": "Termin", "datetime_format": "dd.mm hh:nn", "id_sys_const_list-chart_time_grain": 248, "timegrain_count": 1}],
   "series": [
     {"id_sys_const_list-chart_series_type": 461, "title": "Zadania", "color": 15570276, "id_sys_option": 1008, "option_component_name": "zadania_wykres"}]}]', NULL);

INSERT INTO sys_action (id, name, "id_sys_const_item-action_type", id_sys_option, id_sys_browse, id_sys_command, "id_sys_const_list-command_type", order_no) VALUES
  (13500, 'Wykresy', 22, 1008, 13500, NULL, NULL, 14);

INSERT INTO sys_menu (id, name, id_sys_action, id_sys_menu, order_no) VALUES
  (13500, 'Wykresy', 13500, 1020, 4);

UPDATE sys_pack_menu SET menus = json_insert(menus, '$[#]', json('{"id_sys_menu": 13500}'))
  WHERE id = (2000 << 32) + 2;

-- Planning: the calendar over the list of tasks, whose rows are dragged onto its cells.
INSERT INTO sys_browse (id, caption, id_sys_option, components, layout_columns) VALUES
  (13501, 'Planowanie zadań', 1008, '[
  {"id_sys_const_list-window_component": 95, "id_sys_option": 1008, "name": "terminarz", "stretch": 2, "main_resource": [{"id_sys_const_list-window_component": 104, "id_sys_option": 1006, "name": "zasoby", "id_resource_definition": 1, "relations": [{"id_sys_const_list-window_component": 94, "id_sys_option": 11001, "name": "dzialy", "id_sys_field-detail": 11020}]}]},
  {"id_sys_const_list-window_component": 94, "id_sys_option": 1008, "name": "zadania", "stretch": 1}]', NULL);

INSERT INTO sys_action (id, name, "id_sys_const_item-action_type", id_sys_option, id_sys_browse, id_sys_command, "id_sys_const_list-command_type", order_no) VALUES
  (13501, 'Planowanie zadań', 22, 1008, 13501, NULL, NULL, 15);

INSERT INTO sys_menu (id, name, id_sys_action, id_sys_menu, order_no) VALUES
  (13501, 'Planowanie zadań', 13501, 1020, 6);

UPDATE sys_pack_menu SET menus = json_insert(menus, '$[#]', json('{"id_sys_menu": 13501}'))
  WHERE id = (2000 << 32) + 2;
