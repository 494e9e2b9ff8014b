-- The demo company's options: contractors, a tree of goods groups, goods, sales invoices with
-- their positions, employees, and tasks that a scheduler shows on employees.
--
-- A sub-table is declared by a field of domain 100 whose "id_sys_option-pos" names it (the
-- invoice's "positions"); its rows name their parent in "id_" followed by the parent option's name
-- ("id_invoice") and are deleted with it. Any other reference keeps a row from being deleted.
--
-- To add an option: a sys_option row (id from 1001 on), its sys_field rows (id = option * 100 + n),
-- then "-- @sync" creates its table; an edit form, a browse, a browse action and a menu entry make
-- it reachable. Rows of the company get ids from (2000 << 32) + 1 on.

INSERT INTO sys_option (id, name, title, "id_sys_const_item-option_type", id_sys_edit_form, id_sys_browse, is_tree, commit_needed) VALUES
  (1001, 'contractor', 'Kontrahenci', 31, 1001, 1001, NULL, NULL),
  (1002, 'goods_group', 'Grupy towarowe', 31, 1002, 1002, 1, NULL),
  (1003, 'goods', 'Towary', 31, 1003, 1003, NULL, NULL),
  (1004, 'invoice', 'Faktury sprzedaży', 31, 1004, 1004, NULL, 1),
  (1005, 'invoice_pos', 'Pozycje faktur', 31, 1005, NULL, NULL, NULL),
  (1006, 'employee', 'Pracownicy', 31, 1006, 1006, NULL, NULL),
  (1007, 'task_group', 'Grupy zadań', 31, 1007, 1009, NULL, NULL),
  (1008, 'task', 'Zadania', 31, 1008, 1008, NULL, NULL);

-- 1001 contractor: Kontrahenci
INSERT INTO sys_field (id, id_sys_option, "id_sys_table_domain-parent", fieldname, title, "id_sys_const_item-domain", "id_sys_option-rel", "id_sys_table_domain-fk", id_sys_const_list, ident, required, calculated, field_relation_to_show, param_domain, "id_sys_option-pos") VALUES
  (100101, 1001, NULL, 'code', 'Kod', 1, NULL, NULL, NULL, NULL, 1, NULL, NULL, NULL, NULL),
  (100102, 1001, NULL, 'name', 'Nazwa', 1, NULL, NULL, NULL, 1, 1, NULL, NULL, NULL, NULL),
  (100103, 1001, NULL, 'nip', 'NIP', 98, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (100104, 1001, NULL, 'street', 'Ulica', 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (100105, 1001, NULL, 'postal_code', 'Kod pocztowy', 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (100106, 1001, NULL, 'city', 'Miejscowość', 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (100107, 1001, NULL, 'country', 'Kraj', 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (100108, 1001, NULL, 'email', 'E-mail', 217, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (100109, 1001, NULL, 'phone', 'Telefon', 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (100110, 1001, NULL, 'is_supplier', 'Dostawca', 4, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (100111, 1001, NULL, 'is_customer', 'Odbiorca', 4, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (100112, 1001, NULL, 'notes', 'Uwagi', 72, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (100113, 1001, NULL, 'inactive', 'Nieaktywny', 14, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);

-- 1002 goods_group: Grupy towarowe
INSERT INTO sys_field (id, id_sys_option, "id_sys_table_domain-parent", fieldname, title, "id_sys_const_item-domain", "id_sys_option-rel", "id_sys_table_domain-fk", id_sys_const_list, ident, required, calculated, field_relation_to_show, param_domain, "id_sys_option-pos") VALUES
  (100201, 1002, NULL, 'name', 'Nazwa', 1, NULL, NULL, NULL, 1, 1, NULL, NULL, NULL, NULL),
  (100202, 1002, NULL, 'id_goods_group', 'Grupa nadrzędna', 36, 1002, NULL, NULL, NULL, NULL, NULL, 'name', NULL, NULL),
  (100203, 1002, NULL, 'description', 'Opis', 72, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);

-- 1003 goods: Towary
INSERT INTO sys_field (id, id_sys_option, "id_sys_table_domain-parent", fieldname, title, "id_sys_const_item-domain", "id_sys_option-rel", "id_sys_table_domain-fk", id_sys_const_list, ident, required, calculated, field_relation_to_show, param_domain, "id_sys_option-pos") VALUES
  (100301, 1003, NULL, 'code', 'Kod', 1, NULL, NULL, NULL, NULL, 1, NULL, NULL, NULL, NULL),
  (100302, 1003, NULL, 'name', 'Nazwa', 1, NULL, NULL, NULL, 1, 1, NULL, NULL, NULL, NULL),
  (100303, 1003, NULL, 'id_goods_group', 'Grupa towarowa', 3, 1002, NULL, NULL, NULL, NULL, NULL, 'name', NULL, NULL),
  (100304, 1003, NULL, 'unit', 'Jednostka', 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (100305, 1003, NULL, 'price_net', 'Cena netto', 12, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (100306, 1003, NULL, 'vat_rate', 'Stawka VAT (%)', 8, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (100307, 1003, NULL, 'ean', 'Kod EAN', 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (100308, 1003, NULL, 'description', 'Opis', 72, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (100309, 1003, NULL, 'inactive', 'Nieaktywny', 14, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);

-- 1004 invoice: Faktury sprzedaży
INSERT INTO sys_field (id, id_sys_option, "id_sys_table_domain-parent", fieldname, title, "id_sys_const_item-domain", "id_sys_option-rel", "id_sys_table_domain-fk", id_sys_const_list, ident, required, calculated, field_relation_to_show, param_domain, "id_sys_option-pos") VALUES
  (100401, 1004, NULL, 'number', 'Numer', 1, NULL, NULL, NULL, 1, NULL, NULL, NULL, NULL, NULL),
  (100402, 1004, NULL, 'doc_date', 'Data wystawienia', 10, NULL, NULL, NULL, NULL, 1, NULL, NULL, NULL, NULL),
  (100403, 1004, NULL, 'sale_date', 'Data sprzedaży', 10, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (100404, 1004, NULL, 'due_date', 'Termin płatności', 10, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (100405, 1004, NULL, 'id_contractor', 'Kontrahent', 3, 1001, NULL, NULL, NULL, 1, NULL, 'name', NULL, NULL),
  (100406, 1004, NULL, 'id_sys_const_list-payment_form', 'Forma płatności', 9, NULL, NULL, 15, NULL, NULL, NULL, NULL, NULL, NULL),
  (100407, 1004, NULL, 'amount_net', 'Wartość netto', 12, NULL, NULL, NULL, NULL, NULL, 1, NULL, NULL, NULL),
  (100408, 1004, NULL, 'amount_vat', 'Kwota VAT', 12, NULL, NULL, NULL, NULL, NULL, 1, NULL, NULL, NULL),
  (100409, 1004, NULL, 'amount_gross', 'Wartość brutto', 12, NULL, NULL, NULL, NULL, NULL, 1, NULL, NULL, NULL),
  (100410, 1004, NULL, 'paid', 'Zapłacona', 4, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (100411, 1004, NULL, 'committed', 'Zatwierdzona', 4, NULL, NULL, NULL, NULL, NULL, 1, NULL, NULL, NULL),
  (100412, 1004, NULL, 'print_count', 'Liczba wydruków', 8, NULL, NULL, NULL, NULL, NULL, 1, NULL, NULL, NULL),
  (100413, 1004, NULL, 'last_print_way', 'Ostatni wydruk', 1, NULL, NULL, NULL, NULL, NULL, 1, NULL, NULL, NULL),
  (100414, 1004, NULL, 'notes', 'Uwagi', 72, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (100415, 1004, NULL, 'positions', 'Pozycje', 100, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 1005);

-- 1005 invoice_pos: Pozycje faktur
INSERT INTO sys_field (id, id_sys_option, "id_sys_table_domain-parent", fieldname, title, "id_sys_const_item-domain", "id_sys_option-rel", "id_sys_table_domain-fk", id_sys_const_list, ident, required, calculated, field_relation_to_show, param_domain, "id_sys_option-pos") VALUES
  (100501, 1005, NULL, 'id_invoice', 'Faktura', 3, 1004, NULL, NULL, NULL, 1, NULL, 'number', NULL, NULL),
  (100502, 1005, NULL, 'order_no', 'Lp.', 13, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (100503, 1005, NULL, 'id_goods', 'Towar', 3, 1003, NULL, NULL, NULL, NULL, NULL, 'name', NULL, NULL),
  (100504, 1005, NULL, 'name', 'Nazwa', 1, NULL, NULL, NULL, 1, 1, NULL, NULL, NULL, NULL),
  (100505, 1005, NULL, 'quantity', 'Ilość', 12, NULL, NULL, NULL, NULL, 1, NULL, NULL, NULL, NULL),
  (100506, 1005, NULL, 'unit', 'Jednostka', 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (100507, 1005, NULL, 'price_net', 'Cena netto', 12, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (100508, 1005, NULL, 'vat_rate', 'Stawka VAT (%)', 8, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (100509, 1005, NULL, 'amount_net', 'Wartość netto', 12, NULL, NULL, NULL, NULL, NULL, 1, NULL, NULL, NULL),
  (100510, 1005, NULL, 'amount_gross', 'Wartość brutto', 12, NULL, NULL, NULL, NULL, NULL, 1, NULL, NULL, NULL);

-- 1006 employee: Pracownicy
INSERT INTO sys_field (id, id_sys_option, "id_sys_table_domain-parent", fieldname, title, "id_sys_const_item-domain", "id_sys_option-rel", "id_sys_table_domain-fk", id_sys_const_list, ident, required, calculated, field_relation_to_show, param_domain, "id_sys_option-pos") VALUES
  (100601, 1006, NULL, 'name', 'Imię i nazwisko', 1, NULL, NULL, NULL, 1, 1, NULL, NULL, NULL, NULL),
  (100602, 1006, NULL, 'position', 'Stanowisko', 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (100603, 1006, NULL, 'email', 'E-mail', 217, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (100604, 1006, NULL, 'phone', 'Telefon', 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (100605, 1006, NULL, 'inactive', 'Nieaktywny', 14, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);

-- 1007 task_group: Grupy zadań
INSERT INTO sys_field (id, id_sys_option, "id_sys_table_domain-parent", fieldname, title, "id_sys_const_item-domain", "id_sys_option-rel", "id_sys_table_domain-fk", id_sys_const_list, ident, required, calculated, field_relation_to_show, param_domain, "id_sys_option-pos") VALUES
  (100701, 1007, NULL, 'name', 'Nazwa', 1, NULL, NULL, NULL, 1, 1, NULL, NULL, NULL, NULL),
  (100702, 1007, NULL, 'description', 'Opis', 72, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);

-- 1008 task: Zadania
INSERT INTO sys_field (id, id_sys_option, "id_sys_table_domain-parent", fieldname, title, "id_sys_const_item-domain", "id_sys_option-rel", "id_sys_table_domain-fk", id_sys_const_list, ident, required, calculated, field_relation_to_show, param_domain, "id_sys_option-pos") VALUES
  (100801, 1008, NULL, 'name', 'Nazwa', 1, NULL, NULL, NULL, 1, 1, NULL, NULL, NULL, NULL),
  (100802, 1008, NULL, 'date_from', 'Początek', 11, NULL, NULL, NULL, NULL, 1, NULL, NULL, NULL, NULL),
  (100803, 1008, NULL, 'date_to', 'Koniec', 11, NULL, NULL, NULL, NULL, 1, NULL, NULL, NULL, NULL),
  (100804, 1008, NULL, 'duration', 'Czas trwania', 161, NULL, NULL, NULL, NULL, NULL, 1, NULL, NULL, NULL),
  (100805, 1008, NULL, 'id_task_group', 'Grupa zadań', 3, 1007, NULL, NULL, NULL, NULL, NULL, 'name', NULL, NULL),
  (100806, 1008, NULL, 'id_contractor', 'Kontrahent', 3, 1001, NULL, NULL, NULL, NULL, NULL, 'name', NULL, NULL),
  (100807, 1008, NULL, 'done', 'Wykonane', 4, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (100808, 1008, NULL, 'notes', 'Uwagi', 72, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (100809, 1008, NULL, 'resources', 'Zasoby', 16, NULL, 101, NULL, NULL, NULL, NULL, NULL, NULL, NULL);

-- The invoice option's own action button runs the command that marks invoices paid.
UPDATE sys_option SET actions = '[{"id_sys_action": 1010, "id_sys_const_list-button_type": 79, "order_no": 1}]' WHERE id = 1004;

-- @sync

-- Edit forms: tab sheets of components; a component of kind 93 shows the field "id_sys_field",
-- one of kind 94 an option ("relations" tie a sub-table to the edited row: option 0 is the
-- window's own option, "id_sys_field-detail" the sub-table's field that names it).
INSERT INTO sys_edit_form (id, name, title, id_sys_option, tabsheets, min_width, min_height, only_used_components) VALUES
  (1001, 'contractor', 'Kontrahent', 1001, '[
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
    {"id_sys_const_list-window_component": 93, "id_sys_field": 100112, "width_x": 2}]}]', 560, 420, NULL),
  (1002, 'goods_group', 'Grupa towarowa', 1002, '[
  {"name": "dane", "title": "Grupa towarowa", "layout_columns": [{"stretch": 1}], "components": [
    {"id_sys_const_list-window_component": 93, "id_sys_field": 100201},
    {"id_sys_const_list-window_component": 93, "id_sys_field": 100202},
    {"id_sys_const_list-window_component": 93, "id_sys_field": 100203}]}]', 420, 260, NULL),
  (1003, 'goods', 'Towar', 1003, '[
  {"name": "dane", "title": "Dane towaru", "layout_columns": [{"stretch": 1}, {"stretch": 1}], "components": [
    {"id_sys_const_list-window_component": 93, "id_sys_field": 100301},
    {"id_sys_const_list-window_component": 93, "id_sys_field": 100307},
    {"id_sys_const_list-window_component": 93, "id_sys_field": 100302, "width_x": 2},
    {"id_sys_const_list-window_component": 93, "id_sys_field": 100303, "width_x": 2},
    {"id_sys_const_list-window_component": 93, "id_sys_field": 100304},
    {"id_sys_const_list-window_component": 93, "id_sys_field": 100305},
    {"id_sys_const_list-window_component": 93, "id_sys_field": 100306},
    {"id_sys_const_list-window_component": 93, "id_sys_field": 100309},
    {"id_sys_const_list-window_component": 93, "id_sys_field": 100308, "width_x": 2}]}]', 560, 380, NULL),
  (1004, 'invoice', 'Faktura sprzedaży', 1004, '[
  {"name": "naglowek", "title": "Faktura", "layout_columns": [{"stretch": 1}, {"stretch": 1}], "components": [
    {"id_sys_const_list-window_component": 93, "id_sys_field": 100401},
    {"id_sys_const_list-window_component": 93, "id_sys_field": 100402},
    {"id_sys_const_list-window_component": 93, "id_sys_field": 100403},
    {"id_sys_const_list-window_component": 93, "id_sys_field": 100404},
    {"id_sys_const_list-window_component": 93, "id_sys_field": 100405, "width_x": 2},
    {"id_sys_const_list-window_component": 93, "id_sys_field": 100406},
    {"id_sys_const_list-window_component": 93, "id_sys_field": 100410},
    {"id_sys_const_list-window_component": 93, "id_sys_field": 100407},
    {"id_sys_const_list-window_component": 93, "id_sys_field": 100408},
    {"id_sys_const_list-window_component": 93, "id_sys_field": 100409},
    {"id_sys_const_list-window_component": 93, "id_sys_field": 100411},
    {"id_sys_const_list-window_component": 93, "id_sys_field": 100414, "width_x": 2}]},
  {"name": "pozycje", "title": "Pozycje", "layout_columns": [{"stretch": 1}], "components": [
    {"id_sys_const_list-window_component": 94, "id_sys_option": 1005, "name": "pozycje", "stretch": 1, "relations": [{"id_sys_const_list-window_component": 94, "id_sys_option": 0, "id_sys_field-detail": 100501}]}]}]', 720, 520, NULL),
  (1005, 'invoice_pos', 'Pozycja faktury', 1005, '[
  {"name": "dane", "title": "Pozycja", "layout_columns": [{"stretch": 1}, {"stretch": 1}], "components": [
    {"id_sys_const_list-window_component": 93, "id_sys_field": 100503, "width_x": 2},
    {"id_sys_const_list-window_component": 93, "id_sys_field": 100504, "width_x": 2},
    {"id_sys_const_list-window_component": 93, "id_sys_field": 100505},
    {"id_sys_const_list-window_component": 93, "id_sys_field": 100506},
    {"id_sys_const_list-window_component": 93, "id_sys_field": 100507},
    {"id_sys_const_list-window_component": 93, "id_sys_field": 100508},
    {"id_sys_const_list-window_component": 93, "id_sys_field": 100509},
    {"id_sys_const_list-window_component": 93, "id_sys_field": 100510}]}]', 560, 300, 1),
  (1006, 'employee', 'Pracownik', 1006, '[
  {"name": "dane", "title": "Pracownik", "layout_columns": [{"stretch": 1}, {"stretch": 1}], "components": [
    {"id_sys_const_list-window_component": 93, "id_sys_field": 100601, "width_x": 2},
    {"id_sys_const_list-window_component": 93, "id_sys_field": 100602, "width_x": 2},
    {"id_sys_const_list-window_component": 93, "id_sys_field": 100603},
    {"id_sys_const_list-window_component": 93, "id_sys_field": 100604},
    {"id_sys_const_list-window_component": 93, "id_sys_field": 100605}]}]', 480, 300, NULL),
  (1007, 'task_group', 'Grupa zadań', 1007, '[
  {"name": "dane", "title": "Grupa zadań", "layout_columns": [{"stretch": 1}], "components": [
    {"id_sys_const_list-window_component": 93, "id_sys_field": 100701},
    {"id_sys_const_list-window_component": 93, "id_sys_field": 100702}]}]', 420, 240, NULL),
  (1008, 'task', 'Zadanie', 1008, '[
  {"name": "dane", "title": "Zadanie", "layout_columns": [{"stretch": 1}, {"stretch": 1}], "components": [
    {"id_sys_const_list-window_component": 93, "id_sys_field": 100801, "width_x": 2},
    {"id_sys_const_list-window_component": 93, "id_sys_field": 100802},
    {"id_sys_const_list-window_component": 93, "id_sys_field": 100803},
    {"id_sys_const_list-window_component": 93, "id_sys_field": 100805},
    {"id_sys_const_list-window_component": 93, "id_sys_field": 100806},
    {"id_sys_const_list-window_component": 93, "id_sys_field": 100807},
    {"id_sys_const_list-window_component": 93, "id_sys_field": 100804},
    {"id_sys_const_list-window_component": 93, "id_sys_field": 100808, "width_x": 2},
    {"id_sys_const_list-window_component": 93, "id_sys_field": 100809, "width_x": 2}]}]', 640, 480, NULL);

-- Browses: the components of a browse window; "main_resource" names the rows a scheduler
-- (kind 95) puts its tasks on.
INSERT INTO sys_browse (id, caption, id_sys_option, components, layout_columns) VALUES
  (1001, 'Kontrahenci', 1001, '[
  {"id_sys_const_list-window_component": 94, "id_sys_option": 1001, "name": "kontrahenci", "stretch": 1}]', NULL),
  (1002, 'Grupy towarowe', 1002, '[
  {"id_sys_const_list-window_component": 94, "id_sys_option": 1002, "name": "grupy", "stretch": 1}]', NULL),
  (1003, 'Towary', 1003, '[
  {"id_sys_const_list-window_component": 94, "id_sys_option": 1002, "name": "grupy", "x": 1, "y": 1, "stretch": 1},
  {"id_sys_const_list-window_component": 94, "id_sys_option": 1003, "name": "towary", "x": 2, "y": 1, "stretch": 1, "relations": [{"id_sys_const_list-window_component": 94, "id_sys_option": 1002, "name": "grupy", "id_sys_field-detail": 100303}]}]', '[
  {"stretch": 1},
  {"stretch": 1}]'),
  (1004, 'Faktury sprzedaży', 1004, '[
  {"id_sys_const_list-window_component": 94, "id_sys_option": 1004, "name": "faktury", "stretch": 2},
  {"id_sys_const_list-window_component": 94, "id_sys_option": 1005, "name": "pozycje", "stretch": 1, "relations": [{"id_sys_const_list-window_component": 94, "id_sys_option": 1004, "name": "faktury", "id_sys_field-detail": 100501}]}]', NULL),
  (1005, 'Faktury niezapłacone', 1004, '[
  {"id_sys_const_list-window_component": 94, "id_sys_option": 1004, "name": "faktury", "stretch": 2, "id_sys_view": 1001},
  {"id_sys_const_list-window_component": 94, "id_sys_option": 1005, "name": "pozycje", "stretch": 1, "relations": [{"id_sys_const_list-window_component": 94, "id_sys_option": 1004, "name": "faktury", "id_sys_field-detail": 100501}]}]', NULL),
  (1006, 'Pracownicy', 1006, '[
  {"id_sys_const_list-window_component": 94, "id_sys_option": 1006, "name": "pracownicy", "stretch": 1}]', NULL),
  (1007, 'Terminarz', 1008, '[
  {"id_sys_const_list-window_component": 95, "id_sys_option": 1008, "name": "terminarz", "stretch": 1, "main_resource": [{"id_sys_const_list-window_component": 94, "id_sys_option": 1006, "name": "zasoby", "id_resource_definition": 1}]}]', NULL),
  (1008, 'Zadania', 1008, '[
  {"id_sys_const_list-window_component": 94, "id_sys_option": 1008, "name": "zadania", "stretch": 1}]', NULL),
  (1009, 'Grupy zadań', 1007, '[
  {"id_sys_const_list-window_component": 94, "id_sys_option": 1007, "name": "grupy_zadan", "stretch": 1}]', NULL),
  (1010, 'Dostawcy', 1001, '[
  {"id_sys_const_list-window_component": 94, "id_sys_option": 1001, "name": "kontrahenci", "stretch": 1, "id_sys_view": 1002}]', NULL);

-- Views narrow an option's rows with "sql_where", a where text in the same language the viewer
-- sends with its selects.
INSERT INTO sys_view (id, name, id_sys_option, sql_where) VALUES
  (1001, 'Faktury niezapłacone', 1004, '(paid = 0 or paid is null)'),
  (1002, 'Dostawcy', 1001, 'is_supplier = 1'),
  (1003, 'Zadania do wykonania', 1008, '(done = 0 or done is null)');

-- Actions: 22 opens a browse of an option, 23 runs a command.
INSERT INTO sys_action (id, name, "id_sys_const_item-action_type", id_sys_option, id_sys_browse, id_sys_command, "id_sys_const_list-command_type", order_no) VALUES
  (1001, 'Kontrahenci', 22, 1001, 1001, NULL, NULL, 1),
  (1002, 'Grupy towarowe', 22, 1002, 1002, NULL, NULL, 2),
  (1003, 'Towary', 22, 1003, 1003, NULL, NULL, 3),
  (1004, 'Faktury sprzedaży', 22, 1004, 1004, NULL, NULL, 4),
  (1005, 'Faktury niezapłacone', 22, 1004, 1005, NULL, NULL, 5),
  (1006, 'Pracownicy', 22, 1006, 1006, NULL, NULL, 6),
  (1007, 'Terminarz', 22, 1008, 1007, NULL, NULL, 7),
  (1008, 'Zadania', 22, 1008, 1008, NULL, NULL, 8),
  (1009, 'Grupy zadań', 22, 1007, 1009, NULL, NULL, 9),
  (1010, 'Oznacz jako zapłacone', 23, 1004, NULL, 1001, 47, 10),
  (1011, 'Użytkownicy', 22, 8, NULL, NULL, NULL, 11),
  (1012, 'Dostawcy', 22, 1001, 1010, NULL, NULL, 12);

-- Built-in actions (type 51): the row's id names the operation the window runs.
INSERT INTO sys_action (id, name, "id_sys_const_item-action_type", id_sys_option, id_sys_browse, id_sys_command, "id_sys_const_list-command_type", order_no) VALUES
  (29, 'Dodaj', 51, NULL, NULL, NULL, NULL, NULL),
  (30, 'Popraw', 51, NULL, NULL, NULL, NULL, NULL),
  (31, 'Pokaż', 51, NULL, NULL, NULL, NULL, NULL),
  (32, 'Usuń', 51, NULL, NULL, NULL, NULL, NULL),
  (41, 'Odśwież', 51, NULL, NULL, NULL, NULL, NULL);

-- The main menu: rows without "id_sys_menu" are top-level entries.
INSERT INTO sys_menu (id, name, id_sys_action, id_sys_menu, order_no) VALUES
  (1001, 'Kartoteki', NULL, NULL, 1),
  (1002, 'Kontrahenci', 1001, 1001, 1),
  (1003, 'Dostawcy', 1012, 1001, 2),
  (1004, 'Towary', 1003, 1001, 3),
  (1005, 'Grupy towarowe', 1002, 1001, 4),
  (1006, 'Pracownicy', 1006, 1001, 5),
  (1010, 'Sprzedaż', NULL, NULL, 2),
  (1011, 'Faktury sprzedaży', 1004, 1010, 1),
  (1012, 'Faktury niezapłacone', 1005, 1010, 2),
  (1020, 'Terminarz', NULL, NULL, 3),
  (1021, 'Terminarz', 1007, 1020, 1),
  (1022, 'Zadania', 1008, 1020, 2),
  (1023, 'Grupy zadań', 1009, 1020, 3),
  (1030, 'System', NULL, NULL, 9),
  (1031, 'Użytkownicy', 1011, 1030, 1);

-- Commands of the company and of the scheduler (the scheduler's own commands have the ids
-- (2 << 32) + 3 and (2 << 32) + 4 and no definition row).
INSERT INTO sys_command (id, name, "id_sys_const_item-command_type", "id_sys_const_list-refresh_type", show_succes_result, description) VALUES
  (1001, 'Oznacz jako zapłacone', 47, 369, 1, 'Oznacza zaznaczone faktury jako zapłacone.');

INSERT INTO srv_command (id, name, id_sys_option, answer, sql) VALUES
  (1001, 'Oznacz jako zapłacone', 1004, '{"success": 1, "msg": "Faktury oznaczono jako zapłacone."}',
   'UPDATE invoice SET paid = 1 WHERE id = :id_row;'),
  ((2 << 32) + 3, 'drop_on_calendar', 1008, '{"success": 1}',
   'UPDATE task SET date_to = strftime(''%Y-%m-%d %H:%M:%S'', :act_date, ''+'' || round((julianday(date_to) - julianday(date_from)) * 86400) || '' seconds''),
                    date_from = :act_date
     WHERE id = :row_id AND :option_id = 1008;'),
  ((2 << 32) + 4, 'remove_task_command', 1008, '{"success": 1}',
   'DELETE FROM task WHERE id = :target_task_id;');

-- Scripts are run by the server; these answer with fixed results.
INSERT INTO sys_script (id, script_name, "id_sys_const_list-script_type", static, description) VALUES
  (1001, 'czy_firma_demonstracyjna', 33, 1, 'Warunek: zawsze spełniony w firmie demonstracyjnej.'),
  (1002, 'nazwa_firmy', 33, 1, 'Nazwa firmy demonstracyjnej.');

INSERT INTO srv_script (id, answer) VALUES
  (1001, '{"success": 1, "result": 1}'),
  (1002, '{"success": 1, "result": "Velmora Demo Sp. z o.o."}');
