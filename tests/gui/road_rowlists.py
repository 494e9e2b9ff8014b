#!/usr/bin/python3
"""A task's resources, a sub-table of the task, through the real program.

  rowlists  sign in as admin to the company of full access; the pack "Kierownik";
            "Terminarz > Zadania" as a tab; Enter on a task opens its window
            inside the screen; the tab's grid sums the hours of each task's resources and the
            window's grid of "Zasoby" shows them; a changed "Uwagi" and "Zapisz" write the task
            with its resources as an array of rows without ids
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from guilayer import StepFailure, main  # noqa: E402
from road import MENU_ROLES, OPEN, SAVE, Road  # noqa: E402


class RowListsRoad(Road):
    """The steps of a task's resources."""

    def manager_pack_chosen(self):
        """Admin switches to the menu pack "Kierownik", which holds "Terminarz"."""
        top = self.s.wait_for(lambda: self.s.find(self.main, name="Zestawy menu",
                                                  role=MENU_ROLES), OPEN,
                              'the menu "Zestawy menu"')
        self.s.click_node(top)
        item = self.s.wait_for(
            lambda: next((n for w in self.s.windows()
                          for n in self.s.find_all(w, name="Kierownik", role=MENU_ROLES)),
                         None), OPEN, 'the pack "Kierownik" in "Zestawy menu"')
        self.s.click_node(item)
        self.s.wait_for(lambda: self.s.find(self.main, name="Terminarz", role=MENU_ROLES), OPEN,
                        'the menu "Terminarz" of the pack "Kierownik"')

    def open_tasks(self):
        self.open_from_menu("Terminarz", "Zadania", "Zadania")

    def task_opens(self):
        cell = self.first_data_cell(self.tab_grid)
        self.s.click_node(cell)
        self.s.wait_for(lambda: self.current_row(self.tab_grid), OPEN,
                        "the clicked task to become the grid's current row")
        self.s.key("Return")
        self.editor = self.s.wait_for(self.edit_window, OPEN,
                                      'the task\'s edit window with "Zapisz" after Enter')

    def resources_shown(self):
        """The tab's grid sums each task's hours; the task's window shows its resources."""
        headers = [self.s.name(n) for n in self.s.find_all(self.tab_grid,
                                                           role="table column header")]
        if "Godziny" not in headers:
            raise StepFailure(f'the tasks\' grid has no column "Godziny" of summed hours: '
                              f"{headers}")
        resources = next((g for g in self.grids(self.editor)
                          if self.s.find(g, name="Godziny", role="table column header")), None)
        if resources is None:
            raise StepFailure('the task\'s window shows no grid of "Zasoby" with "Godziny"')
        rows, _ = self.rows(resources, ("Godziny",))
        if not rows or not rows[0].get("Godziny"):
            raise StepFailure(f'the grid of "Zasoby" shows no hours: {rows}')

    def task_saved_with_resources(self):
        notes = self.focus_field(self.editor, "Uwagi")
        self.s.key("ctrl+End")
        self.s.type_text(" Test")
        self.s.wait_for(lambda: (self.s.text(notes) or "").endswith(" Test"), OPEN,
                        'the task\'s "Uwagi" to end with " Test"')
        before = len(self.s.server_log_lines('"action":"update"'))
        self.press(self.editor, "Zapisz", "z")
        self.s.wait_for(lambda: self.edit_window() is None, SAVE,
                        'the task\'s window to close after "Zapisz"')
        self.s.wait_for_log('"action":"update"', SAVE, "the task's update at the demo server",
                            after=before)
        update = self.s.server_log_lines('"action":"update"')[-1]
        start = update.find('"resources":[{')
        if start < 0:
            raise StepFailure(f'the update carries no "resources" array: {update[:400]}')
        rows = update[start:update.find("]", start)]
        if '"id"' in rows or '"hours"' not in rows:
            raise StepFailure(f"the resources are not written as rows without ids with their "
                              f"hours: {rows}")


def rowlists(s):
    r = RowListsRoad(s)
    return [
        ("the login window appears", r.login_window_appears),
        ("the company of full access is picked and admin's login typed", r.type_admin_login),
        ("Zaloguj signs in as admin and shows the main window", r.sign_in),
        ("Zestawy menu > Kierownik shows Terminarz", r.manager_pack_chosen),
        ("Terminarz > Zadania opens as a tab", r.open_tasks),
        ("Enter on a task opens its edit window", r.task_opens, r.double_click_opens),
        ("the task's window lies inside the screen with Zapisz and Anuluj", r.edit_window_fits,
         lambda: None),
        ("the hours are summed in the grid and shown in Zasoby", r.resources_shown),
        ("Zapisz writes the task with its resources without ids", r.task_saved_with_resources),
        ("the main window closes and LOGOUT reaches the server", r.close_main_window),
    ]


if __name__ == "__main__":
    sys.exit(main({"rowlists": rowlists}))
