-- A contractor's contact persons: an option-typed field of the contractor (domain 100, whose
-- "id_sys_option-pos" names the option of its rows) shown on a tab of its own in the contractor's
-- edit form. Each contact names its contractor in "id_contractor".

-- Never held whole by the viewer: each window reads the contacts of its own contractor.
INSERT INTO sys_option (id, name, title, "id_sys_const_item-option_type", id_sys_edit_form, id_sys_browse, is_tree, commit_needed, "id_sys_const_list-cache_type") VALUES
  (1010, 'contact_person', 'Osoby kontaktowe', 31, 1010, NULL, NULL, NULL, 378);

INSERT INTO sys_field (id, id_sys_option, "id_sys_table_domain-parent", fieldname, title, "id_sys_const_item-domain", "id_sys_option-rel", "id_sys_table_domain-fk", id_sys_const_list, ident, required, calculated, field_relation_to_show, param_domain, "id_sys_option-pos") VALUES
  (101001, 1010, NULL, 'id_contractor', 'Kontrahent', 3, 1001, NULL, NULL, NULL, 1, NULL, 'name', NULL, NULL),
  (101002, 1010, NULL, 'name', 'Imię i nazwisko', 1, NULL, NULL, NULL, 1, 1, NULL, NULL, NULL, NULL),
  (101003, 1010, NULL, 'position', 'Stanowisko', 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (101004, 1010, NULL, 'email', 'E-mail', 217, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (101005, 1010, NULL, 'phone', 'Telefon', 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (100114, 1001, NULL, 'contacts', 'Osoby kontaktowe', 100, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 1010);

-- @sync

INSERT INTO sys_edit_form (id, name, title, id_sys_option, tabsheets, min_width, min_height, only_used_components) VALUES
  (1010, 'contact_person', 'Osoba kontaktowa', 1010, '[
  {"name": "dane", "title": "Osoba kontaktowa", "layout_columns": [{"stretch": 1}, {"stretch": 1}], "components": [
    {"id_sys_const_list-window_component": 93, "id_sys_field": 101002, "width_x": 2},
    {"id_sys_const_list-window_component": 93, "id_sys_field": 101003, "width_x": 2},
    {"id_sys_const_list-window_component": 93, "id_sys_field": 101004},
    {"id_sys_const_list-window_component": 93, "id_sys_field": 101005}]}]', 480, 260, NULL);

-- The contractor's form gets the contact persons on a second tab.
UPDATE sys_edit_form SET tabsheets = '[
  {"name": "dane", "title": "Dane kontrahenta", "layout_columns": [{"stretch": 1}, {"stretch": 1}], "components": [
    {"id_sys_const_list-window_component": 93, "id_sys_field": 100101},
    {"id_sys_const_list-window_component": 93, "id_sys_field": 100103},
    {"id_sys_const_list-window_component": 93, "id_sys_field": 100102, "width_x": 2},
    {"id_sys_const_list-window_component": 93, "id_sys_field": 100104, "width_x": 2},
    {"id_sys_const_list-window_component": 93, "id_sys_field": 100105},
    {"id_sys_const_list-window_component": 93, "id_sys_field": 100106},
    {"id_sys_const_list-window_component": 93, "id_sys_field": 100107},
    {"id_sys_const_list-window_component": 93, "id_sys_field": 100108},
    {"id_sys_const_list-window_component": 93, "id_sys_field": 100109},
    {"id_sys_const_list-window_component": 93, "id_sys_field": 100110},
    {"id_sys_const_list-window_component": 93, "id_sys_field": 100111},
    {"id_sys_const_list-window_component": 93, "id_sys_field": 100113},
    {"id_sys_const_list-window_component": 93, "id_sys_field": 100112, "width_x": 2}]},
  {"name": "osoby", "title": "Osoby kontaktowe", "layout_columns": [{"stretch": 1}], "components": [
    {"id_sys_const_list-window_component": 93, "id_sys_field": 100114, "name": "osoby", "stretch": 1}]}]'
WHERE id = 1001;

INSERT INTO contact_person (id, id_contractor, name, position, email, phone) VALUES
  ((2000 << 32) + 1, (2000 << 32) + 1, 'Anna Lipińska', 'Główna księgowa', 'ksiegowosc@zielarnia.invalid', '22 555 01 11'),
  ((2000 << 32) + 2, (2000 << 32) + 1, 'Piotr Zieliński', 'Zaopatrzenie', 'zakupy@zielarnia.invalid', NULL),
  ((2000 << 32) + 3, (2000 << 32) + 2, 'Jan Kowalski', 'Właściciel', 'jan@kowalscy.invalid', '12 555 02 12');
