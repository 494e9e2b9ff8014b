-- The company's departments and the department each employee works in: the superior rows the
-- employees are grouped under (the calendar's resources). The board has no employees here; the
-- driver is not assigned to any department yet.

INSERT INTO sys_option (id, name, title, "id_sys_const_item-option_type", id_sys_edit_form, id_sys_browse, is_tree, commit_needed) VALUES
  (11001, 'department', 'Działy', 31, 11001, 11001, NULL, NULL);

INSERT INTO sys_field (id, id_sys_option, "id_sys_table_domain-parent", fieldname, title, "id_sys_const_item-domain", "id_sys_option-rel", "id_sys_table_domain-fk", id_sys_const_list, ident, required, calculated, field_relation_to_show, param_domain, "id_sys_option-pos") VALUES
  (11010, 11001, NULL, 'code', 'Symbol', 1, NULL, NULL, NULL, NULL, 1, NULL, NULL, NULL, NULL),
  (11011, 11001, NULL, 'name', 'Nazwa', 1, NULL, NULL, NULL, 1, 1, NULL, NULL, NULL, NULL),
  (11012, 11001, NULL, 'location', 'Siedziba', 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (11020, 1006, NULL, 'id_department', 'Dział', 3, 11001, NULL, NULL, NULL, NULL, NULL, 'name', NULL, NULL);

-- @sync

INSERT INTO sys_edit_form (id, name, title, id_sys_option, tabsheets, min_width, min_height, only_used_components) VALUES
  (11001, 'department', 'Dział', 11001, '[
  {"name": "dane", "title": "Dział", "layout_columns": [{"stretch": 1}, {"stretch": 1}], "components": [
    {"id_sys_const_list-window_component": 93, "id_sys_field": 11010},
    {"id_sys_const_list-window_component": 93, "id_sys_field": 11012},
    {"id_sys_const_list-window_component": 93, "id_sys_field": 11011, "width_x": 2}]}]', 420, 220, NULL);

INSERT INTO sys_browse (id, caption, id_sys_option, components, layout_columns) VALUES
  (11001, 'Działy', 11001, '[
  {"id_sys_const_list-window_component": 94, "id_sys_option": 11001, "name": "dzialy", "stretch": 1}]', NULL);

INSERT INTO sys_action (id, name, "id_sys_const_item-action_type", id_sys_option, id_sys_browse, id_sys_command, "id_sys_const_list-command_type", order_no) VALUES
  (11001, 'Działy', 22, 11001, 11001, NULL, NULL, 13);

-- The employee's form names the department under the position.
UPDATE sys_edit_form SET tabsheets = json_insert(tabsheets, '$[0].components[#]',
  json('{"id_sys_const_list-window_component": 93, "id_sys_field": 11020, "width_x": 2}'))
  WHERE id = 1006;

INSERT INTO department (id, code, name, location) VALUES
  ((2000 << 32) + 11001, 'ZAR', 'Zarząd', 'Warszawa, ul. Lipowa 12'),
  ((2000 << 32) + 11002, 'SPR', 'Dział sprzedaży', 'Warszawa, ul. Lipowa 12'),
  ((2000 << 32) + 11003, 'KSI', 'Księgowość', 'Warszawa, ul. Lipowa 12, II piętro');

UPDATE employee SET id_department = (2000 << 32) + 11002 WHERE id IN ((2000 << 32) + 1, (2000 << 32) + 2);
UPDATE employee SET id_department = (2000 << 32) + 11003 WHERE id = (2000 << 32) + 4;
