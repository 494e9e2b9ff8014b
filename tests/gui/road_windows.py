#!/usr/bin/python3
"""A task's edit window through the real program, on an X server without a window manager.

  windows   sign in as admin to the company of full access; the pack "Kierownik";
            "Terminarz > Zadania" as a tab; Enter on a task opens its window, which takes the
            keyboard at once: Escape asks before closing it, without a click into it; opened
            again, its grid of "Zasoby" adds a resource by Insert and another by "Dodaj" of its
            row menu; "Zapisz" writes the task with the three resources, without ids; Insert
            on the tasks' grid opens a new task, whose "Zapisz" with only its name typed names
            "Początek" in an error message, and after its "Ok" the caret stands in "Początek";
            "Anuluj" closes the window and nothing is written
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from guilayer import StepFailure, main  # noqa: E402
from road import MENU_ROLES, OPEN, SAVE  # noqa: E402
from road_rowlists import RowListsRoad  # noqa: E402

CLOSE_QUESTION = "Czy na pewno chcesz zamknąć to okno?"


class WindowsRoad(RowListsRoad):
    """The steps of a task's window and its resources."""

    def open_task(self):
        cell = self.first_data_cell(self.tab_grid)
        self.s.click_node(cell)
        self.s.wait_for(lambda: self.current_row(self.tab_grid), OPEN,
                        "the clicked task to become the grid's current row")
        self.s.key("Return")
        self.editor = self.s.wait_for(self.edit_window, OPEN,
                                      'the task\'s edit window with "Zapisz" after Enter')

    def escape_without_a_click(self):
        """The window opened by Enter has the keyboard: Escape reaches it with no click."""
        self.open_task()

        def question():
            for window in self.s.windows():
                if window == self.editor:
                    continue
                for node in self.s.walk(window):
                    if self.s.role(node) in ("label", "text") and \
                            CLOSE_QUESTION in (self.s.text(node) or self.s.name(node) or ""):
                        return window
            return None

        self.s.key("Escape")
        asked = self.s.wait_for(question, OPEN,
                                f'the question "{CLOSE_QUESTION}" after Escape pressed in the '
                                "task's window without a click into it")
        yes = self.button(asked, "Tak")
        if yes is None:
            raise StepFailure('the question on closing has no button "Tak"')
        self.s.click_node(yes)
        self.s.wait_for(lambda: self.edit_window() is None, OPEN,
                        'the task\'s window to close after "Tak"')

    def resources_grid(self):
        grid = next((g for g in self.grids(self.editor)
                     if self.s.find(g, name="Godziny", role="table column header")), None)
        if grid is None:
            raise StepFailure('the task\'s window shows no grid of "Zasoby" with "Godziny"')
        return grid

    def resource_window(self):
        """The window of one resource: a window with "Zapisz" other than the task's."""
        for window in self.s.windows():
            if window != self.editor and not self.s.find(window, role="menu bar") and \
                    self.button(window, "Zapisz"):
                return window
        return None

    def resource_saved(self, grid, hours, how):
        window = self.s.wait_for(self.resource_window, OPEN,
                                 f'the window of a new resource with "Zapisz" after {how}')
        edit = self.focus_field(window, "Godziny")
        self.s.type_text(hours)
        self.s.wait_for(lambda: (self.s.text(edit) or "").startswith(hours), OPEN,
                        f'the new resource\'s "Godziny" to read {hours!r}')
        self.s.click_node(self.button(window, "Zapisz"))
        self.s.wait_for(lambda: self.resource_window() is None, SAVE,
                        f'the new resource\'s window to close after "Zapisz" ({how})')
        self.s.wait_for(lambda: len(self.rows(grid, ("Godziny",))[0]) == self.resources + 1, SAVE,
                        f'the grid of "Zasoby" to show the resource added by {how}')
        self.resources += 1

    def insert_adds_a_resource(self):
        self.open_task()
        grid = self.resources_grid()
        self.resources = len(self.rows(grid, ("Godziny",))[0])
        cell = self.first_data_cell(grid)
        if cell is None:
            raise StepFailure('the grid of "Zasoby" shows no resource to click')
        self.click(cell, 'a resource of "Zasoby"')
        self.s.key("Insert")
        self.resource_saved(grid, "3", 'Insert in "Zasoby"')

    def row_menu_adds_a_resource(self):
        grid = self.resources_grid()
        cell = self.first_data_cell(grid)
        x, y, w, h = self.s.extents(cell)
        self.s.click(x + w // 2, y + h // 2, button=3)

        def item(name, outside=()):
            for window in self.s.windows():
                if window in (self.main, self.editor) or window in outside:
                    continue
                found = self.s.find(window, name=name, role=MENU_ROLES + ("push button",))
                if found is not None:
                    return window, found
            return None

        menu, add = self.s.wait_for(lambda: item("Dodaj"), OPEN,
                                    'the row menu of "Zasoby" with "Dodaj" after a right click')
        def entry():
            """The first entry of the submenu "Dodaj" opened beside the row menu."""
            for window in self.s.windows():
                if window in (self.main, self.editor, menu):
                    continue
                for node in self.s.walk(window):
                    if self.s.role(node) in MENU_ROLES + ("push button",) and self.s.name(node):
                        return window, node
            return None

        # A user reaches for "Dodaj" first: the category opens its entries under the pointer,
        # whose first one adds, or runs its action when clicked.
        found = self.s.rest_on_menu_item(
            add, 'the new resource\'s window or the entries of "Dodaj"',
            lambda: self.resource_window() or entry(), click_when_nothing_opens=True)
        if isinstance(found, tuple):
            self.s.click_menu_item(found[1], "the menu's entry")
        self.resource_saved(grid, "5", '"Dodaj" in the row menu of "Zasoby"')

    def task_saved_with_new_resources(self):
        # The window's size is written to the user's settings too: only the task's update counts.
        task_update = '"action":"update","data":{"name":"task"'
        before = len(self.s.server_log_lines(task_update))
        self.press(self.editor, "Zapisz", "z")
        self.s.wait_for(lambda: self.edit_window() is None, SAVE,
                        'the task\'s window to close after "Zapisz"')
        self.s.wait_for_log(task_update, SAVE, "the task's update at the demo server",
                            after=before)
        update = self.s.server_log_lines(task_update)[-1]
        start = update.find('"resources":[{')
        if start < 0:
            raise StepFailure(f'the update carries no "resources" array: {update[:400]}')
        rows = update[start:update.find("]", start)]
        if '"id"' in rows or rows.count("{") != self.resources:
            raise StepFailure(f"the update does not write the {self.resources} resources "
                              f"without ids: {rows}")


    def failed_save_puts_the_caret_in_the_start(self):
        """A new task with only its name: "Zapisz" names the empty start and end, and after
        "Ok" on the message the caret stands in "Początek", where the user types next."""
        cell = self.first_data_cell(self.tab_grid)
        self.s.click_node(cell)
        self.s.key("Insert")
        self.editor = self.s.wait_for(self.edit_window, OPEN,
                                      'a new task\'s window with "Zapisz" after Insert')
        name = self.focus_field(self.editor, "Nazwa")
        self.s.type_text("Serwis klimatyzacji")
        self.s.wait_for(lambda: self.s.text(name) == "Serwis klimatyzacji", OPEN,
                        f'the new task\'s "Nazwa" to read "Serwis klimatyzacji" '
                        f'(it reads {self.s.text(name)!r})')
        start = self.field(self.editor, "Początek")
        if start is None:
            raise StepFailure('no editor named "Początek" in the new task\'s window')
        inserts = len(self.s.server_log_lines('"action":"insert"'))
        self.press(self.editor, "Zapisz", "z")
        missing = "brak wymaganej wartości"
        message = self.s.wait_for(lambda: self.window_with(missing), OPEN,
                                  f'the message "... - {missing}" after "Zapisz"')
        named = [self.s.text(n) or "" for n in self.s.walk(message)
                 if self.s.role(n) in ("label", "text")]
        if not any("Początek" in text for text in named):
            raise StepFailure(f'the message does not name "Początek": {named}')
        if self.s.has_state(start, "FOCUSED"):
            raise StepFailure('"Początek" has the focus while the message is still up')
        ok = self.button(message, "Ok")
        if ok is None:
            raise StepFailure('the message has no button "Ok"')
        self.s.click_node(ok)
        self.s.wait_for(lambda: self.window_with(missing) is None, OPEN,
                        'the message to close on "Ok"')
        self.s.wait_for(lambda: self.s.has_state(start, "FOCUSED"), OPEN,
                        'the caret in "Początek", the first field the message names, after '
                        '"Ok"')
        self.s.click_node(self.button(self.editor, "Anuluj"))
        # A question on losing what was typed is answered as a user leaving would.
        self.s.wait_for(lambda: self.edit_window() is None or self.window_with(CLOSE_QUESTION),
                        OPEN, 'the new task\'s window to close, or to ask, after "Anuluj"')
        if self.edit_window() is not None:
            self.s.click_node(self.button(self.window_with(CLOSE_QUESTION), "Tak"))
            self.s.wait_for(lambda: self.edit_window() is None, OPEN,
                            'the new task\'s window to close after "Tak"')
        if len(self.s.server_log_lines('"action":"insert"')) != inserts:
            raise StepFailure("the task left unsaved was written to the server")


def windows(s):
    r = WindowsRoad(s)
    return [
        ("the login window appears", r.login_window_appears),
        ("the company of full access is picked and admin's login typed", r.type_admin_login),
        ("Zaloguj signs in as admin and shows the main window", r.sign_in),
        ("Zestawy menu > Kierownik shows Terminarz", r.manager_pack_chosen),
        ("Terminarz > Zadania opens as a tab", r.open_tasks),
        ("the task's window opened by Enter takes Escape without a click",
         r.escape_without_a_click, r.no_edit_window_left),
        ("Insert in Zasoby adds a resource", r.insert_adds_a_resource),
        ("Dodaj in the row menu of Zasoby adds a resource", r.row_menu_adds_a_resource),
        ("Zapisz writes the task with its new resources without ids",
         r.task_saved_with_new_resources),
        ("a failed Zapisz of a new task puts the caret in Początek after the message",
         r.failed_save_puts_the_caret_in_the_start),
        ("the main window closes and LOGOUT reaches the server", r.close_main_window),
    ]


if __name__ == "__main__":
    sys.exit(main({"windows": windows}))
