-- The copy markings the print options window offers (constant list 76): the ids are the
-- system's own, as the report maker reads them.

INSERT INTO sys_const_list (id, name, title) VALUES
  (76, 'print_oryg_kind', 'Oznaczenie egzemplarzy wydruku');

INSERT INTO sys_const_item (id, id_sys_const_list, name, title, order_no) VALUES
  (385, 76, 'no_marking', 'Bez oznaczenia', 1),
  (386, 76, 'original_and_copy', 'Oryginał i kopia', 2),
  (387, 76, 'duplicate', 'Duplikat', 3),
  (388, 76, 'original', 'Oryginał', 4),
  (389, 76, 'copy', 'Kopia', 5);

-- Edit form 2:87 asks how a printed document is sent: the customer, the message template, the
-- subject and text, the mail server to use, the sender and the receiver. Its fields belong to
-- an option of their own that holds no rows.
INSERT INTO sys_option (id, name, title, "id_sys_const_item-option_type", id_sys_edit_form, id_sys_browse, is_tree, commit_needed) VALUES
  (17001, 'document_sending', 'Wysyłka dokumentów', 31, NULL, NULL, NULL, NULL);

INSERT INTO sys_field (id, id_sys_option, "id_sys_table_domain-parent", fieldname, title, "id_sys_const_item-domain", "id_sys_option-rel", "id_sys_table_domain-fk", id_sys_const_list, ident, required, calculated, field_relation_to_show, param_domain, "id_sys_option-pos") VALUES
  (17010, 17001, NULL, 'id_customer', 'Odbiorca dokumentów', 3, (2 << 32) + 2, NULL, NULL, NULL, NULL, NULL, 'name', NULL, NULL),
  (17011, 17001, NULL, 'use_email', 'Wyślij e-mailem', 4, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (17012, 17001, NULL, 'id_sys_message_template-email', 'Szablon wiadomości', 3, 67, NULL, NULL, NULL, NULL, NULL, 'name', NULL, NULL),
  (17013, 17001, NULL, 'topic', 'Temat', 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (17014, 17001, NULL, 'message', 'Treść wiadomości', 15, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (17015, 17001, NULL, 'use_client_server', 'Przez serwer poczty firmy', 4, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (17016, 17001, NULL, 'use_velmora_server', 'Przez serwis Velmora', 4, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (17017, 17001, NULL, 'sender_email', 'Adres nadawcy', 217, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (17018, 17001, NULL, 'email', 'Adres odbiorcy', 217, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);

INSERT INTO sys_edit_form (id, name, title, id_sys_option, tabsheets, min_width, min_height, only_used_components) VALUES
  ((2 << 32) + 87, 'document_sending', 'Wysyłka elektroniczna dokumentów', 17001, '[
  {"name": "wysylka", "title": "Wysyłka", "layout_columns": [{"stretch": 1}, {"stretch": 1}], "components": [
    {"id_sys_const_list-window_component": 93, "id_sys_field": 17010, "x": 1, "y": 1, "width_x": 1},
    {"id_sys_const_list-window_component": 93, "id_sys_field": 17011, "x": 2, "y": 1, "width_x": 1},
    {"id_sys_const_list-window_component": 93, "id_sys_field": 17012, "x": 1, "y": 2, "width_x": 2},
    {"id_sys_const_list-window_component": 93, "id_sys_field": 17013, "x": 1, "y": 3, "width_x": 2},
    {"id_sys_const_list-window_component": 93, "id_sys_field": 17014, "x": 1, "y": 4, "width_x": 2},
    {"id_sys_const_list-window_component": 93, "id_sys_field": 17015, "x": 1, "y": 5, "width_x": 1},
    {"id_sys_const_list-window_component": 93, "id_sys_field": 17016, "x": 2, "y": 5, "width_x": 1},
    {"id_sys_const_list-window_component": 93, "id_sys_field": 17017, "x": 1, "y": 6, "width_x": 1},
    {"id_sys_const_list-window_component": 93, "id_sys_field": 17018, "x": 2, "y": 6, "width_x": 1}]}]', 560, 360, 1);

-- @sync

-- Print templates: saved print settings (option 74) of the sales invoice, listed in the print
-- options' "Szablon wydruku" through the built-in template lookup (155). Row 1 is the system's
-- own template, offered for every report: the report as defined, nothing changed.
INSERT INTO sys_action (id, name, "id_sys_const_item-action_type", id_sys_option, id_sys_browse, id_sys_command, "id_sys_const_list-command_type", order_no) VALUES
  (155, 'Szablony wydruku', 22, 74, NULL, NULL, NULL, NULL);

INSERT INTO sys_filter_cond_settings (id, id_sys_filtrer_cond, id_sys_view, id_sys_report, name, description, one_user_only, id_sys_user, default_settings, value) VALUES
  (1, NULL, NULL, NULL, 'Wydruk standardowy', 'Raport tak, jak go zdefiniowano.', NULL, NULL, NULL, '{}'),
  ((2000 << 32) + 20001, NULL, NULL, 12010, 'Faktura z numerem rachunku', 'Uwagi zastąpione numerem rachunku firmy do przelewu.', NULL, NULL, NULL,
   '{"report":{"components":{"uwagi":{"new_text":"Płatność przelewem na rachunek 77 1140 2004 0000 3502 7654 3210."}}}}'),
  ((2000 << 32) + 20002, NULL, NULL, 12010, 'Faktura uproszczona', 'Bez danych nabywcy, dla sprzedaży do 450 zł brutto.', NULL, NULL, NULL,
   '{"report":{"components":{"nabywca":{"not_visible":true}}}}');
