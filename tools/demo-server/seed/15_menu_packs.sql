-- Menu packs: the employees' pack "Pracownik" lists the entries its users see (its users have it as
-- their only pack), among them one whose action the group may not run (drawn grey, refused when
-- clicked); it lists nothing of "System", whose only entry the group may not see, so that no empty
-- menu shows. A second pack "Kierownik" for administrators, who may switch between both.

-- The group's refused action gets a menu entry.
INSERT INTO sys_menu (id, name, id_sys_action, id_sys_menu, order_no) VALUES
  (1013, 'Oznacz jako zapłacone', 1010, 1010, 3);

UPDATE sys_pack_menu SET menus =
  '[{"id_sys_menu": 1001}, {"id_sys_menu": 1002}, {"id_sys_menu": 1004}, {"id_sys_menu": 1010}, {"id_sys_menu": 1011}, {"id_sys_menu": 1012}, {"id_sys_menu": 1013}]'
  WHERE id = (2000 << 32) + 1;

INSERT INTO sys_pack_menu (id, name, code, description, menus, custom_menus) VALUES
  ((2000 << 32) + 2, 'Kierownik', 'KIER', 'Menu kierowników: terminarz i sprzedaż.',
   '[{"id_sys_menu": 1020}, {"id_sys_menu": 1021}, {"id_sys_menu": 1022}, {"id_sys_menu": 1023}]',
   '[{"id_sys_menu": 1010}, {"id_sys_menu": 1011}]');
