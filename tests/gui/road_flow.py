#!/usr/bin/python3
"""A planner's day in the worker-type company, through the real program, with today pinned to
5 March 2024 (the program reads VIEWER_TODAY).

  flow  sign in as admin to company 1010913 typed into "Firma" (its "1" narrows the list to
        one entry, one row high, and the next digits close it); the pack "Kierownik";
        "Terminarz > Edycja kadrowa dnia" opened by keys shows every worker's day inside the
        screen, its buttons apart; "1,5" typed into Katarzyna Dudek's "Montaż" shows "01:30",
        her line's sum "09:30" and the column's sum "07:30"; Right at the end of her editor's
        text takes the editor to "Pakowanie", where "2" typed and Left at the start bring it
        back to "Montaż" and leave "02:00" behind; Escape over these hours not saved asks
        before dropping them and "Nie" keeps them; 25 hours typed there are refused on
        "Zapisz" with the server's reason, and after Enter on it "1,5" typed at once lands in
        the cell again; "Zapisz" saves and closes, and the
        window opened again shows "01:30"; on 11 March Ewa Lis is on sick leave and Down from
        Anna Kowalczyk's line passes over hers to Marek Wiśniewski's; "Wypełnij Od-do..."
        opens "Edycja symboli od-do" naming him in "Pracownik" and "Anuluj" closes it;
        Escape closes the window;
        "Terminarz > Ewidencja obecności" opened by keys takes "U" typed into Marek
        Wiśniewski's 7 March and "Zapisz" sends it; "Sprzedaż > Faktury sprzedaży" and
        "Wykonaj > Arkusz płatności" of its row menu open the invoices' sheet, a remark typed into its first line
        and two lines of remarks pasted by Ctrl+V under it reach the server on "Zapisz", each
        the literal of a where text (its quotes doubled once); "Terminarz > Miesiąc
        pracownika" opened by keys shows March, Tab from its month reaches "Aktualny
        pracownik", whose list chosen by Return, Down and Return loads Tomasz Zając's month and
        his leave, 20 days, 3 used and 17 left, read under their captions in the strip at the window's right; the
        editor, whole beside "pracownika", clicked and "Lis" typed with Return loads Ewa Lis's
        month; "Wypełnij Od-do..." opens "Edycja symboli od-do" naming her in "Pracownik",
        where Escape asks before closing ("Nie" keeps it) and "Anuluj" closes it with no
        question; "Zamknij" closes the month with the program still running; "Wykonaj > Edycja budżetu" of the
        row menu of "Terminarz > Budżety zadań" opens the budget of "Montaż", its team's line
        left out of the months' sums; 1500 typed into Katarzyna Dudek's April shows "1 500,00"
        and "Zapisz" sends it and closes the window
  flow-month  (at 1024 x 768 too) the worker's month opened by keys shows its first worker,
        Anna Kowalczyk, and "2024 Marzec" whole in the editors of its title bar, inside the
        screen, with her leave beside the month; "Zamknij" closes it
"""

import os
import select
import sys
import threading

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from guilayer import StepFailure, main  # noqa: E402
from road import FULL_ENTRY, MENU_ROLES, OPEN, SAVE  # noqa: E402
from road_rowlists import RowListsRoad  # noqa: E402

os.environ["VIEWER_TODAY"] = "2024-03-05"

COMPANY = "1010913"
TITLE = "Edycja kadrowa w dniu "
ENTRY = "Edycja kadrowa dnia"
# More hours than a day holds: the server refuses the day's save with its reason.
TOO_MANY_HOURS = "25"
DAY_REFUSAL = "Czas zadania w jednym dniu musi mieścić się w 24 godzinach."
CLOSE_QUESTION = ("Czy na pewno chcesz zamknąć to okno? Wszystkie nie zapisane dane zostaną "
                  "utracone!")
SYMBOLS_TITLE = "Miesięczna edycja symboli ewidencji"
# A symbol's commit: "U" on Marek Wiśniewski's (14102 in the company's ids) 7 March.
SYMBOL_SENT = ('"value":"U"', '"day":7,"resource_id":8589934606102')
SHEET_ACTION = "Arkusz płatności"
TYPED_REMARK = "Faktura korygowana"
PASTED_REMARKS = ("Klient 'Nowak'", "Płatne przelewem")
# The lines by last name: Dudek, Kowalczyk, Lis, Wiśniewski, Zając.
ENTRIES_ABOVE = 4    # "Terminarz", "Zadania", "Grupy zadań", "Wykresy" come first
MONTH_TITLE = "Edycja kadrowa"
LOOKUP = "Aktualny pracownik"
LOOKUP_LIST = "Pracownicy planu"
# The lookup's list reads Kowalczyk, Wiśniewski, Lis, Zając, Dudek; Zając is three lines down.
CHOSEN = "Tomasz Zając"
CHOSEN_LINES_DOWN = 3
CHOSEN_SENT = '"worker_id":8589934606104'
# Typed into the lookup after a click: the one worker it finds.
TYPED_WORKER = "Lis"
TYPED_CHOSEN = "Ewa Lis"
FILL_RANGE = "Wypełnij Od-do..."
# The day's current line after Down passed over the sick leave.
DAY_RANGE_WORKER = "Marek Wiśniewski"
RANGE_TITLE = "Edycja symboli od-do"
TYPED_SENT = '"worker_id":8589934606103'
# The lookup's first worker, loaded when the month opens.
FIRST_WORKER = "Anna Kowalczyk"
# Tomasz Zając's leave of 2024 (the 4th to 6th of March taken), in the strip of 180 px at the
# month's right.
LEAVE = (("Wymiar urlopu", "20"), ("Wykorzystano urlopu", "3"), ("Pozostało urlopu", "17"))
LEAVE_WIDTH = 180
# An edit's frame and the pixels it keeps beside its text, both sides.
LEAVE_TEXT_ROOM = 8
BUDGET_TITLE = "Edycja budżetu"
# The budget of "Montaż", the first prototype: the team's line and the workers'.
BUDGET_TEAM = "Zespół: Montaż"
BUDGET_SHOWN = ((BUDGET_TEAM, "Styczeń", "42\u00a0000,00"),
                ("Marek Wiśniewski", "Luty", "9\u00a0000,00"),
                ("Tomasz Zając", "Styczeń", "8\u00a0700,00"))
BUDGET_JANUARY_SUM = "23\u00a0000,00"
BUDGET_WORKER = "Katarzyna Dudek"
BUDGET_MONTH = "Kwiecień"
BUDGET_TYPED = "1500"
BUDGET_SHOWS = "1\u00a0500,00"
BUDGET_SENT = ('"param_name":"budget"', '"value":"1500","prototype_id":4')


class Clipboard:
    """A text on the X clipboard, served as the program a user copied it from serves it, until
    another program takes the clipboard or the holder is closed."""

    def __init__(self, display_name, text):
        from Xlib import X, display as xdisplay
        self.display = xdisplay.Display(display_name)
        self.data = text.encode("utf-8")
        self.window = self.display.screen().root.create_window(0, 0, 1, 1, 0, X.CopyFromParent)
        self.clipboard = self.display.intern_atom("CLIPBOARD")
        self.targets = self.display.intern_atom("TARGETS")
        self.texts = (self.display.intern_atom("UTF8_STRING"),
                      self.display.intern_atom("text/plain;charset=utf-8"))
        self.window.set_selection_owner(self.clipboard, X.CurrentTime)
        self.display.sync()
        if self.display.get_selection_owner(self.clipboard) != self.window:
            raise StepFailure("the clipboard could not be taken for the pasted lines")
        self.closed = False
        self.thread = threading.Thread(target=self.serve, daemon=True)
        self.thread.start()

    def serve(self):
        from Xlib import X, Xatom
        from Xlib.protocol import event
        while not self.closed:
            if self.display.pending_events() == 0:
                # Until the X server writes to this connection (or a look at the closed flag).
                select.select([self.display.fileno()], [], [], 0.5)
                continue
            request = self.display.next_event()
            if request.type == X.SelectionClear:
                return
            if request.type != X.SelectionRequest:
                continue
            where = request.property or request.target
            if request.target == self.targets:
                request.requestor.change_property(where, Xatom.ATOM, 32,
                                                  [self.targets, *self.texts])
            elif request.target in self.texts:
                request.requestor.change_property(where, request.target, 8, self.data)
            else:
                where = X.NONE
            request.requestor.send_event(event.SelectionNotify(
                time=request.time, requestor=request.requestor, selection=request.selection,
                target=request.target, property=where), event_mask=0)
            self.display.flush()

    def close(self):
        self.closed = True
        self.thread.join(2)
        self.display.close()


class FlowRoad(RowListsRoad):
    """The steps over the planners' day."""

    def __init__(self, s):
        super().__init__(s)
        self.day = None
        self.symbols = None
        self.sheet = None
        self.month = None
        self.range = None
        self.budget = None

    # -- reading the window ------------------------------------------------------------------

    def tables(self, window=None):
        window = window or self.day
        return [t for t in self.s.find_all(window, role="table") if self.s.children(t)]

    def cells(self, table):
        """A table's cells (the walk of the tree passes over them)."""
        return [c for c in self.s.children(table) if self.s.role(c) == "table cell"]

    def editing_grid(self, window=None, line="Katarzyna Dudek"):
        """The grid with the lines (the workers' by default)."""
        for table in self.tables(window):
            if any(self.s.name(c) == line for c in self.cells(table)):
                return table
        raise StepFailure(f"the window shows no grid with the line {line!r}")

    def cell(self, grid, worker, column):
        """The cell of the worker's line under the column header."""
        children = self.s.children(grid)
        header = next((c for c in children if self.s.role(c) == "table column header"
                       and self.s.name(c) == column), None)
        name = next((c for c in self.cells(grid) if self.s.name(c) == worker), None)
        if header is None or name is None:
            raise StepFailure(f'no cell of "{worker}" under "{column}" in the grid')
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
        company = self.login_field("Firma")
        self.click(company, 'the editor "Firma"')
        self.s.key("ctrl+a")
        # "1" narrows the list to the one company whose entry holds it; the list is one row
        # high, and the next digits leave no entry, which closes it rather than leave it blank
        # over "Użytkownik".
        self.s.type_text(COMPANY[0])
        def company_list():
            return next((n for w in self.s.windows() for n in self.s.walk(w)
                         if self.s.role(n) == "list"
                         and self.s.find(n, name=FULL_ENTRY, role="list item")), None)

        shown = self.s.wait_for(company_list, OPEN,
                                f'"{FULL_ENTRY}" in the list of "Firma" after "1"')
        entry = self.s.find(shown, name=FULL_ENTRY, role="list item")
        items = [n for n in self.s.walk(shown) if self.s.role(n) == "list item"]
        if len(items) != 1:
            raise StepFailure(f'"1" leaves {len(items)} entries in the list of "Firma"')
        row, height = self.s.extents(entry)[3], self.s.extents(shown)[3]
        if height != row + 2:
            raise StepFailure(f"the list of one entry is {height} px high, not its row's {row} "
                              "and its frame's 2")
        self.s.type_text(COMPANY[1:])
        self.s.wait_for(lambda: (self.s.text(company) or "").startswith(COMPANY), OPEN,
                        f'"Firma" to read {COMPANY!r}')
        self.s.wait_for(lambda: len(self.s.windows()) == 1, OPEN,
                        f'the list of "Firma" closed once {COMPANY!r} matches no entry')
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

    def chosen_column(self, window):
        """What the title bar's bold label shows: the column the cell editor stands in."""
        small = self.s.find(window, name="Wybrana kolumna:", role="label")
        if small is None:
            raise StepFailure('the window\'s title bar has no label "Wybrana kolumna:"')
        sx, sy, _, _ = self.s.extents(small)
        for label in self.s.find_all(window, role="label"):
            x, y, _, _ = self.s.extents(label)
            if x == sx and y > sy:
                return self.s.name(label)
        return None

    def cell_editor_follows_the_cursor(self):
        grid = self.editing_grid()
        first = self.cell(grid, "Katarzyna Dudek", "Montaż")
        beside = self.cell(grid, "Katarzyna Dudek", "Pakowanie")
        self.click(first, "Katarzyna Dudek's Montaż")
        self.s.wait_for(lambda: self.chosen_column(self.day) == "Montaż", OPEN,
                        '"Montaż" on the title bar after a click into its cell')
        # At the text's end Right leaves the cell for the next one, whose editor takes the keys.
        self.s.key("End")
        self.s.key("Right")
        self.s.wait_for(lambda: self.chosen_column(self.day) == "Pakowanie", OPEN,
                        '"Pakowanie" on the title bar after Right at the end of the text (it '
                        f"shows {self.chosen_column(self.day)!r})")
        self.s.type_text("2")
        # Inside the text Left moves the caret; at its start it leaves the cell.
        self.s.key("Left")
        self.s.key("Left")
        self.s.wait_for(lambda: self.chosen_column(self.day) == "Montaż", OPEN,
                        '"Montaż" again after Left at the start of the text (it shows '
                        f"{self.chosen_column(self.day)!r})")
        self.s.wait_for(lambda: self.s.name(beside) == "02:00", OPEN,
                        f"the cell left behind to read 02:00 (it reads {self.s.name(beside)!r})")
        if self.s.name(first) != "01:30":
            raise StepFailure(f"Montaż reads {self.s.name(first)!r} after the editor came back, "
                              "not 01:30")

    def escape_asks_first(self):
        """Escape over hours not saved yet asks before they go: "Nie" keeps the window with
        them."""
        grid = self.editing_grid()
        montaz = self.cell(grid, "Katarzyna Dudek", "Montaż")
        self.escape_asks_and_nie_keeps(TITLE, "the hours not saved are dropped")
        if self.s.name(montaz) != "01:30":
            raise StepFailure(f"Montaż reads {self.s.name(montaz)!r} after \"Nie\", not 01:30")

    def refused_save_keeps_the_keys(self):
        """Hours over a day are refused by the server on "Zapisz"; after Enter on its reason the
        keys are back in the cell, so that the hours typed at once correct it and the next
        Enter does not send the refused ones again."""
        grid = self.editing_grid()
        montaz = self.cell(grid, "Katarzyna Dudek", "Montaż")
        self.click(montaz, "Katarzyna Dudek's Montaż")
        self.s.key("End")
        self.s.key("shift+Home")
        self.s.type_text(TOO_MANY_HOURS)
        self.s.key("Return")
        self.s.wait_for(lambda: self.s.name(montaz) == "25:00", OPEN,
                        f"Montaż to read 25:00 (it reads {self.s.name(montaz)!r})")
        before = len(self.s.server_log_lines("commit_flow_data_command"))
        self.s.click_node(self.button(self.day, "Zapisz"))
        self.s.wait_for(lambda: self.window_with(DAY_REFUSAL), SAVE, "the server's reason")
        self.s.key("Return")
        self.s.wait_for(lambda: self.window_with(DAY_REFUSAL) is None, OPEN,
                        "the reason to close on Enter")
        self.s.type_text("1,5")
        self.s.key("Return")
        self.s.wait_for(lambda: self.s.name(montaz) == "01:30" or self.window_with(DAY_REFUSAL),
                        OPEN, f"Montaż to read 01:30 (it reads {self.s.name(montaz)!r})")
        sent = len(self.s.server_log_lines("commit_flow_data_command")) - before
        if self.window_with(DAY_REFUSAL) or sent != 1:
            raise StepFailure(f"the keys typed after the refusal did not reach the cell: "
                              f"{sent} commits sent, Montaż reads {self.s.name(montaz)!r}")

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

    def menu_entry_by_keys(self, menu, entry):
        """Opens the menu and presses Down until the entry is marked, then Return; the entry's
        place is read from the open menu, as entries other features add may move it."""
        top = self.s.wait_for(lambda: self.s.find(self.main, name=menu, role=MENU_ROLES),
                              OPEN, f'the menu "{menu}"')
        self.s.click_node(top)

        def place():
            for popup in self.s.find_all(self.main, role="popup menu"):
                items = [n for n in self.s.children(popup) if self.s.role(n) == "menu item"]
                names = [self.s.name(n) for n in items]
                if entry in names:
                    return names.index(entry) + 1
            return None

        index = self.s.wait_for(place, OPEN, f'"{entry}" in the open menu "{menu}"')
        # The menu opens with nothing marked: the first Down marks its first entry.
        for _ in range(index):
            self.s.key("Down")
        self.s.key("Return")

    def f10_marks_the_menu_bar(self):
        first = self.s.name(self.bar_menus()[0])
        self.s.key("F10")
        self.s.wait_for(lambda: self.marked_bar_menu() == first, OPEN,
                        f'F10 to mark the menu bar\'s first menu "{first}"')
        self.s.key("Escape")
        self.s.wait_for(lambda: self.marked_bar_menu() is None, OPEN,
                        "Escape to leave the menu bar with nothing marked")

    def open_symbols(self):
        self.menu_entry_by_alt("Terminarz", "Ewidencja obecności")
        self.symbols = self.s.wait_for(lambda: self.s.find_window(title=SYMBOLS_TITLE), OPEN,
                                       f'the window "{SYMBOLS_TITLE}" after "Ewidencja '
                                       'obecności" chosen by keys')
        self.s.wait_for(lambda: any(self.s.name(c) == "Marek Wiśniewski"
                                    for t in self.tables(self.symbols) for c in self.cells(t)),
                        OPEN, "the workers' lines of the month")
        self.inside_screen(self.symbols, "the month of symbols")

    def symbol_typed_and_saved(self):
        grid = self.editing_grid(self.symbols, "Marek Wiśniewski")
        cell = self.cell(grid, "Marek Wiśniewski", "7")
        self.click(cell, "Marek Wiśniewski's 7 March")
        self.s.key("ctrl+a")
        self.s.type_text("U")
        self.s.key("Return")
        self.s.wait_for(lambda: self.s.name(cell) == "U", OPEN,
                        f"Marek Wiśniewski's 7 March to read 'U' (it reads {self.s.name(cell)!r})")
        before = len(self.s.server_log_lines("commit_month_data"))
        self.s.click_node(self.button(self.symbols, "Zapisz"))
        self.s.wait_for_log("commit_month_data", SAVE, "the month's commit at the server",
                            after=before)
        sent = " ".join(self.s.server_log_lines("commit_month_data")[before:])
        if not all(fragment in sent for fragment in SYMBOL_SENT):
            raise StepFailure(f"the commit did not carry U on 7 March for Marek Wiśniewski: {sent}")
        self.s.wait_for(lambda: self.s.find_window(title=SYMBOLS_TITLE) is None, SAVE,
                        "the month of symbols to close after its save")

    def sheet_window(self):
        """A window other than the main one with a grid under the column "Uwagi"."""
        for window in self.s.windows():
            if self.s.find(window, role="menu bar"):
                continue
            if self.remarks_header(window) is not None:
                return window
        return None

    def remarks_header(self, window):
        for table in self.s.find_all(window, role="table"):
            for node in self.s.children(table):
                if self.s.role(node) == "table column header" and self.s.name(node) == "Uwagi":
                    return table, node
        return None

    def open_sheet(self):
        self.open_invoices()
        self.row_menu_entry("Wykonaj", SHEET_ACTION)
        self.sheet = self.s.wait_for(self.sheet_window, OPEN,
                                     'the invoices\' sheet with its column "Uwagi"')
        self.inside_screen(self.sheet, "the invoices' sheet")

    def remarks_cells(self):
        """The cells under "Uwagi", top to bottom."""
        found = self.remarks_header(self.sheet)
        if found is None:
            raise StepFailure('the sheet shows no grid with the column "Uwagi"')
        grid, header = found
        hx, hy, hw, hh = self.s.extents(header)
        middle = hx + hw // 2
        below = []
        for node in self.cells(grid):
            x, y, w, _ = self.s.extents(node)
            if x <= middle < x + w and y >= hy + hh:
                below.append((y, node))
        return [node for _, node in sorted(below, key=lambda item: item[0])]

    def sheet_typed_and_pasted(self):
        cells = self.remarks_cells()
        if len(cells) < 3:
            raise StepFailure(f'the sheet shows {len(cells)} lines under "Uwagi", not 3 or more')
        self.click(cells[0], "the first line's remark")
        self.s.key("ctrl+a")
        self.s.type_text(TYPED_REMARK)
        self.s.key("Down")
        self.s.wait_for(lambda: self.s.name(cells[0]) == TYPED_REMARK, OPEN,
                        f"the first remark to read the typed text (it reads "
                        f"{self.s.name(cells[0])!r})")
        holder = Clipboard(self.s.display_name, "\r\n".join(PASTED_REMARKS) + "\r\n")
        try:
            self.s.key("ctrl+v")
            self.s.wait_for(lambda: self.s.name(cells[2]) == PASTED_REMARKS[1], OPEN,
                            f"the pasted lines from the second on (the third reads "
                            f"{self.s.name(cells[2])!r})")
        finally:
            holder.close()
        if self.s.name(cells[1]) != PASTED_REMARKS[0]:
            raise StepFailure(f"the second remark reads {self.s.name(cells[1])!r}, not "
                              f"{PASTED_REMARKS[0]!r}")

    def sheet_saved(self):
        before = len(self.s.server_log_lines("commit_sheet"))
        self.s.click_node(self.button(self.sheet, "Zapisz"))
        self.s.wait_for_log("commit_sheet", SAVE, "the sheet's commit at the server", after=before)
        sent = " ".join(self.s.server_log_lines("commit_sheet")[before:])
        for remark in (TYPED_REMARK, *PASTED_REMARKS):
            # The literal of a where text (its quotes doubled once) in a JSON string.
            literal = "'" + remark.replace("'", "''") + "'"
            if f'"notes":"{literal}"' not in sent:
                raise StepFailure(f"the commit did not carry the remark as {literal}: {sent}")
        self.s.wait_for(lambda: self.sheet_window() is None, SAVE,
                        "the sheet to close after its save")


    def open_worker_month(self):
        self.menu_entry_by_keys("Terminarz", "Miesiąc pracownika")
        self.month = self.s.wait_for(lambda: self.s.find_window(title=MONTH_TITLE), OPEN,
                                     f'the window "{MONTH_TITLE}" after "Miesiąc pracownika" '
                                     "chosen by keys")
        self.s.wait_for(lambda: any(self.s.name(c) == "01.03 pt"
                                    for t in self.tables(self.month) for c in self.cells(t)),
                        OPEN, "the days of March in the worker's month")

    def worker_chosen_by_keys(self):
        lookup = self.s.find(self.month, name=LOOKUP, role="text")
        if lookup is None:
            raise StepFailure(f'the worker\'s month has no editor "{LOOKUP}"')
        # The lookup follows the month on the title bar: Tab from the month reaches it.
        self.click(self.s.find(self.month, name="Miesiąc", role="text"), 'the month editor')
        self.s.key("Tab")
        self.s.wait_for(lambda: self.s.has_state(lookup, "FOCUSED"), OPEN,
                        f'"{LOOKUP}" focused after Tab from the month')
        before = len(self.s.server_log_lines("request_flow_edit_definition_command"))
        self.s.key("Return")
        self.s.wait_for(lambda: self.s.find_window(title=LOOKUP_LIST), OPEN,
                        f'the list "{LOOKUP_LIST}" after Return in "{LOOKUP}"')
        for _ in range(CHOSEN_LINES_DOWN):
            self.s.key("Down")
        self.s.key("Return")
        self.s.wait_for(lambda: self.s.text(lookup) == CHOSEN, OPEN,
                        f'"{LOOKUP}" to read {CHOSEN!r} (it reads {self.s.text(lookup)!r})')
        self.s.wait_for(lambda: any(CHOSEN_SENT in line for line in self.s.server_log_lines(
            "request_flow_edit_definition_command")[before:]), OPEN,
                        f"the month of {CHOSEN} asked of the server")
        self.s.wait_for(lambda: self.s.find_window(title=LOOKUP_LIST) is None, OPEN,
                        f'the list "{LOOKUP_LIST}" to close')

    def leave_beside_the_month(self):
        def read():
            fields = [self.s.find(self.month, name=caption, role="text") for caption, _ in LEAVE]
            return [self.s.text(field) if field is not None else None for field in fields]

        wanted = [value for _, value in LEAVE]
        self.s.wait_for(lambda: read() == wanted, OPEN,
                        f"the leave of {CHOSEN} to read {wanted} (it reads {read()})")
        wx, wy, ww, wh = self.s.extents(self.month)
        strip = (wx + ww - LEAVE_WIDTH, wy, wx + ww, wy + wh)
        below = wy
        for caption, value in LEAVE:
            field = self.s.find(self.month, name=caption, role="text")
            label = self.s.find(self.month, name=caption, role="label")
            if label is None:
                raise StepFailure(f'the leave has no caption "{caption}"')
            for what, node in (("caption", label), ("field", field)):
                x, y, w, h = self.s.extents(node)
                if x < strip[0] or y < strip[1] or x + w > strip[2] or y + h > strip[3]:
                    raise StepFailure(f'the {what} "{caption}" at {x},{y} size {w} x {h} is not '
                                      f"in the strip {strip} at the window's right")
            lx, ly, lw, lh = self.s.extents(label)
            fx, fy, fw, fh = self.s.extents(field)
            # The caption stands above its field, over the field's columns.
            if ly + lh > fy or lx >= fx + fw or lx + lw <= fx:
                raise StepFailure(f'the caption "{caption}" at {lx},{ly} size {lw} x {lh} does '
                                  f"not stand above its field at {fx},{fy} size {fw} x {fh}")
            if ly < below:
                raise StepFailure(f'"{caption}" at {ly} is not below the field above it')
            below = fy + fh
            shown = self.text_width(field)
            if not shown or fw < shown + LEAVE_TEXT_ROOM:
                raise StepFailure(f'the field "{caption}" is {fw} px wide, too narrow for its '
                                  f"{value!r} of {shown} px")

    def month_shows_its_worker(self):
        """The first worker of the plan, Anna Kowalczyk, whose name is the plan's longest, and
        "2024 Marzec" read whole in their editors on the title bar, the window inside the
        screen; her leave stands beside the month."""
        self.inside_screen(self.month, "the worker's month")
        lookup = self.s.find(self.month, name=LOOKUP, role="text")
        month = self.s.find(self.month, name="Miesiąc", role="text")
        if lookup is None or month is None:
            raise StepFailure(f'the worker\'s month has no editors "{LOOKUP}" and "Miesiąc"')
        self.s.wait_for(lambda: self.s.text(lookup) == FIRST_WORKER, OPEN,
                        f'"{LOOKUP}" to read {FIRST_WORKER!r} (it reads {self.s.text(lookup)!r})')
        for node, what in ((lookup, LOOKUP), (month, "Miesiąc")):
            self.inside_screen(node, f'the editor "{what}"')
            _, _, w, _ = self.s.extents(node)
            shown = self.text_width(node)
            if not shown or w < shown + LEAVE_TEXT_ROOM:
                raise StepFailure(f'"{what}" is {w} px wide, too narrow for its '
                                  f"{self.s.text(node)!r} of {shown} px")
        self.s.wait_for(lambda: self.s.find(self.month, name=LEAVE[0][0], role="text"), OPEN,
                        "her leave beside the month")

    def text_width(self, node):
        """The width the edit's text takes, as the program tells it; 0 when it tells none."""
        try:
            count = self.s.Atspi.Text.get_character_count(node)
            rect = self.s.Atspi.Text.get_range_extents(node, 0, count,
                                                       self.s.Atspi.CoordType.SCREEN)
            return rect.width
        except Exception:
            return 0

    def worker_typed_after_a_click(self):
        lookup = self.s.find(self.month, name=LOOKUP, role="text")
        if lookup is None:
            raise StepFailure(f'the worker\'s month has no editor "{LOOKUP}"')
        # The editor shows whole beside "pracownika ", inside the window.
        wx, wy, ww, wh = self.s.extents(self.month)
        x, y, w, h = self.s.extents(lookup)
        if x < wx or y < wy or x + w > wx + ww or y + h > wy + wh or w < 100:
            raise StepFailure(f'"{LOOKUP}" at {x},{y} size {w} x {h} does not show whole in the '
                              f"window at {wx},{wy} size {ww} x {wh}")
        label = self.s.find(self.month, name="pracownika ", role="label")
        if label is not None:
            lx, _, lw, _ = self.s.extents(label)
            if lx + lw > x:
                raise StepFailure(f'"pracownika" ends at {lx + lw}, over "{LOOKUP}" at {x}')
        self.focus_field_node(lookup, f'the editor "{LOOKUP}"')
        before = len(self.s.server_log_lines("request_flow_edit_definition_command"))
        self.s.key("ctrl+a")
        self.s.type_text(TYPED_WORKER)
        self.s.key("Return")

        def chosen():
            if self.s.text(lookup) == TYPED_CHOSEN:
                return True
            # More than one worker found: the list shows them, the first marked.
            if self.s.find_window(title=LOOKUP_LIST) is not None:
                self.s.key("Return")
            return False

        self.s.wait_for(chosen, OPEN,
                        f'"{LOOKUP}" to read {TYPED_CHOSEN!r} after {TYPED_WORKER!r} was typed '
                        f"(it reads {self.s.text(lookup)!r})")
        self.s.wait_for(lambda: any(TYPED_SENT in line for line in self.s.server_log_lines(
            "request_flow_edit_definition_command")[before:]), OPEN,
                        f"the month of {TYPED_CHOSEN} asked of the server")

    def open_range(self, window, name):
        """"Wypełnij Od-do..." of the window opens "Edycja symboli od-do" with "Pracownik"
        reading the worker's name."""
        self.s.click_node(self.button(window, FILL_RANGE))
        self.range = self.s.wait_for(lambda: self.s.find_window(title=RANGE_TITLE), OPEN,
                                     f'the window "{RANGE_TITLE}" after "{FILL_RANGE}"')
        worker = self.s.find(self.range, name="Pracownik", role="text")
        if worker is None:
            raise StepFailure(f'"{RANGE_TITLE}" has no field "Pracownik"')
        self.s.wait_for(lambda: self.s.text(worker) == name, OPEN,
                        f'"Pracownik" of "{RANGE_TITLE}" to read {name!r} (it reads '
                        f"{self.s.text(worker)!r})")

    def range_names_the_worker(self):
        self.open_range(self.month, TYPED_CHOSEN)

    def day_range_names_the_worker(self):
        """From the day the range names the worker of the current line."""
        self.open_range(self.day, DAY_RANGE_WORKER)

    def day_range_cancelled(self):
        """"Anuluj" closes the range and the day window takes the keys again."""
        range_window = self.s.find_window(title=RANGE_TITLE)
        if range_window is None:
            raise StepFailure(f'"{RANGE_TITLE}" is not open')
        self.s.click_node(self.button(range_window, "Anuluj"))
        self.s.wait_for(lambda: self.s.find_window(title=RANGE_TITLE) is None, OPEN,
                        f'"{RANGE_TITLE}" to close on "Anuluj"')
        if self.s.find_window(title=TITLE) is None:
            raise StepFailure(f'the day window closed with "{RANGE_TITLE}"')

    def escape_asks_and_nie_keeps(self, title, what):
        """Escape asks before `what`; "Nie" leaves the window titled `title` open."""
        self.s.key("Escape")
        question = self.s.wait_for(lambda: self.window_with(CLOSE_QUESTION), OPEN,
                                   f"the question before {what}, after Escape")
        no = self.button(question, "Nie")
        if no is None:
            raise StepFailure('the question before closing has no button "Nie"')
        self.s.click_node(no)
        self.s.wait_for(lambda: self.window_with(CLOSE_QUESTION) is None, OPEN,
                        'the question to close on "Nie"')
        if self.s.find_window(title=title) is None:
            raise StepFailure(f'"Nie" closed "{title}"')

    def range_still_open(self):
        """The way on when the worker's name is missing: the window is there for the keys."""
        if self.s.find_window(title=RANGE_TITLE) is None:
            raise StepFailure(f'"{RANGE_TITLE}" is not open')

    def range_escape_asks_first(self):
        """Escape asks before the range goes and "Nie" keeps the window; "Anuluj" closes it
        with no question, the worker's month still open."""
        self.escape_asks_and_nie_keeps(RANGE_TITLE, f'"{RANGE_TITLE}" closes')
        self.s.click_node(self.button(self.range, "Anuluj"))
        self.s.wait_for(lambda: self.s.find_window(title=RANGE_TITLE) is None, OPEN,
                        f'"{RANGE_TITLE}" to close on "Anuluj"')
        if self.window_with(CLOSE_QUESTION) is not None:
            raise StepFailure(f'"Anuluj" of "{RANGE_TITLE}" asked before closing')
        if self.s.find_window(title=MONTH_TITLE) is None:
            raise StepFailure(f'the worker\'s month closed with "{RANGE_TITLE}"')

    def focus_field_node(self, node, what):
        self.click(node, what)
        self.s.wait_for(lambda: self.s.has_state(node, "FOCUSED"), OPEN,
                        f"{what} to take the focus on a click (another control covers it?)")

    def worker_month_closes(self):
        self.s.click_node(self.button(self.month, "Zamknij"))
        self.s.wait_for(lambda: self.s.find_window(title=MONTH_TITLE) is None, OPEN,
                        "the worker's month to close on Zamknij")
        # The program outlives the window's end: the main window still answers.
        self.s.wait_for(lambda: self.s.find(self.main, name="Terminarz", role=MENU_ROLES), OPEN,
                        "the main window after the worker's month closed")

    def open_budget(self):
        self.open_from_menu("Terminarz", "Budżety zadań", "Budżety zadań")
        self.row_menu_entry("Wykonaj", BUDGET_TITLE)
        self.budget = self.s.wait_for(lambda: self.s.find_window(title=BUDGET_TITLE), OPEN,
                                      f'the window "{BUDGET_TITLE}"')
        self.inside_screen(self.budget, "the budget window")

    def budget_shows_its_year(self):
        grid = self.editing_grid(self.budget, BUDGET_TEAM)
        for line, month, figure in BUDGET_SHOWN:
            cell = self.cell(grid, line, month)
            if self.s.name(cell) != figure:
                raise StepFailure(f'{line}\'s {month} reads {self.s.name(cell)!r}, not {figure!r}')
        # The team's line is left out of the months' sums: January's is the workers' alone.
        sums = [c for t in self.tables(self.budget) for c in self.cells(t)
                if self.s.name(c) == BUDGET_JANUARY_SUM]
        if not sums:
            raise StepFailure(f"no sum of January reads {BUDGET_JANUARY_SUM!r}")

    def budget_typed_and_saved(self):
        grid = self.editing_grid(self.budget, BUDGET_TEAM)
        cell = self.cell(grid, BUDGET_WORKER, BUDGET_MONTH)
        self.click(cell, f"{BUDGET_WORKER}'s {BUDGET_MONTH}")
        self.s.type_text(BUDGET_TYPED)
        self.s.key("Return")
        self.s.wait_for(lambda: self.s.name(cell) == BUDGET_SHOWS, OPEN,
                        f"{BUDGET_WORKER}'s {BUDGET_MONTH} to read {BUDGET_SHOWS!r} (it reads "
                        f"{self.s.name(cell)!r})")
        before = len(self.s.server_log_lines("commit_flow_data_command"))
        self.s.click_node(self.button(self.budget, "Zapisz"))
        self.s.wait_for_log("commit_flow_data_command", SAVE, "the budget's commit at the server",
                            after=before)
        sent = " ".join(self.s.server_log_lines("commit_flow_data_command")[before:])
        if not all(fragment in sent for fragment in BUDGET_SENT):
            raise StepFailure(f"the commit did not carry 1500 for April of the worker: {sent}")
        self.s.wait_for(lambda: self.s.find_window(title=BUDGET_TITLE) is None, SAVE,
                        "the budget to close after its save")


WORKERS = ("Katarzyna Dudek", "Anna Kowalczyk", "Ewa Lis", "Marek Wiśniewski", "Tomasz Zając")


def flow_month(s):
    """The worker's month on the screen it is opened on (the road runs at 1024 x 768 too)."""
    r = FlowRoad(s)
    return [
        ("the login window appears", r.login_window_appears),
        ("company 1010913 is typed with admin's login", r.company_typed_with_admin_login),
        ("Zaloguj signs in as admin and shows the main window", r.sign_in),
        ("Zestawy menu > Kierownik shows Terminarz", r.manager_pack_chosen),
        ("Terminarz > Miesiąc pracownika opens the worker's month by keys", r.open_worker_month),
        ("the month shows its first worker and the month whole, inside the screen",
         r.month_shows_its_worker),
        ("Zamknij closes the worker's month cleanly", r.worker_month_closes),
        ("the main window closes and LOGOUT reaches the server", r.close_main_window),
    ]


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
        ("the cell's field editor follows the cursor and leaves at the text's ends",
         r.cell_editor_follows_the_cursor),
        ("Escape over hours not saved asks first and Nie keeps them", r.escape_asks_first),
        ("hours refused on Zapisz leave the keys in the cell, corrected at once",
         r.refused_save_keeps_the_keys),
        ("Zapisz saves the day and closes the window", r.save_closes),
        ("the day opened again shows what was saved", r.reopened_shows_saved),
        ("Down passes over a line on sick leave", r.arrows_pass_over_sick_leave),
        ("Wypełnij Od-do... of the day names the current line's worker in Pracownik",
         r.day_range_names_the_worker, r.range_still_open),
        ("Anuluj closes the day's range, the day window still open", r.day_range_cancelled),
        ("Escape closes the day window", r.escape_closes),
        ("F10 marks the menu bar's first menu and Escape leaves it", r.f10_marks_the_menu_bar),
        ("Alt, Right, Return, Down and Return open Terminarz > Ewidencja obecności",
         r.open_symbols),
        ("U typed into a day is saved by Zapisz", r.symbol_typed_and_saved),
        ("Wykonaj > Arkusz płatności of the row menu opens the invoices' sheet", r.open_sheet),
        ("a remark typed and two pasted by Ctrl+V land in their cells", r.sheet_typed_and_pasted),
        ("Zapisz sends the sheet's remarks as literals and closes it", r.sheet_saved),
        ("Terminarz > Miesiąc pracownika opens the worker's month by keys", r.open_worker_month),
        ("a worker chosen by keys in Aktualny pracownik loads his month", r.worker_chosen_by_keys),
        ("his leave reads 20, 3 and 17 under its captions in the strip at the month's right",
         r.leave_beside_the_month),
        ("a worker typed into Aktualny pracownik after a click loads her month",
         r.worker_typed_after_a_click),
        ("Wypełnij Od-do... names her in Pracownik of Edycja symboli od-do",
         r.range_names_the_worker, r.range_still_open),
        ("Escape over the range asks first, Nie keeps it and Anuluj closes it",
         r.range_escape_asks_first),
        ("Zamknij closes the worker's month cleanly", r.worker_month_closes),
        ("Wykonaj > Edycja budżetu of the prototypes' row menu opens the budget", r.open_budget),
        ("the budget shows the team and the workers, the team out of the sums",
         r.budget_shows_its_year),
        ("an amount typed into the budget is saved by Zapisz", r.budget_typed_and_saved),
        ("the main window closes and LOGOUT reaches the server", r.close_main_window),
    ]


if __name__ == "__main__":
    sys.exit(main({"flow": flow, "flow-month": flow_month}))
