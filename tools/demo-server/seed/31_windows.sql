-- The user's settings of a sub-table row's window are kept by its table domain, as those of an
-- option's window are kept by the option: the settings table has that key column too.

INSERT INTO sys_field (id, id_sys_option, "id_sys_table_domain-parent", fieldname, title, "id_sys_const_item-domain", "id_sys_option-rel", "id_sys_table_domain-fk", id_sys_const_list, ident, required, calculated, field_relation_to_show, param_domain, "id_sys_option-pos") VALUES
  (13001, 26, NULL, 'id_sys_table_domain', 'Domena tabelowa', 8, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);

-- @sync
