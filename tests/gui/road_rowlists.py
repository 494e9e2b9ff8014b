#!/usr/bin/python3
"""Sub-tables of a record through the real program: a task's resources and a contractor's
delivery address.

  rowlists  sign in as admin to the company of full access; the pack "Kierownik";
            "Terminarz > Zadania" as a tab; Enter on a task opens its window
            inside the screen; the tab's grid sums the hours of each task's resources and the
            window's grid of "Zasoby" shows them; its "Postęp" reads "3/4" in the tab's grid; a changed "Uwagi"
            and "Zapisz" write the task with its resources as an array of rows without ids; opened
            again, Delete and "Tak" on each resource empty "Zasoby", and "Zapisz" writes the task
            without them: the tasks' grid sums no hours for it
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
        self.s.click_menu_item(item, "the menu's entry")
        self.s.wait_for(lambda: self.s.find(self.main, name="Terminarz", role=MENU_ROLES), OPEN,
                        'the menu "Terminarz" of the pack "Kierownik"')

    def open_tasks(self):
        self.open_from_menu("Terminarz", "Zadania", "Zadania")

    def task_opens(self):
        # After a save the grid reads its rows again: a row is there to click once it shows.
        cell = self.s.wait_for(lambda: self.first_data_cell(self.tab_grid), OPEN,
                               "the tasks' first row shown in the grid")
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
        resources = self.resources_grid()
        if resources is None:
            raise StepFailure('the task\'s window shows no grid of "Zasoby" with "Godziny"')
        rows, _ = self.rows(resources, ("Godziny",))
        if not rows or not rows[0].get("Godziny"):
            raise StepFailure(f'the grid of "Zasoby" shows no hours: {rows}')

    def resources_grid(self):
        return next((g for g in self.grids(self.editor)
                     if self.s.find(g, name="Godziny", role="table column header")), None)

    def progress_reads_as_a_fraction(self):
        """A task's progress, a row of a numerator and a denominator, reads "3/4" in the tasks'
        grid (a whole one as "1"); the task's window lists it as its row."""
        task = self.current_row(self.tab_grid) or {}
        if task.get("Postęp") != "3/4":
            raise StepFailure(f'the opened task\'s "Postęp" reads {task.get("Postęp")!r} in the '
                              f"tasks' grid, not \"3/4\": {task}")
        shown = [row.get("Postęp") for row in self.rows(self.tab_grid, ("Postęp",))[0]]
        if "1" not in shown:
            raise StepFailure(f'no task\'s "Postęp" reads "1" for one whole: {shown}')
        fraction = next((g for g in self.grids(self.editor)
                         if self.s.find(g, name="Licznik", role="table column header")), None)
        if fraction is None:
            raise StepFailure('the task\'s window shows no grid of "Postęp" with "Licznik"')
        rows, _ = self.rows(fraction, ("Licznik", "Mianownik"))
        if rows != [{"Licznik": "3", "Mianownik": "4"}]:
            raise StepFailure(f'the task\'s "Postęp" lists {rows}, not its one row 3 and 4')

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

    def every_resource_removed(self):
        """Delete on each row of "Zasoby" and "Tak" on the question, until the grid is empty."""
        grid = self.s.wait_for(self.resources_grid, OPEN, 'the grid of "Zasoby"')
        while True:
            left = len(self.rows(grid, ("Godziny",))[0])
            if left == 0:
                break
            cell = self.first_data_cell(grid)
            if cell is None:
                raise StepFailure(f'the grid of "Zasoby" lists {left} rows but shows no cell')
            self.click(cell, 'a row of "Zasoby"')
            self.s.wait_for(lambda: self.current_row(grid), OPEN,
                            'the clicked resource to become the current row of "Zasoby"')
            self.s.key("Delete")
            question = self.s.wait_for(lambda: self.window_with(self.DELETE_QUESTION), OPEN,
                                       f'the question "{self.DELETE_QUESTION}" after Delete')
            yes = self.button(question, "Tak")
            if yes is None:
                raise StepFailure('the delete question has no button "Tak"')
            self.s.click_node(yes)
            self.s.wait_for(lambda: len(self.rows(grid, ("Godziny",))[0]) == left - 1, OPEN,
                            f'"Zasoby" to list {left - 1} rows after "Tak"')
        if self.s.server_log_lines('"action":"delete"'):
            raise StepFailure("removing a resource deleted a row at the server")

    def task_saved_without_resources(self):
        """A sub-table without rows writes nothing, so the task goes without "resources" and
        the server keeps none: the tasks' grid sums no hours for it any more."""
        update = '"action":"update","data":{"name":"task"'
        before = len(self.s.server_log_lines(update))
        self.press(self.editor, "Zapisz", "z")
        self.s.wait_for(lambda: self.edit_window() is None, SAVE,
                        'the task\'s window to close after "Zapisz"')
        self.s.wait_for_log(update, SAVE, "the task's update at the demo server", after=before)
        written = self.s.server_log_lines(update)[-1]
        if '"resources"' in written:
            raise StepFailure(f'the update still carries "resources": {written[:400]}')
        self.s.wait_for(lambda: (self.current_row(self.tab_grid) or {}).get("Godziny") == "",
                        SAVE, 'the saved task\'s "Godziny" in the tasks\' grid to be empty (it '
                        f'reads {(self.current_row(self.tab_grid) or {}).get("Godziny")!r})')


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


    CONTACTS_TAB = "2. Osoby kontaktowe"

    def contacts_of(self, contractor, wanted):
        """Opens the contractor's window from the tab's grid, brings its contact persons to the
        front and waits for their grid to list exactly the wanted names; "Anuluj" closes it."""
        def cell():
            for index in range(min(self.tab_grid.get_child_count(), 400)):
                node = self.tab_grid.get_child_at_index(index)
                if node is not None and self.s.role(node) == "table cell" and \
                        self.s.name(node) == contractor:
                    return node
            return None

        self.s.click_node(self.s.wait_for(cell, OPEN, f'the contractor "{contractor}"'))
        self.s.wait_for(lambda: (self.current_row(self.tab_grid) or {}).get("Nazwa") ==
                        contractor, OPEN, f'"{contractor}" to become the current row')
        self.s.key("Return")
        self.editor = self.s.wait_for(self.edit_window, OPEN,
                                      f'the window of "{contractor}" with "Zapisz"')
        tab = self.s.wait_for(lambda: self.s.find(self.editor, name=self.CONTACTS_TAB,
                                                  role="page tab"), OPEN,
                              f'the tab "{self.CONTACTS_TAB}" of "{contractor}"')
        self.click(tab, f'the tab "{self.CONTACTS_TAB}"')

        def names():
            grid = next((g for g in self.grids(self.editor)
                         if self.s.find(g, name="Imię i nazwisko", role="table column header")),
                        None)
            if grid is None:
                return None
            return sorted(r.get("Imię i nazwisko") for r in
                          self.rows(grid, ("Imię i nazwisko",))[0])

        self.s.wait_for(lambda: names() == sorted(wanted), OPEN,
                        f'the contacts of "{contractor}" to list {sorted(wanted)} (they list '
                        f"{names()})")
        self.press(self.editor, "Anuluj", "a")
        self.s.wait_for(lambda: self.edit_window() is None, OPEN,
                        f'the window of "{contractor}" to close after "Anuluj"')

    def first_contacts_shown(self):
        self.contacts_of(self.CONTRACTOR, ["Anna Lipińska", "Piotr Zieliński"])

    def next_contacts_shown(self):
        """Another record's window lists its own contacts, not the last window's."""
        self.contacts_of("Kowalski i Synowie s.c.", ["Jan Kowalski"])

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
        ("the task's progress reads as the fraction 3/4", r.progress_reads_as_a_fraction),
        ("Zapisz writes the task with its resources without ids", r.task_saved_with_resources),
        ("Enter opens the saved task again", r.task_opens, r.double_click_opens),
        ("Delete and Tak on each row of Zasoby leave it empty", r.every_resource_removed),
        ("Zapisz writes the task with no resources left", r.task_saved_without_resources),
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
        ("the contractor's contact persons are listed on their tab", r.first_contacts_shown),
        ("another contractor's window lists its own contact persons", r.next_contacts_shown),
        ("the main window closes and LOGOUT reaches the server", r.close_main_window),
    ]


if __name__ == "__main__":
    sys.exit(main({"rowlists": rowlists, "rowlists-address": rowlists_address}))
