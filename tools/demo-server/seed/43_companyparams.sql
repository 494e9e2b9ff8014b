-- Every company reads the demo company's data; the parameters kept here are its own instead
-- (the system package's base shows its own name).
CREATE TABLE IF NOT EXISTS srv_company_param (
  no TEXT NOT NULL REFERENCES srv_company (no),
  name TEXT NOT NULL,
  value TEXT NOT NULL,
  PRIMARY KEY (no, name)
);

INSERT INTO srv_company_param (no, name, value) VALUES
  ('2', 'company_common_name', '"Velmora Baza Systemowa"'),
  ('1010913', 'company_common_name', '"Velmora Produkcja Sp. z o.o."');
