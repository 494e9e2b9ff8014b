-- The revisions of the server's blocks per option (system option 49), which a support report
-- names for the option the user works in.
INSERT INTO sys_field (id, id_sys_option, "id_sys_table_domain-parent", fieldname, title, "id_sys_const_item-domain", "id_sys_option-rel", "id_sys_table_domain-fk", id_sys_const_list, ident, required, calculated, field_relation_to_show, param_domain, "id_sys_option-pos") VALUES
  (30501, 49, NULL, 'option', 'Opcja', 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (30502, 49, NULL, 'block', 'Blok', 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (30503, 49, NULL, 'rev', 'Rewizja', 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);

-- @sync

INSERT INTO sys_mail_proxy (id, name, option, block, rev) VALUES
  ((2000 << 32) + 30501, 'invoice_header', 'invoice', 'naglowek_faktury', '14'),
  ((2000 << 32) + 30502, 'invoice_positions', 'invoice', 'pozycje_faktury', '9'),
  ((2000 << 32) + 30503, 'goods_prices', 'goods', 'ceny_towarow', '3');
