-- Report 1 is the system's print of a list: "Drukuj" of a browse that has no report of its own,
-- and of a group browse, prints the rows the window shows with the columns it shows, landscape,
-- under the window's title and the day it was printed; the table's first line names the filter
-- and the search text that limit the rows, and the sums of the amount columns close it.

INSERT INTO sys_report (id, name, id_sys_option, "id_sys_const_list-report_type", "id_sys_const_list-print_orientation", filename, copy_count, write_to_row, save_sets, "id_sys_const_list-print_oryg_copy", "id_sys_const_list-print_footer", left_margin, right_margin, top_margin, bottom_margin, component_list, footer_component_list) VALUES
  (1, 'Wydruk listy', NULL, 50, 220, 'lista', 1, NULL, NULL, 197, 327, 10, 10, 10, 10, '[
  {"name": "tytul", "text_value": "<?$actoption.title?>", "font_size": 14, "bold": true},
  {"name": "data", "text_value": "Stan na dzień <?$actdate?>", "font_size": 9},
  {"name": "odstep", "id_sys_const_list-print_component_type": "55", "min_height": 3},
  {"name": "lista", "id_sys_const_list-print_component_type": "58", "id_sys_const_list-summary_type": "210"}]',
  NULL);
