#!/usr/bin/python3
"""A planner's day in the worker-type company, through the real program, with today pinned to
5 March 2024 (the program reads VIEWER_TODAY).

  flow  sign in as admin to company 1010913 typed into "Firma"; the pack "Kierownik";
        "Terminarz > Edycja kadrowa dnia" opened by keys shows every worker's day inside the
        screen, its buttons apart; "1,5" typed into Katarzyna Dudek's "Montaż" shows "01:30",
        her line's sum "09:30" and the column's sum "07:30"; "Zapisz" saves and closes, and the
        window opened again shows "01:30"; on 11 March Ewa Lis is on sick leave and Down from
        Anna Kowalczyk's line passes over hers to Marek Wiśniewski's; Escape closes the window
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from guilayer import StepFailure, main  # noqa: E402
from road import MENU_ROLES, OPEN, SAVE  # noqa: E402
from road_rowlists import RowListsRoad  # noqa: E402

os.environ["VIEWER_TODAY"] = "2024-03-05"

COMPANY = "1010913"
TITLE = "Edycja kadrowa w dniu "
ENTRY = "Edycja kadrowa dnia"
# The lines by last name: Dudek, Kowalczyk, Lis, Wiśniewski, Zając.
ENTRIES_ABOVE = 4    # "Terminarz", "Zadania", "Grupy zadań", "Wykresy" come first


class FlowRoad(RowListsRoad):
    """The steps over the planners' day."""

    def __init__(self, s):
        super().__init__(s)
        self.day = None

    # -- reading the window ------------------------------------------------------------------

    def tables(self):
        return [t for t in self.s.find_all(self.day, role="table") if self.s.children(t)]

    def cells(self, table):
        """A table's cells (the walk of the tree passes over them)."""
        return [c for c in self.s.children(table) if self.s.role(c) == "table cell"]

    def editing_grid(self):
        """The grid with the workers' lines."""
        for table in self.tables():
            if any(self.s.name(c) == "Katarzyna Dudek" for c in self.cells(table)):
                return table
        raise StepFailure("the day window shows no grid with Katarzyna Dudek's line")

    def cell(self, grid, worker, column):
        """The cell of the worker's line under the column header."""
        children = self.s.children(grid)
        header = next((c for c in children if self.s.role(c) == "table column header"
                       and self.s.name(c) == column), None)
        name = next((c for c in self.cells(grid) if self.s.name(c) == worker), None)
        if header is None or name is None:
            raise StepFailure(f'no cell of "{worker}" under "{column}" in the day grid')
        hx, _, hw, _ = self.s.extents(header)
        _, ny, _, nh = self.s.extents(name)
        for node in self.cells(grid):
            x, y, w, h = self.s.extents(node)
            if x <= hx + hw // 2 < x + w and y <= ny + nh // 2 < y + h:
                return node
        raise StepFailure(f'the cell of "{worker}" under "{column}" is not shown')

    def shows(self, text, what):
        """Some grid of the window shows the text in a cell."""
        def found():
            return any(self.s.name(c) == text for t in self.tables() for c in self.cells(t))
        self.s.wait_for(found, SAVE, f"{what} to read {text!r}")

    def current_worker(self, grid):
        """The worker of the grid's current line (its cells read as selected)."""
        for node in self.cells(grid):
            if self.s.name(node) in WORKERS and self.s.has_state(node, "SELECTED"):
                return self.s.name(node)
        return None

    # -- steps -------------------------------------------------------------------------------

    def company_typed_with_admin_login(self):
        company = self.field(self.login, "Firma")
        if company is None:
            raise StepFailure('no editor named "Firma" in "Logowanie"')
        self.click(company, 'the editor "Firma"')
        self.s.key("ctrl+a")
        self.s.type_text(COMPANY)
        self.s.wait_for(lambda: (self.s.text(company) or "").startswith(COMPANY), OPEN,
                        f'"Firma" to read {COMPANY!r}')
        self.type_login("admin", "admin")

    def open_day(self):
        top = self.s.wait_for(lambda: self.s.find(self.main, name="Terminarz", role=MENU_ROLES),
                              OPEN, 'the menu "Terminarz"')
        self.s.click_node(top)
        # The menu opens with nothing marked: the first Down marks its first entry.
        for _ in range(ENTRIES_ABOVE + 1):
            self.s.key("Down")
        self.s.key("Return")
        self.day = self.s.wait_for(lambda: self.s.find_window(title=TITLE), OPEN,
                                   f'the window "{TITLE}" after "{ENTRY}" chosen by keys')
        self.s.wait_for(lambda: any(self.s.name(c) == "Katarzyna Dudek"
                                    for t in self.tables() for c in self.cells(t)),
                        OPEN, "the day's workers in the grid")

    def day_window_fits(self):
        self.inside_screen(self.day, "the day window")
        wx, wy, ww, wh = self.s.extents(self.day)
        placed = []
        for name in ("Zapisz", "Wypełnij Od-do..."):
            button = self.button(self.day, name)
            if button is None:
                raise StepFailure(f'the day window has no button "{name}" showing')
            placed.append((name, self.s.extents(button)))
        caption = self.s.find(self.day, name="Pracownicy", role="label")
        choice = self.s.find(self.day, role="combo box")
        if caption is None or choice is None:
            raise StepFailure('the day window has no choice "Pracownicy"')
        if self.s.name(choice) != "Wszyscy":
            raise StepFailure(f'"Pracownicy" reads {self.s.name(choice)!r}, not "Wszyscy"')
        placed.append(("Pracownicy", self.s.extents(caption)))
        placed.append(("the choice of Pracownicy", self.s.extents(choice)))
        for name, (x, y, w, h) in placed:
            if x < wx or y < wy or x + w > wx + ww or y + h > wy + wh:
                raise StepFailure(f'"{name}" at {x},{y} lies outside the window at {wx},{wy} '
                                  f"size {ww} x {wh}")
        for i, (a, (ax, ay, aw, ah)) in enumerate(placed):
            for b, (bx, by, bw, bh) in placed[i + 1:]:
                if ax < bx + bw and bx < ax + aw and ay < by + bh and by < ay + ah:
                    raise StepFailure(f'"{a}" at {ax},{ay} overlaps "{b}" at {bx},{by}')
        for grid in self.tables():
            self.inside_screen(grid, "a grid of the day window")

    def duration_typed(self):
        grid = self.editing_grid()
        self.click(self.cell(grid, "Katarzyna Dudek", "Montaż"), "Katarzyna Dudek's Montaż")
        self.s.type_text("1,5")
        self.s.key("Return")
        self.shows("01:30", "Katarzyna Dudek's Montaż")
        # Her line held 08:00 in "Kontrola jakości"; Montaż held Marek's 06:00.
        self.shows("09:30", "Katarzyna Dudek's line sum")
        self.shows("07:30", "the sum of Montaż")

    def save_closes(self):
        before = len(self.s.server_log_lines("commit_flow_data_command"))
        self.s.click_node(self.button(self.day, "Zapisz"))
        self.s.wait_for_log("commit_flow_data_command", SAVE, "the day's commit at the server",
                            after=before)
        self.s.wait_for(lambda: self.s.find_window(title=TITLE) is None, SAVE,
                        "the day window to close after its save")

    def reopened_shows_saved(self):
        self.open_day()
        grid = self.editing_grid()
        cell = self.cell(grid, "Katarzyna Dudek", "Montaż")
        self.s.wait_for(lambda: self.s.name(cell) == "01:30", OPEN,
                        f"the saved 01:30 in the window opened again (it reads "
                        f"{self.s.name(cell)!r})")

    def arrows_pass_over_sick_leave(self):
        date = self.s.find(self.day, name="Dzień")
        if date is None:
            raise StepFailure('the day window has no date editor "Dzień"')
        self.click(date, 'the date editor "Dzień"')
        self.s.key("ctrl+a")
        # The typed date is taken as its last digit completes it (Enter would open the calendar).
        self.s.type_text("2024-03-11")
        self.s.wait_for_log("2024-03-11", OPEN, "the definition of 11 March at the server")
        grid = self.editing_grid()
        self.click(self.cell(grid, "Anna Kowalczyk", "Pakowanie"), "Anna Kowalczyk's Pakowanie")
        self.s.wait_for(lambda: self.current_worker(grid) == "Anna Kowalczyk", OPEN,
                        "Anna Kowalczyk's line current after the click")
        self.s.key("Down")
        self.s.wait_for(lambda: self.current_worker(grid) == "Marek Wiśniewski", OPEN,
                        "Down to pass over Ewa Lis's closed line to Marek Wiśniewski's "
                        f"(the current line is {self.current_worker(grid)!r})")

    def escape_closes(self):
        self.s.key("Escape")
        self.s.wait_for(lambda: self.s.find_window(title=TITLE) is None, OPEN,
                        "the day window to close on Escape")


WORKERS = ("Katarzyna Dudek", "Anna Kowalczyk", "Ewa Lis", "Marek Wiśniewski", "Tomasz Zając")


def flow(s):
    r = FlowRoad(s)
    return [
        ("the login window appears", r.login_window_appears),
        ("company 1010913 is typed with admin's login", r.company_typed_with_admin_login),
        ("Zaloguj signs in as admin and shows the main window", r.sign_in),
        ("Zestawy menu > Kierownik shows Terminarz", r.manager_pack_chosen),
        ("Terminarz > Edycja kadrowa dnia opens the day by keys", r.open_day),
        ("the day window lies inside the screen, its controls apart", r.day_window_fits),
        ("1,5 typed shows 01:30 and both sums follow", r.duration_typed),
        ("Zapisz saves the day and closes the window", r.save_closes),
        ("the day opened again shows what was saved", r.reopened_shows_saved),
        ("Down passes over a line on sick leave", r.arrows_pass_over_sick_leave),
        ("Escape closes the day window", r.escape_closes),
        ("the main window closes and LOGOUT reaches the server", r.close_main_window),
    ]


if __name__ == "__main__":
    sys.exit(main({"flow": flow}))
