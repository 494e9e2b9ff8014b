-- The server's own tables. The viewer never sees them: they are not options.
--
-- srv_company       the companies that GET_DB_LIST lists and LOGIN accepts; all of them share
--                   this database. A company with demo = 1 makes the login dialog sign in as
--                   "demo" with the demo password; an unlisted one is left out of GET_DB_LIST
--                   but signs in by its number.
-- srv_script        answers of scripts: the "data" object, as JSON, by script id.
-- srv_command       answers of commands by command id (or by name when the request has no id);
--                   "sql", when given, runs first with parameters bound by name from the
--                   command's data (":id_row" once for every selected row, ":id_user" the user),
--                   and the rows it ran for are reported back as changed rows of id_sys_option.
-- srv_column_alias  other names that where texts may use for a column of an option.

CREATE TABLE srv_company (
  no TEXT PRIMARY KEY,
  name TEXT NOT NULL,
  demo INTEGER NOT NULL DEFAULT 0,
  need_register INTEGER NOT NULL DEFAULT 0,
  existing_base INTEGER NOT NULL DEFAULT 0,
  order_no INTEGER NOT NULL DEFAULT 0,
  unlisted INTEGER NOT NULL DEFAULT 0
);

CREATE TABLE srv_script (
  id INTEGER PRIMARY KEY,
  answer TEXT NOT NULL
);

CREATE TABLE srv_command (
  id INTEGER PRIMARY KEY,
  name TEXT NOT NULL,
  id_sys_option INTEGER,
  answer TEXT NOT NULL,
  sql TEXT
);

CREATE TABLE srv_column_alias (
  id_sys_option INTEGER NOT NULL,
  alias TEXT NOT NULL,
  fieldname TEXT NOT NULL
);

INSERT INTO srv_company (no, name, demo, order_no) VALUES
  ('1001', 'Velmora Demo Sp. z o.o.', 1, 1),
  ('1002', 'Velmora Demo Sp. z o.o. (pełny dostęp)', 0, 2);
