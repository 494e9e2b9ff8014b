-- The goods a sales clerk chooses for an invoice's line: a list of every good, which the text
-- typed over the line's "Towar" narrows by name (beside the groups' tree of "Kartoteki > Towary"
-- the goods of one group at a time would show).
INSERT INTO sys_browse (id, caption, id_sys_option, components, layout_columns) VALUES
  (4601, 'Wybór towaru', 1003, '[
  {"id_sys_const_list-window_component": 94, "id_sys_option": 1003, "name": "towary", "stretch": 1}]', NULL);

INSERT INTO sys_action (id, name, "id_sys_const_item-action_type", id_sys_option, id_sys_browse, id_sys_command, "id_sys_const_list-command_type", order_no) VALUES
  (4601, 'Towary', 22, 1003, 4601, NULL, NULL, NULL);

UPDATE sys_field SET id_sys_action = 4601 WHERE id = 100503;
