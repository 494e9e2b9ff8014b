-- Sending printed documents by e-mail: the company's mail settings (parameter 2:19), message
-- templates (option 67) whose receiver follows the printed row, and the customers (option 2:2)
-- that invoices name in "id_customer", each with the address the invoice goes to.

INSERT INTO sys_option (id, name, title, "id_sys_const_item-option_type", id_sys_edit_form, id_sys_browse, is_tree, commit_needed) VALUES
  (67, 'sys_message_template', 'Szablony wiadomości', 31, NULL, NULL, NULL, NULL),
  ((2 << 32) + 2, 'customer', 'Odbiorcy dokumentów', 31, NULL, NULL, NULL, NULL);

INSERT INTO sys_field (id, id_sys_option, "id_sys_table_domain-parent", fieldname, title, "id_sys_const_item-domain", "id_sys_option-rel", "id_sys_table_domain-fk", id_sys_const_list, ident, required, calculated, field_relation_to_show, param_domain, "id_sys_option-pos") VALUES
  (15500, 67, NULL, 'name', 'Nazwa', 1, NULL, NULL, NULL, 1, 1, NULL, NULL, NULL, NULL),
  (15501, 67, NULL, 'title', 'Temat', 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (15502, 67, NULL, 'contents', 'Treść', 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (15503, 67, NULL, 'receiver_path', 'Odbiorca', 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (15510, (2 << 32) + 2, NULL, 'name', 'Nazwa', 1, NULL, NULL, NULL, 1, 1, NULL, NULL, NULL, NULL),
  (15511, (2 << 32) + 2, NULL, 'email', 'E-mail', 217, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (15520, 1004, NULL, 'id_customer', 'Odbiorca dokumentów', 3, (2 << 32) + 2, NULL, NULL, NULL, NULL, NULL, 'name', NULL, NULL);

-- Edit form 46 asks the name, description and default flag of a print setting being saved.
INSERT INTO sys_edit_form (id, name, title, id_sys_option, tabsheets, min_width, min_height, only_used_components) VALUES
  (46, 'sys_print_settings', 'Zapisanie ustawień wydruku', 74, '[
  {"name": "dane", "title": "Ustawienia", "layout_columns": [{"stretch": 1}], "components": [
    {"id_sys_const_list-window_component": 93, "id_sys_field": 7404},
    {"id_sys_const_list-window_component": 93, "id_sys_field": 7405},
    {"id_sys_const_list-window_component": 93, "id_sys_field": 7408}]}]', 420, 240, NULL);

-- @sync

INSERT INTO sys_message_template (id, name, title, contents, receiver_path) VALUES
  ((2000 << 32) + 15500, 'Faktura sprzedaży', 'Faktura od Velmora Demo Sp. z o.o.',
   'Dzień dobry,<br>w załączeniu przesyłamy fakturę. Prosimy o terminową płatność.', ''),
  ((2000 << 32) + 15501, 'Faktura do księgowości', 'Faktura do zaksięgowania',
   'Dzień dobry,<br>przesyłamy fakturę do zaksięgowania.', 'ksiegowosc@zielarnia.invalid');

INSERT INTO customer (id, name, email) VALUES
  ((2000 << 32) + 15500, 'Zielarnia Pod Lipą Sp. z o.o.', 'faktury@zielarnia.invalid'),
  ((2000 << 32) + 15501, 'Kowalski i Synowie s.c.', 'kontakt@kowalscy.invalid'),
  ((2000 << 32) + 15502, 'Pub O''Brien Sp. z o.o.', NULL);

UPDATE invoice SET id_customer = (2000 << 32) + 15500 WHERE id_contractor = (2000 << 32) + 1;
UPDATE invoice SET id_customer = (2000 << 32) + 15501 WHERE id_contractor = (2000 << 32) + 2;
UPDATE invoice SET id_customer = (2000 << 32) + 15502 WHERE id_contractor = (2000 << 32) + 4;

-- The company's own mail server; the forward service is used where it is not configured.
INSERT INTO sys_param (id, name, description, "id_sys_const_list-param_access", param_domain, value) VALUES
  ((2 << 32) + 19, 'mail_settings', 'Ustawienia wysyłki poczty', 140,
   '[{"caption": "Ustawienia poczty", "id_sys_const_list-domain": 1}]',
   json_quote('[{"mail_config":[{"out_host":"poczta.velmora-demo.invalid","out_port":587,"user":"faktury","password":"","sender_address":"faktury@velmora-demo.invalid","sender_name":"Velmora Demo Sp. z o.o."}],"sender_email":"faktury@velmora-demo.invalid","title":"","text":"","bcc":""}]'));

-- A report may choose its message template by a script run for the printed row: invoices of the
-- customer whose invoices are booked by its accounting get the template addressed there; for
-- any other the script answers nothing and the report's own template holds.
INSERT INTO sys_script (id, script_name, "id_sys_const_list-script_type", static, description) VALUES
  (3601, 'szablon_wysylki_faktury', 32, NULL, 'Szablon wiadomości faktury według odbiorcy dokumentów.');

INSERT INTO srv_script (id, answer, sql) VALUES
  (3601, '{"success": 1, "result": ""}',
   'SELECT json_object(''success'', 1, ''result'', CAST((2000 << 32) + 15501 AS TEXT))
     WHERE CAST(json_extract(:data, ''$._sys_row.id_customer'') AS INTEGER) = (2000 << 32) + 15500');
