#!/usr/bin/python3
"""Sub-tables of a record through the real program: a task's resources and a contractor's
delivery address.

  rowlists  sign in as admin to the company of full access; the pack "Kierownik";
            "Terminarz > Zadania" as a tab; Enter on a task opens its window
            inside the screen; the tab's grid sums the hours of each task's resources and the
            window's grid of "Zasoby" shows them; a changed "Uwagi" and "Zapisz" write the task
            with its resources as an array of rows without ids
  rowlists-address
            sign in as demo; "Kartoteki > Kontrahenci" as a tab; Enter on "Zielarnia Pod Lipą
            Sp. z o.o." opens its window, whose delivery address (a sub-table of one row) stands
            as a form under the contractor's own address; a changed "Miejscowość" of it and
            "Zapisz" write the contractor with the address as one row without an id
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


class DeliveryAddressRoad(Road):
    """The contractor's delivery address: a sub-table of one row laid out as a form inside the
    contractor's window, under the contractor's own address."""

    CONTRACTOR = "Zielarnia Pod Lipą Sp. z o.o."

    def contractor_cell(self):
        for index in range(min(self.tab_grid.get_child_count(), 400)):
            cell = self.tab_grid.get_child_at_index(index)
            if cell is not None and self.s.role(cell) == "table cell" and \
                    self.s.name(cell) == self.CONTRACTOR:
                return cell
        return None

    def delivery_city(self):
        """The lower of the two editors "Miejscowość": the contractor's own is the upper."""
        edits = [n for n in self.s.find_all(self.editor, name="Miejscowość", role="text")
                 if self.s.extents(n)[3] > 0]
        if len(edits) != 2:
            return None
        return max(edits, key=lambda n: self.s.extents(n)[1])

    def contractor_opens(self):
        cell = self.s.wait_for(self.contractor_cell, OPEN, f'the contractor "{self.CONTRACTOR}"')
        self.s.click_node(cell)
        self.s.wait_for(lambda: (self.current_row(self.tab_grid) or {}).get("Nazwa") ==
                        self.CONTRACTOR, OPEN, f'"{self.CONTRACTOR}" to become the current row')
        self.s.key("Return")
        self.editor = self.s.wait_for(self.edit_window, OPEN,
                                      f'the window of "{self.CONTRACTOR}" with "Zapisz"')

    def address_shown(self):
        city = self.s.wait_for(self.delivery_city, OPEN,
                               'a second "Miejscowość", of the delivery address')
        self.s.wait_for(lambda: (self.s.text(city) or "").strip() == "Pruszków", OPEN,
                        f'the delivery address to read "Pruszków" (it reads '
                        f'{self.s.text(city)!r})')
        self.inside_screen(city, 'the delivery address\'s "Miejscowość"')

    def address_saved(self):
        city = self.delivery_city()
        self.click(city, 'the delivery address\'s "Miejscowość"')
        self.s.wait_for(lambda: self.s.has_state(city, "FOCUSED"), OPEN,
                        'the delivery address\'s "Miejscowość" to take the keys')
        if not self.s.has_state(city, "EDITABLE") or self.s.has_state(city, "READ_ONLY"):
            raise StepFailure('the delivery address\'s "Miejscowość" takes no typing')
        self.s.key("End")
        for _ in "Pruszków":
            self.s.key("BackSpace")
        self.s.type_text("Radom")
        self.s.wait_for(lambda: (self.s.text(city) or "").strip() == "Radom", OPEN,
                        'the delivery address to read "Radom"')
        update = '"action":"update","data":{"name":"contractor"'
        before = len(self.s.server_log_lines(update))
        self.press(self.editor, "Zapisz", "z")
        self.s.wait_for(lambda: self.edit_window() is None, SAVE,
                        'the contractor\'s window to close after "Zapisz"')
        self.s.wait_for_log(update, SAVE, "the contractor's update at the demo server",
                            after=before)
        written = self.s.server_log_lines(update)[-1]
        start = written.find('"delivery_address":[{')
        if start < 0:
            raise StepFailure(f'the update carries no "delivery_address" row: {written[:400]}')
        row = written[start:written.find("]", start) + 1]
        if '"id"' in row or row.count("{") != 1 or "Radom" not in row or \
                "ul. Magazynowa 4" not in row:
            raise StepFailure(f"the delivery address is not written as its one row, without an "
                              f'id, with the city typed and the street kept: {row}')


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


def rowlists_address(s):
    r = DeliveryAddressRoad(s)
    return [
        ("the login window appears", r.login_window_appears),
        ("the demo company fills in its user", r.demo_company_fills_in_the_user,
         r.type_demo_login),
        ("Zaloguj signs in as demo and shows the main window", r.sign_in),
        ("Kartoteki > Kontrahenci opens as a tab", r.open_contractors),
        ("Enter on a contractor opens its window", r.contractor_opens),
        ("the delivery address stands as a form under the contractor's own", r.address_shown),
        ("Zapisz writes the delivery address as one row without an id", r.address_saved),
        ("the main window closes and LOGOUT reaches the server", r.close_main_window),
    ]


if __name__ == "__main__":
    sys.exit(main({"rowlists": rowlists, "rowlists-address": rowlists_address}))
