-- Planning of work in the worker-type company (1010913): its planners split every worker's day
-- among task prototypes, keep a month of attendance symbols and a worker's leave. The flow
-- commands of the viewer read and write these tables (Flow.cpp); the time itself is kept as rows
-- of the option "flow_task", so that it can also be browsed.
--
-- srv_flow_worker      the workers planned: worker type 1 manual, 2 office; the daily norm (ms)
--                      is the sum a day's line must reach; the leave of the year in days
-- srv_flow_prototype   the task prototypes, the columns of a day
-- srv_flow_symbol      the attendance symbols; "p" is a day at work
-- srv_flow_attendance  a worker's symbol on a day (none: "p")
-- flow_budget          the year's amounts (zł) of a task prototype by month: the team's plan
--                      (id_worker 0) and its share per worker
--
-- The invoices carry an edit sheet (action type 516) over their payment term and remarks; its
-- command answers with the chosen invoices and "commit_sheet" writes them back (Flow.cpp).

-- Not listed yet: the login windows' tests know the two listed companies.
INSERT INTO srv_company (no, name, demo, order_no, unlisted) VALUES
  ('1010913', 'Velmora Produkcja Sp. z o.o.', 0, 3, 1);

CREATE TABLE srv_flow_worker (
  id INTEGER PRIMARY KEY,
  first_name TEXT NOT NULL,
  last_name TEXT NOT NULL,
  worker_type INTEGER NOT NULL,
  daily_norm INTEGER NOT NULL,
  leave_to_use INTEGER NOT NULL
);

CREATE TABLE srv_flow_prototype (
  id INTEGER PRIMARY KEY,
  name TEXT NOT NULL,
  order_no INTEGER NOT NULL
);

CREATE TABLE srv_flow_symbol (
  id INTEGER PRIMARY KEY,
  code TEXT NOT NULL,
  name TEXT NOT NULL
);

CREATE TABLE srv_flow_attendance (
  id_worker INTEGER NOT NULL,
  work_date TEXT NOT NULL,
  id_symbol INTEGER NOT NULL,
  PRIMARY KEY (id_worker, work_date)
);

INSERT INTO sys_option (id, name, title, "id_sys_const_item-option_type", id_sys_edit_form, id_sys_browse, is_tree, commit_needed) VALUES
  (14000, 'flow_task', 'Czas pracy', 31, NULL, NULL, NULL, NULL);

INSERT INTO sys_field (id, id_sys_option, "id_sys_table_domain-parent", fieldname, title, "id_sys_const_item-domain", "id_sys_option-rel", "id_sys_table_domain-fk", id_sys_const_list, ident, required, calculated, field_relation_to_show, param_domain, "id_sys_option-pos") VALUES
  (14001, 14000, NULL, 'id_worker', 'Pracownik', 8, NULL, NULL, NULL, NULL, 1, NULL, NULL, NULL, NULL),
  (14002, 14000, NULL, 'id_task_prototype', 'Zadanie', 8, NULL, NULL, NULL, NULL, 1, NULL, NULL, NULL, NULL),
  (14003, 14000, NULL, 'work_date', 'Dzień', 10, NULL, NULL, NULL, NULL, 1, NULL, NULL, NULL, NULL),
  (14004, 14000, NULL, 'duration', 'Czas', 161, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (14005, 14000, NULL, 'points', 'Punkty', 8, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (14006, 14000, NULL, 'symbol_code', 'Symbol', 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);

INSERT INTO sys_option (id, name, title, "id_sys_const_item-option_type", id_sys_edit_form, id_sys_browse, is_tree, commit_needed) VALUES
  (18500, 'flow_budget', 'Budżety zadań', 31, NULL, NULL, NULL, NULL);

INSERT INTO sys_field (id, id_sys_option, "id_sys_table_domain-parent", fieldname, title, "id_sys_const_item-domain", "id_sys_option-rel", "id_sys_table_domain-fk", id_sys_const_list, ident, required, calculated, field_relation_to_show, param_domain, "id_sys_option-pos") VALUES
  (18501, 18500, NULL, 'id_worker', 'Pracownik', 8, NULL, NULL, NULL, NULL, 1, NULL, NULL, NULL, NULL),
  (18502, 18500, NULL, 'id_task_prototype', 'Zadanie', 8, NULL, NULL, NULL, NULL, 1, NULL, NULL, NULL, NULL),
  (18503, 18500, NULL, 'budget_year', 'Rok', 8, NULL, NULL, NULL, NULL, 1, NULL, NULL, NULL, NULL),
  (18504, 18500, NULL, 'budget_month', 'Miesiąc', 8, NULL, NULL, NULL, NULL, 1, NULL, NULL, NULL, NULL),
  (18505, 18500, NULL, 'amount', 'Kwota', 12, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);

-- @sync

INSERT INTO srv_flow_worker (id, first_name, last_name, worker_type, daily_norm, leave_to_use) VALUES
  (14101, 'Anna', 'Kowalczyk', 2, 28800000, 26),
  (14102, 'Marek', 'Wiśniewski', 1, 28800000, 26),
  (14103, 'Ewa', 'Lis', 1, 14400000, 13),
  (14104, 'Tomasz', 'Zając', 1, 28800000, 20),
  (14105, 'Katarzyna', 'Dudek', 2, 28800000, 26);

INSERT INTO srv_flow_prototype (id, name, order_no) VALUES
  (14021, 'Montaż', 1),
  (14022, 'Pakowanie', 2),
  (14023, 'Kontrola jakości', 3),
  (14024, 'Przezbrojenie linii', 4);

INSERT INTO srv_flow_symbol (id, code, name) VALUES
  (14041, 'p', 'Obecność'),
  (14042, 'U', 'Urlop wypoczynkowy'),
  (14043, 'L4', 'Zwolnienie lekarskie'),
  (14044, 'UŻ', 'Urlop na żądanie');

-- Tuesday 5 March 2024: Marek's line falls half an hour short, Tomasz has nothing yet.
INSERT INTO flow_task (id, id_worker, id_task_prototype, work_date, duration, points) VALUES
  ((2000 << 32) + 14201, 14101, 14023, '2024-03-05', 10800000, NULL),
  ((2000 << 32) + 14202, 14101, 14022, '2024-03-05', 18000000, NULL),
  ((2000 << 32) + 14203, 14102, 14021, '2024-03-05', 21600000, 12),
  ((2000 << 32) + 14204, 14102, 14024, '2024-03-05', 5400000, NULL),
  ((2000 << 32) + 14205, 14103, 14022, '2024-03-05', 14400000, NULL),
  ((2000 << 32) + 14206, 14105, 14023, '2024-03-05', 28800000, NULL);

INSERT INTO srv_flow_attendance (id_worker, work_date, id_symbol) VALUES
  (14104, '2024-03-04', 14042),
  (14104, '2024-03-05', 14042),
  (14104, '2024-03-06', 14042),
  (14103, '2024-03-11', 14043),
  (14103, '2024-03-12', 14043),
  (14102, '2024-03-15', 14044),
  (14101, '2024-03-25', 14042),
  (14101, '2024-03-26', 14042);

-- Marek's first week of March 2024: a full day of assembly on Monday, Friday 1 March half done.
INSERT INTO flow_task (id, id_worker, id_task_prototype, work_date, duration, points) VALUES
  ((2000 << 32) + 18601, 14102, 14021, '2024-03-01', 14400000, 8),
  ((2000 << 32) + 18602, 14102, 14021, '2024-03-04', 28800000, 16);

-- The 2024 budget of assembly: the team's plan for the first quarter and its share per worker.
INSERT INTO flow_budget (id, id_worker, id_task_prototype, budget_year, budget_month, amount) VALUES
  ((2000 << 32) + 18651, 0, 14021, 2024, 1, 42000),
  ((2000 << 32) + 18652, 0, 14021, 2024, 2, 40000),
  ((2000 << 32) + 18653, 0, 14021, 2024, 3, 44000),
  ((2000 << 32) + 18654, 14102, 14021, 2024, 1, 9500),
  ((2000 << 32) + 18655, 14102, 14021, 2024, 2, 9000),
  ((2000 << 32) + 18656, 14103, 14021, 2024, 1, 4800),
  ((2000 << 32) + 18657, 14104, 14021, 2024, 1, 8700);

-- The staff day of the planners (built-in action 2:61) under "Terminarz" of the managers' pack.
INSERT INTO sys_action (id, name, "id_sys_const_item-action_type", id_sys_option, id_sys_browse, id_sys_command, "id_sys_const_list-command_type", order_no) VALUES
  ((2 << 32) + 61, 'Edycja kadrowa dnia', 51, NULL, NULL, NULL, NULL, NULL);

INSERT INTO sys_menu (id, name, id_sys_action, id_sys_menu, order_no) VALUES
  (14050, 'Edycja kadrowa dnia', (2 << 32) + 61, 1020, 5);

UPDATE sys_pack_menu SET menus = json_insert(menus, '$[#]', json('{"id_sys_menu": 14050}'))
  WHERE id = (2000 << 32) + 2;

-- The invoices' payment sheet: the edit-sheet action (type 516) over a command the server answers
-- with the chosen invoices' payment term and remarks.
INSERT INTO sys_command (id, name, "id_sys_const_item-command_type", "id_sys_const_list-refresh_type", show_succes_result, description) VALUES
  (18510, 'Arkusz płatności faktur', 47, 369, NULL, 'Terminy płatności i uwagi zaznaczonych faktur.');

INSERT INTO sys_action (id, name, "id_sys_const_item-action_type", id_sys_option, id_sys_browse, id_sys_command, "id_sys_const_list-command_type", order_no) VALUES
  (18511, 'Arkusz płatności', 516, 1004, NULL, 18510, 47, 30);

UPDATE sys_option SET actions = json_insert(actions, '$[#]',
    json('{"id_sys_action": 18511, "id_sys_const_list-button_type": 79, "order_no": 3}'))
  WHERE id = 1004;

-- The month of attendance symbols (2:55) beside the staff day.
INSERT INTO sys_action (id, name, "id_sys_const_item-action_type", id_sys_option, id_sys_browse, id_sys_command, "id_sys_const_list-command_type", order_no) VALUES
  ((2 << 32) + 55, 'Ewidencja obecności', 51, NULL, NULL, NULL, NULL, NULL);

INSERT INTO sys_menu (id, name, id_sys_action, id_sys_menu, order_no) VALUES
  (18520, 'Ewidencja obecności', (2 << 32) + 55, 1020, 6);

UPDATE sys_pack_menu SET menus = json_insert(menus, '$[#]', json('{"id_sys_menu": 18520}'))
  WHERE id = (2000 << 32) + 2;

-- The planners' lookups: the workers (2:33) and the attendance symbols (2:40), each chosen from
-- its list (actions 2:58 and 2:45); their rows are those of the planning tables above, in the
-- company's id range (Flow.cpp reads an id by its low word).
INSERT INTO sys_option (id, name, title, "id_sys_const_item-option_type", id_sys_edit_form, id_sys_browse, is_tree, commit_needed) VALUES
  ((2 << 32) + 33, 'flow_worker', 'Pracownicy planu', 31, NULL, 20510, NULL, NULL),
  ((2 << 32) + 40, 'flow_symbol', 'Symbole ewidencji', 31, NULL, 20511, NULL, NULL);

INSERT INTO sys_field (id, id_sys_option, "id_sys_table_domain-parent", fieldname, title, "id_sys_const_item-domain", "id_sys_option-rel", "id_sys_table_domain-fk", id_sys_const_list, ident, required, calculated, field_relation_to_show, param_domain, "id_sys_option-pos") VALUES
  (20501, (2 << 32) + 33, NULL, 'first_name', 'Imię', 1, NULL, NULL, NULL, NULL, 1, NULL, NULL, NULL, NULL),
  (20502, (2 << 32) + 33, NULL, 'last_name', 'Nazwisko', 1, NULL, NULL, NULL, NULL, 1, NULL, NULL, NULL, NULL),
  (20503, (2 << 32) + 40, NULL, 'code', 'Symbol', 1, NULL, NULL, NULL, NULL, 1, NULL, NULL, NULL, NULL),
  (20504, (2 << 32) + 40, NULL, 'name', 'Nazwa', 1, NULL, NULL, NULL, NULL, 1, NULL, NULL, NULL, NULL);

-- @sync

INSERT INTO flow_worker (id, first_name, last_name)
  SELECT (2000 << 32) + id, first_name, last_name FROM srv_flow_worker;

INSERT INTO flow_symbol (id, code, name)
  SELECT (2000 << 32) + id, code, name FROM srv_flow_symbol;

INSERT INTO sys_browse (id, caption, id_sys_option, components, layout_columns) VALUES
  (20510, 'Pracownicy planu', (2 << 32) + 33, '[
  {"id_sys_const_list-window_component": 94, "id_sys_option": 8589934625, "name": "pracownicy", "stretch": 1}]', NULL),
  (20511, 'Symbole ewidencji', (2 << 32) + 40, '[
  {"id_sys_const_list-window_component": 94, "id_sys_option": 8589934632, "name": "symbole", "stretch": 1}]', NULL);

INSERT INTO sys_action (id, name, "id_sys_const_item-action_type", id_sys_option, id_sys_browse, id_sys_command, "id_sys_const_list-command_type", order_no) VALUES
  ((2 << 32) + 58, 'Pracownicy planu', 22, (2 << 32) + 33, 20510, NULL, NULL, NULL),
  ((2 << 32) + 45, 'Symbole ewidencji', 22, (2 << 32) + 40, 20511, NULL, NULL, NULL),
  ((2 << 32) + 56, 'Miesiąc pracownika', 51, NULL, NULL, NULL, NULL, NULL);

-- One worker's month (2:56) under the month of symbols.
INSERT INTO sys_menu (id, name, id_sys_action, id_sys_menu, order_no) VALUES
  (20520, 'Miesiąc pracownika', (2 << 32) + 56, 1020, 7);

UPDATE sys_pack_menu SET menus = json_insert(menus, '$[#]', json('{"id_sys_menu": 20520}'))
  WHERE id = (2000 << 32) + 2;

-- The planning's task prototypes listed under "Terminarz" ("Budżety zadań"): the row menu's
-- "Edycja budżetu" (built-in action 2:969) opens the year's budget of the chosen prototype. The
-- rows keep the plan's ids in their low word, as the workers' do.
INSERT INTO sys_option (id, name, title, "id_sys_const_item-option_type", id_sys_edit_form, id_sys_browse, is_tree, commit_needed) VALUES
  (26500, 'flow_prototype', 'Zadania planu', 31, NULL, 26510, NULL, NULL);

INSERT INTO sys_field (id, id_sys_option, "id_sys_table_domain-parent", fieldname, title, "id_sys_const_item-domain", "id_sys_option-rel", "id_sys_table_domain-fk", id_sys_const_list, ident, required, calculated, field_relation_to_show, param_domain, "id_sys_option-pos") VALUES
  (26501, 26500, NULL, 'name', 'Zadanie', 1, NULL, NULL, NULL, 1, 1, NULL, NULL, NULL, NULL),
  (26502, 26500, NULL, 'order_no', 'Kolejność', 8, NULL, NULL, NULL, NULL, 1, NULL, NULL, NULL, NULL);

-- @sync

INSERT INTO flow_prototype (id, name, order_no)
  SELECT (2000 << 32) + id, name, order_no FROM srv_flow_prototype;

INSERT INTO sys_browse (id, caption, id_sys_option, components, layout_columns) VALUES
  (26510, 'Budżety zadań', 26500, '[
  {"id_sys_const_list-window_component": 94, "id_sys_option": 26500, "name": "zadania", "stretch": 1}]', NULL);

INSERT INTO sys_action (id, name, "id_sys_const_item-action_type", id_sys_option, id_sys_browse, id_sys_command, "id_sys_const_list-command_type", order_no) VALUES
  ((2 << 32) + 969, 'Edycja budżetu', 51, 26500, NULL, NULL, NULL, NULL),
  (26511, 'Budżety zadań', 22, 26500, 26510, NULL, NULL, NULL);

UPDATE sys_option SET actions =
    '[{"id_sys_action": 8589935561, "id_sys_const_list-button_type": 79, "order_no": 1}]'
  WHERE id = 26500;

INSERT INTO sys_menu (id, name, id_sys_action, id_sys_menu, order_no) VALUES
  (26520, 'Budżety zadań', 26511, 1020, 8);

UPDATE sys_pack_menu SET menus = json_insert(menus, '$[#]', json('{"id_sys_menu": 26520}'))
  WHERE id = (2000 << 32) + 2;
