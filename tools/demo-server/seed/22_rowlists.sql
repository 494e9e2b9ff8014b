-- Sub-tables of the company shown in every way the viewer has: the task's resources carry
-- hours (summed in the tasks' grid), a task's progress is a fraction ("3/4"), and a contractor's
-- delivery address is a sub-table of one row laid out as a form inside the contractor's record
-- (row-count kind 5, constant 204). The contractor's contact persons (17_contacts.sql) are its
-- option-typed field.

-- The fraction domain: its rows hold a numerator and a denominator.
INSERT INTO sys_table_domain (id, name, title) VALUES
  (26, 'fraction', 'Ułamek'),
  (8300, 'delivery_address', 'Adres dostawy');

INSERT INTO sys_field (id, id_sys_option, "id_sys_table_domain-parent", fieldname, title, "id_sys_const_item-domain", "id_sys_option-rel", "id_sys_table_domain-fk", id_sys_const_list, ident, required, calculated, field_relation_to_show, param_domain, "id_sys_option-pos") VALUES
  (8301, NULL, 26, 'numerator', 'Licznik', 8, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (8302, NULL, 26, 'denominator', 'Mianownik', 8, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (8303, NULL, 101, 'hours', 'Godziny', 12, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (8304, NULL, 8300, 'street', 'Ulica', 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (8305, NULL, 8300, 'postal_code', 'Kod pocztowy', 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (8306, NULL, 8300, 'city', 'Miejscowość', 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (8307, 1008, NULL, 'progress', 'Postęp', 16, NULL, 26, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (8308, 1001, NULL, 'delivery_address', 'Adres dostawy', 16, NULL, 8300, NULL, NULL, NULL, NULL, NULL, NULL, NULL);

UPDATE sys_field SET "id_sys_const_list-row_count" = 204 WHERE id = 8308;

-- @sync

-- Hours of every resource, and how far each task has got.
UPDATE task SET resources = json_set(resources, '$[0].hours', '2') WHERE id = (2000 << 32) + 1;
UPDATE task SET resources = json_set(resources, '$[0].hours', '4') WHERE id = (2000 << 32) + 2;
UPDATE task SET resources = json_set(resources, '$[0].hours', '8') WHERE id = (2000 << 32) + 3;
UPDATE task SET resources = json_set(resources, '$[0].hours', '4') WHERE id = (2000 << 32) + 4;
UPDATE task SET progress = json_array(json_object('numerator', 3, 'denominator', 4))
  WHERE id = (2000 << 32) + 1;
UPDATE task SET progress = json_array(json_object('numerator', 1, 'denominator', 1))
  WHERE id = (2000 << 32) + 2;

UPDATE contractor SET delivery_address = json_array(json_object('street', 'ul. Magazynowa 4',
  'postal_code', '05-800', 'city', 'Pruszków')) WHERE id = (2000 << 32) + 1;

-- The task's form shows the progress beside its other fields; the contractor's the delivery
-- address under its own address.
UPDATE sys_edit_form SET tabsheets = json_insert(tabsheets, '$[0].components[#]',
  json('{"id_sys_const_list-window_component": 93, "id_sys_field": 8307}')) WHERE id = 1008;
UPDATE sys_edit_form SET tabsheets = json_insert(tabsheets, '$[0].components[#]',
  json('{"id_sys_const_list-window_component": 93, "id_sys_field": 8308, "width_x": 2}'))
  WHERE id = 1001;
