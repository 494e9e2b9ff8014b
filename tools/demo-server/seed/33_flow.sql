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
  (14103, '2024-03-11', 14043);

-- The staff day of the planners (built-in action 2:61) under "Terminarz" of the managers' pack.
INSERT INTO sys_action (id, name, "id_sys_const_item-action_type", id_sys_option, id_sys_browse, id_sys_command, "id_sys_const_list-command_type", order_no) VALUES
  ((2 << 32) + 61, 'Edycja kadrowa dnia', 51, NULL, NULL, NULL, NULL, NULL);

INSERT INTO sys_menu (id, name, id_sys_action, id_sys_menu, order_no) VALUES
  (14050, 'Edycja kadrowa dnia', (2 << 32) + 61, 1020, 5);

UPDATE sys_pack_menu SET menus = json_insert(menus, '$[#]', json('{"id_sys_menu": 14050}'))
  WHERE id = (2000 << 32) + 2;
