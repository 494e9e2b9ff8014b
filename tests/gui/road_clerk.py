#!/usr/bin/python3
"""A clerk working the invoices by the keyboard alone, driven through X input and read through the
accessibility tree and the demo server's database.

  clerk  sign in as demo; "Sprzedaż > Faktury sprzedaży": letters typed over the browse search
         it and Escape shows every row again; typed again, Enter opens the invoice they leave
         current; over its "Kontrahent" letters matching no contractor, Escape and the rest of
         them with the pointer resting over the list's place: a click takes the contractor
         under the pointer; a few letters, Tab (leaving searches for them), then
         "Kowalski i" typed as fast as keys come: the field reads what was typed, letter by
         letter, and the list under it shows just that contractor, whom Enter takes; "Zapisz"
         on "2. Pozycje" (Ctrl+Tab) Enter on a line opens it, and Insert a new line whose good
         is typed and taken by Enter, its quantity typed and Alt+Z saving it at the server;
         Alt+Z on a new line left empty is refused by "Błąd" naming "Nazwa" and "Ilość", which
         Enter closes leaving the line open, the keys in "Nazwa" and no "z" in "Towar", and
         Escape closes it; letters matching no good typed over "Towar" and Enter take none;
         "Zapisz" writes him into the invoice and its message "Informacja" closes on "Ok"; the
         browse then takes the keyboard back by itself and Escape clears the search still typed
         over it, every row shown again; F6 opens the invoice's print options, where Tab
         reaches "Podgląd" and Enter shows the preview; in a new invoice letters matching
         no payment form, Escape closing their list and Shift+Tab hand the keys to
         "Kontrahent", where the next letter lands, and letters matching no contractor and Tab
         over their open list hand them on to "Forma płatności", neither field keeping the
         letters; Escape and "Tak" close it unwritten; Insert opens a new invoice whose
         number, issue date and contractor are typed, Ctrl+Tab shows its lines titled though
         none is written yet and gives them the keyboard, Insert writes the invoice first (its
         message closed by Enter), two lines typed and each saved by Alt+Z hand the keyboard back
         to the lines, and Alt+Z writes the invoice with both (its question and message taken by
         Enter); the main window closes and the server hears LOGOUT
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from guilayer import StepFailure, main  # noqa: E402
from road import (  # noqa: E402
    INVOICE_INSERT, INVOICE_SAVED, ISSUE_DATE, LINE_INSERT, LINES_TAB, OPEN, PRINT_OPTIONS,
    PRINT_PREVIEW, SAVE, Road, logged_json)

SEARCHED = "ziel"
LEFT = "Kowal"
TYPED = "Kowalski i"
KOWALSKI = "Kowalski i Synowie s.c."
MESSAGE_TITLE = "Informacja"
# A good typed over a new line's "Towar": the letters match it alone.
GOOD = ("Sencha", "Herbata zielona Sencha 100 g", "4")
NEXT_GOOD = ("Assam", "Herbata Assam 100 g", "6")
# Letters no good's name holds.
UNMATCHED = "qxjz"
# The number of the invoice the clerk writes by the keys.
NEW_NUMBER = "FV/1101/2026"
# A drop-down field of the invoice beside "Kontrahent", and a letter typed after leaving it.
PAYMENT = "Forma płatności"
NEXT_LETTER = "w"


class ClerkRoad(Road):
    """The steps of the clerk's keyboard."""

    def __init__(self, s):
        super().__init__(s)
        self.editor = None
        self.all_rows = None
        self.invoice_id = None

    # -- the browse's search ---------------------------------------------------------------

    def search_text(self):
        box = self.s.find(self.main, name="Szukaj", role=("text", "entry"))
        return self.s.text(box) if box is not None else None

    def search_typed(self):
        """Letters typed over the grid search it: the box reads them, fewer rows are left."""
        self.s.type_text(SEARCHED)
        try:
            self.s.wait_for(lambda: self.search_text() == SEARCHED and
                            (self.shown_count() or self.all_rows) < self.all_rows, OPEN,
                            f"{SEARCHED!r} typed over the grid to search it")
        except StepFailure as failure:
            raise StepFailure(f"{failure} (the box reads {self.search_text()!r}, "
                              f"{self.shown_count()} rows)") from None

    def escape_shows_every_row(self, after):
        self.s.key("Escape")
        try:
            self.s.wait_for(lambda: self.search_text() == "" and
                            self.shown_count() == self.all_rows, OPEN,
                            f"Escape {after} to clear the search and show all "
                            f"{self.all_rows} rows again")
        except StepFailure as failure:
            raise StepFailure(f"{failure} (the box reads {self.search_text()!r}, "
                              f"{self.shown_count()} rows)") from None

    def typed_search_cleared_by_escape(self):
        self.open_invoices()
        self.all_rows = self.s.wait_for(self.shown_count, OPEN, "the invoices' row count")
        self.click(self.first_data_cell(self.tab_grid), "the grid's first row")
        self.s.wait_for(lambda: self.current_row(self.tab_grid), OPEN,
                        "the clicked invoice to become the grid's current row")
        self.search_typed()
        self.escape_shows_every_row("typed over the grid")

    def searched_invoice_opened(self):
        self.search_typed()
        row = self.s.wait_for(lambda: self.current_row(self.tab_grid), OPEN,
                              "a current invoice among those the search left")
        self.invoice_id = row.get("id")
        self.s.key("Return")
        self.editor = self.s.wait_for(self.invoice_window, OPEN,
                                      "the current invoice's window after Enter")

    # -- the contractor --------------------------------------------------------------------

    def lists(self):
        """The rows of the list under "Kontrahent": a window apart from the program's others;
        None while none shows."""
        for window in self.s.windows():
            if window in (self.main, self.editor):
                continue
            grids = self.grids(window)
            if grids:
                # A row's first cell with a text: its name, past the selection column.
                return [next((v for v in row.values() if v), "")
                        for row in self.rows(grids[0])[0]]
        return None

    def list_grid(self):
        """The grid of the list under "Kontrahent", or None while none shows."""
        for window in self.s.windows():
            if window in (self.main, self.editor):
                continue
            grids = self.grids(window)
            if grids:
                return grids[0]
        return None

    def contractor_clicked_where_the_list_opened(self):
        """Letters matching no contractor list them all; the list opening again under a pointer
        left resting there, a click takes the contractor under the pointer, not the current
        one."""
        field = self.focus_field(self.editor, "Kontrahent")
        self.s.key("ctrl+a")
        first, rest = UNMATCHED[:2], UNMATCHED[2:]
        self.s.type_text(first)
        self.s.wait_for(lambda: self.s.text(field) == first and len(self.lists() or []) > 3,
                        OPEN, f'the list under "Kontrahent" to show every contractor for {first!r}')
        wanted = self.lists()[3]
        x, y, w, h = self.s.extents(self.cell_named(self.list_grid(), wanted))
        self.s.key("Escape")
        self.s.wait_for(lambda: self.lists() is None, OPEN,
                        'the list under "Kontrahent" to close on Escape')
        self.s.move_pointer(x + w // 2, y + h // 2)
        self.s.type_text(rest)

        def reopened():
            grid = self.list_grid()
            cell = self.cell_named(grid, wanted) if grid is not None else None
            return (self.s.text(field) == UNMATCHED and cell is not None and
                    self.s.extents(cell)[:2] == (x, y))

        self.s.wait_for(reopened, OPEN, f'the list to open again for {UNMATCHED!r} with '
                        f"{wanted!r} under the pointer")
        self.s.click(x + w // 2, y + h // 2)
        self.s.wait_for(lambda: self.lists() is None, OPEN, "the list to close on the click")
        if self.s.text(field) != wanted:
            raise StepFailure(f'a click on {wanted!r} took {self.s.text(field)!r}')

    def contractor_typed_fast_after_a_search_on_leaving(self):
        field = self.focus_field(self.editor, "Kontrahent")
        shown = self.s.text(field)
        self.s.key("ctrl+a")
        self.s.type_text(LEFT)
        self.s.wait_for(lambda: self.s.text(field) == LEFT and
                        len(self.lists() or []) > 1, OPEN,
                        f'the list under "Kontrahent" to show the contractors {LEFT!r} names')
        # Leaving searches for the letters; of several matches it takes none and shows the
        # contractor the field had.
        self.s.key("Tab")
        self.s.wait_for(lambda: self.lists() is None and self.s.text(field) == shown, OPEN,
                        'Tab to search "Kontrahent" for the letters, take none of several, '
                        f"show {shown!r} again and close the list")
        field = self.focus_field(self.editor, "Kontrahent")
        self.s.key("ctrl+a")
        self.s.type_text(TYPED)

        def as_typed():
            text = self.s.text(field) or ""
            if not TYPED.startswith(text):
                raise StepFailure(f'"Kontrahent" reads {text!r} while {TYPED!r} was typed')
            return text == TYPED and self.lists() == [KOWALSKI]

        try:
            self.s.wait_for(as_typed, OPEN, f'"Kontrahent" to read {TYPED!r} as typed and its '
                            f"list to show just {KOWALSKI!r}")
        except StepFailure as failure:
            raise StepFailure(f"{failure} (the list shows {self.lists()})") from None
        self.s.key("Return")
        self.s.wait_for(lambda: self.s.text(field) == KOWALSKI and self.lists() is None, OPEN,
                        f'"Kontrahent" to read {KOWALSKI!r} and its list to close after Enter')

    def list_closed(self):
        """The way on after a failed typing: Escape closes the list, the field keeps its row."""
        if self.lists() is not None:
            self.s.key("Escape")
        self.s.wait_for(lambda: self.lists() is None, OPEN, 'the list under "Kontrahent" to '
                        "close on Escape")

    # -- the keyboard ----------------------------------------------------------------------

    def tab_to(self, window, target, what):
        """Tab after Tab until the target has the focus, each waited for to move the focus on
        (a Tab pressed before the last one has moved it would pass the target)."""
        def focused():
            return self.s.find(window, predicate=lambda n: self.s.has_state(n, "FOCUSED"))

        for _ in range(16):
            if self.s.has_state(target, "FOCUSED"):
                return
            before = focused()
            self.s.key("Tab")
            self.s.wait_for(lambda: focused() not in (None, before), OPEN,
                            f"Tab to move the focus on towards {what}")
        raise StepFailure(f"16 Tabs did not reach {what}")

    # -- the lines -------------------------------------------------------------------------

    def lines_grid(self):
        for grid in self.grids(self.editor):
            rows, _ = self.rows(grid, ("Towar",))
            if rows:
                return grid
        return None

    def goods_listed(self, name):
        """The list under "Towar" offering the good, a window apart from the program's others."""
        for window in self.s.windows():
            if window in (self.main, self.editor, self.line_window()):
                continue
            for grid in self.grids(window):
                if self.cell_named(grid, name) is not None:
                    return grid
        return None

    def lines_worked_by_keys(self):
        self.s.key("ctrl+Tab")
        tab = self.s.wait_for(lambda: self.s.find(self.editor, name=LINES_TAB, role="page tab"),
                              OPEN, f'the tab "{LINES_TAB}"')
        self.s.wait_for(lambda: self.s.has_state(tab, "SELECTED"), OPEN,
                        f'Ctrl+Tab to bring "{LINES_TAB}" to the front')
        grid = self.s.wait_for(self.lines_grid, OPEN, "the invoice's lines")
        self.click(self.first_data_cell(grid), "the first line")
        self.s.wait_for(lambda: self.s.has_state(grid, "FOCUSED"), OPEN,
                        "the lines to take the keyboard on a click")
        lines, current = self.rows(grid, ("Towar",))
        good = lines[current or 0]["Towar"]
        self.s.key("Return")
        line = self.s.wait_for(self.line_window, OPEN, "the current line's window after Enter")
        if self.s.text(self.field(line, "Towar")) != good:
            raise StepFailure(f'Enter opened a line of {self.s.text(self.field(line, "Towar"))!r},'
                              f" not the current one of {good!r}")
        self.s.key("Escape")
        question = self.s.wait_for(lambda: self.window_with("Czy na pewno"), OPEN,
                                   "the question on Escape over the line")
        self.s.click_node(self.button(question, "Tak"))
        self.s.wait_for(lambda: self.line_window() is None, OPEN, "the line's window to close")
        self.s.wait_for(lambda: self.s.has_state(grid, "FOCUSED"), OPEN,
                        "the lines to take the keyboard back")
        before = len(self.s.server_log_lines(LINE_INSERT))
        self.s.key("Insert")
        self.line_added_by_keys(grid, GOOD, len(lines) + 1)
        sent = logged_json(self.s.server_log_lines(LINE_INSERT)[before], " Q: ")["data"]["row"]
        _, name, quantity = GOOD
        if sent.get("name") != name or float(sent.get("quantity", 0)) != float(quantity):
            raise StepFailure(f"the new line went as {sent}")

    def new_line(self):
        """Insert on the lines: the lines' grid, the new line's window, its "Towar" holding the
        keys, and the count of lines the server was sent so far."""
        grid = self.lines_grid()
        self.s.key("Insert")
        line = self.s.wait_for(self.line_window, OPEN, "a new line's window after Insert")
        towar = self.field(line, "Towar")
        self.s.wait_for(lambda: self.s.has_state(towar, "FOCUSED"), OPEN,
                        'the new line to start in "Towar"')
        return grid, line, towar, len(self.s.server_log_lines(LINE_INSERT))

    def empty_line_refused(self):
        """Alt+Z on a new line left empty is refused by "Błąd" naming its missing values; after
        Enter the line's window stays, "Nazwa" holding the keys, with no letter of the
        accelerator left in "Towar", and Escape closes it."""
        grid, line, towar, inserts = self.new_line()
        self.s.key("alt+z")
        refused = self.s.wait_for(lambda: self.window_titled("Błąd"), OPEN,
                                  '"Błąd" after Alt+Z on the empty line')
        said = " ".join(self.s.text(n) or "" for n in self.s.walk(refused))
        for missing in ("Nazwa - brak wymaganej wartości", "Ilość - brak wymaganej wartości"):
            if missing not in said:
                raise StepFailure(f'"Błąd" does not say "{missing}": {said!r}')
        self.s.key("Return")
        self.s.wait_for(lambda: self.window_titled("Błąd") is None, OPEN,
                        '"Błąd" to close on Enter')
        if self.line_window() is None:
            raise StepFailure("the refused line's window closed")
        # The keys go to the first value missing.
        name = self.field(line, "Nazwa")
        self.s.wait_for(lambda: self.s.has_state(name, "FOCUSED"), OPEN,
                        '"Nazwa", the first value missing, to take the keys')
        for caption, field in (("Towar", towar), ("Nazwa", name)):
            if self.s.text(field):
                raise StepFailure(f'"{caption}" reads {self.s.text(field)!r} after the refused '
                                  "Alt+Z")
        if len(self.s.server_log_lines(LINE_INSERT)) != inserts:
            raise StepFailure("the empty line reached the server")
        self.close_line()
        self.s.wait_for(lambda: self.s.has_state(grid, "FOCUSED"), OPEN,
                        "the lines to take the keyboard back")

    def goods_rows(self):
        """The rows of the list under "Towar", or None while none shows."""
        for window in self.s.windows():
            if window in (self.main, self.editor, self.line_window()):
                continue
            grids = self.grids(window)
            if grids:
                return self.rows(grids[0])[0]
        return None

    def unmatched_good_not_taken(self):
        """Letters that match no good: whatever the list under "Towar" offers, Enter takes no
        good the clerk did not pick, "Towar" keeps the letters and the line reaches no server."""
        grid, line, towar, inserts = self.new_line()
        self.s.type_text(UNMATCHED)
        self.s.wait_for(lambda: self.s.text(towar) == UNMATCHED and self.goods_rows(), OPEN,
                        f'"Towar" to read {UNMATCHED!r} over its list')
        self.s.key("Return")
        self.s.wait_for(lambda: self.s.text(towar) != UNMATCHED or not self.goods_rows(), OPEN,
                        f'Enter over {UNMATCHED!r} to leave the list under "Towar" empty')
        if self.s.text(towar) != UNMATCHED:
            raise StepFailure(f'Enter over {UNMATCHED!r} took {self.s.text(towar)!r}')
        if self.goods_rows() is not None:
            self.s.key("Escape")
            self.s.wait_for(lambda: self.goods_rows() is None, OPEN,
                            'the list under "Towar" to close on Escape')
        self.close_line()
        if len(self.s.server_log_lines(LINE_INSERT)) != inserts:
            raise StepFailure("a line of no good picked reached the server")
        self.s.wait_for(lambda: self.s.has_state(grid, "FOCUSED"), OPEN,
                        "the lines to take the keyboard back")

    def close_line(self):
        """Escape closes a line's window, "Tak" answering its question when it asks."""
        for _ in range(3):
            window = self.window_titled("Błąd")
            if window is None:
                break
            self.s.key("Return")
            self.s.wait_for(lambda: window not in self.s.windows(), OPEN, '"Błąd" to close')
        if self.line_window() is None:
            return
        self.s.key("Escape")
        question = "Czy na pewno"
        self.s.wait_for(lambda: self.line_window() is None or self.window_with(question), OPEN,
                        "the line's window to close on Escape, or to ask first")
        asked = self.window_with(question)
        if asked is not None:
            self.s.click_node(self.button(asked, "Tak"))
        self.s.wait_for(lambda: self.line_window() is None, OPEN, "the line's window to close")

    # -- the save and the message ----------------------------------------------------------

    def saved_with_its_message(self):
        self.press(self.editor, "Zapisz", "z")
        answered = []

        def settled():
            others = [w for w in self.s.windows() if w != self.main]
            if not others:
                return bool(answered)
            for window in others:
                if window == self.invoice_window():
                    return False
                button = self.button(window, "Ok") or self.button(window, "Tak")
                if button is not None:
                    answered.append(self.s.name(window))
                    self.s.click_node(button)
                    return False
            return False

        self.s.wait_for(settled, SAVE, "the invoice's window to close and its messages answered")
        if MESSAGE_TITLE not in answered:
            raise StepFailure(f'the save showed {answered}, no "{MESSAGE_TITLE}"')
        if self.invoice_id:
            held = self.company("SELECT c.name FROM invoice i JOIN contractor c "
                                "ON c.id = i.id_contractor WHERE i.id = ?", int(self.invoice_id))
            if [name for name, in held] != [KOWALSKI]:
                raise StepFailure(f"the database names {held} the invoice's contractor, not "
                                  f"{KOWALSKI!r}")

    def escape_after_the_message(self):
        # No click in between: the window the message stood over takes the keys by itself.
        self.active(self.main, 'the main window once "Informacja" closed')
        if self.search_text() != SEARCHED:
            raise StepFailure(f"the search box reads {self.search_text()!r} after the save, "
                              f"not {SEARCHED!r}")
        self.escape_shows_every_row(f'after the save\'s "{MESSAGE_TITLE}"')

    # -- the print -------------------------------------------------------------------------

    def preview_by_enter(self):
        options = self.print_options_by_f6()
        self.active(options, f'"{PRINT_OPTIONS}"')
        self.tab_to(options, self.button(options, "Podgląd"), '"Podgląd"')
        self.s.key("Return")
        shown = self.s.wait_for(lambda: self.window_titled(PRINT_PREVIEW), OPEN,
                                f'Enter on "Podgląd" to show "{PRINT_PREVIEW}"')
        self.s.wait_for(lambda: self.s.find(shown, name="Strona 1"), OPEN,
                        f'the first page in "{PRINT_PREVIEW}"')
        self.s.key("Escape")
        self.s.wait_for(lambda: self.window_titled(PRINT_PREVIEW) is None, OPEN,
                        f'"{PRINT_PREVIEW}" closed by Escape')
        self.active(options, f'"{PRINT_OPTIONS}" once the preview closed')
        self.s.key("Escape")
        self.s.wait_for(lambda: self.window_titled(PRINT_OPTIONS) is None, OPEN,
                        f'"{PRINT_OPTIONS}" closed by Escape')

    # -- leaving a drop-down field by the keys -------------------------------------------

    def left_over_unmatched_letters(self):
        """In a new invoice: letters matching no payment form, Escape closing their list, and
        Shift+Tab hand the keys to "Kontrahent", where the next letter lands; letters matching
        no contractor and Tab, the list still open, hand them on to "Forma płatności". Neither
        field keeps letters that took nothing."""
        self.active(self.main, "the main window once the preview closed")
        self.s.key("Insert")
        self.editor = self.s.wait_for(self.invoice_window, OPEN,
                                      "a new invoice's window after Insert")
        payment = self.focus_field(self.editor, PAYMENT)
        contractor = self.field(self.editor, "Kontrahent")
        self.s.type_text(UNMATCHED)
        self.s.wait_for(lambda: self.s.text(payment) == UNMATCHED and self.lists() is not None,
                        OPEN, f'the list under "{PAYMENT}" for {UNMATCHED!r}')
        self.s.key("Escape")
        self.s.wait_for(lambda: self.lists() is None, OPEN,
                        f'the list under "{PAYMENT}" to close on Escape')
        if self.s.text(payment) != UNMATCHED:
            raise StepFailure(f'Escape over the list left "{PAYMENT}" reading '
                              f"{self.s.text(payment)!r}")
        for key, left, reached in (("shift+Tab", payment, contractor),
                                   ("Tab", contractor, payment)):
            left_name, reached_name = self.s.name(left), self.s.name(reached)
            try:
                self.s.wait_for(lambda: self.s.has_state(left, "FOCUSED"), OPEN,
                                f'"{left_name}" to hold the keys')
                if key == "Tab":
                    self.s.type_text(UNMATCHED)
                    self.s.wait_for(lambda: self.s.text(left) == UNMATCHED and
                                    self.lists() is not None, OPEN,
                                    f'the list under "{left_name}" for {UNMATCHED!r}')
                self.s.key(key)
                self.s.wait_for(lambda: self.s.has_state(reached, "FOCUSED") and
                                not self.s.has_state(left, "FOCUSED") and self.lists() is None,
                                OPEN, f'{key} to hand the keys from "{left_name}" to '
                                f'"{reached_name}" and leave no list open')
            except StepFailure as failure:
                raise StepFailure(f'{failure} ("{left_name}" reads {self.s.text(left)!r}, '
                                  f'"{reached_name}" {self.s.text(reached)!r})') from None
            if self.s.text(left):
                raise StepFailure(f'"{left_name}" kept {self.s.text(left)!r}, which took nothing')
            if key == "shift+Tab":
                self.s.type_text(NEXT_LETTER)
                self.s.wait_for(lambda: self.s.text(reached) == NEXT_LETTER, OPEN,
                                f'{NEXT_LETTER!r} typed next to land in "{reached_name}"')
                if self.s.text(left):
                    raise StepFailure(f'"{left_name}" reads {self.s.text(left)!r} after '
                                      f"{NEXT_LETTER!r} was typed")
                self.s.key("BackSpace")

    def new_invoice_closed(self):
        """Escape closes the new invoice, "Tak" answering its question; nothing was written."""
        before = len(self.s.server_log_lines(INVOICE_INSERT))
        if self.lists() is not None:
            self.s.key("Escape")
            self.s.wait_for(lambda: self.lists() is None, OPEN, "the list to close on Escape")
        question = "Czy na pewno"
        if self.invoice_window() is not None:
            self.s.key("Escape")
            self.s.wait_for(lambda: self.invoice_window() is None or self.window_with(question),
                            OPEN, "the new invoice to close on Escape, or to ask first")
            asked = self.window_with(question)
            if asked is not None:
                self.s.click_node(self.button(asked, "Tak"))
        self.s.wait_for(lambda: self.invoice_window() is None, OPEN,
                        "the new invoice's window to close")
        if len(self.s.server_log_lines(INVOICE_INSERT)) != before:
            raise StepFailure("closing the new invoice wrote it")

    # -- a new invoice by the keys ---------------------------------------------------------

    def new_lines_grid(self):
        """The invoice's lines: the grid titled "Towar", rows or none."""
        return next((g for g in self.grids(self.editor) if self.header("Towar", g) is not None),
                    None)

    def line_added_by_keys(self, grid, good, count):
        typed, name, quantity = good
        line = self.s.wait_for(self.line_window, OPEN, "a new line's window after Insert")
        towar = self.field(line, "Towar")
        self.s.wait_for(lambda: self.s.has_state(towar, "FOCUSED"), OPEN,
                        'the new line to start in "Towar"')
        self.s.type_text(typed)
        self.s.wait_for(lambda: self.goods_listed(name), OPEN,
                        f'the list under "Towar" to offer {name!r}')
        self.s.key("Return")
        self.s.wait_for(lambda: self.s.text(towar) == name and self.goods_listed(name) is None,
                        OPEN, f'"Towar" to read {name!r} after Enter')
        self.tab_to(line, self.field(line, "Ilość"), '"Ilość"')
        self.s.type_text(quantity)
        before = len(self.s.server_log_lines(LINE_INSERT))
        self.s.key("alt+z")
        self.s.wait_for_log(LINE_INSERT, SAVE, f"the line of {name!r} at the demo server",
                            after=before)
        self.s.wait_for(lambda: self.line_window() is None, SAVE,
                        "the line's window to close after Alt+Z")
        self.s.wait_for(lambda: len(self.rows(grid, ("Towar",))[0]) == count, OPEN,
                        f"the lines to show {count} after Alt+Z")
        # The next line follows by Insert at once: the lines have the keyboard back.
        self.s.wait_for(lambda: self.s.has_state(grid, "FOCUSED"), OPEN,
                        "the lines to take the keyboard back after the line's Alt+Z")

    def new_invoice_lines_by_keys(self):
        self.active(self.main, "the main window once the preview closed")
        self.s.key("Insert")
        self.editor = self.s.wait_for(self.invoice_window, OPEN,
                                      "a new invoice's window after Insert")
        number = self.field(self.editor, "Numer")
        self.s.wait_for(lambda: self.s.has_state(number, "FOCUSED"), OPEN,
                        'the new invoice to start in "Numer"')
        self.s.type_text(NEW_NUMBER)
        issued = self.field(self.editor, "Data wystawienia")
        self.tab_to(self.editor, issued, '"Data wystawienia"')
        self.s.type_text(ISSUE_DATE.replace("-", ""))
        self.s.wait_for(lambda: self.s.text(issued) == ISSUE_DATE, OPEN,
                        f'"Data wystawienia" to read "{ISSUE_DATE}"')
        field = self.field(self.editor, "Kontrahent")
        self.tab_to(self.editor, field, '"Kontrahent"')
        self.s.type_text(TYPED)
        self.s.wait_for(lambda: self.lists() == [KOWALSKI], OPEN,
                        f'the list under "Kontrahent" to show just {KOWALSKI!r}')
        self.s.key("Return")
        self.s.wait_for(lambda: self.s.text(field) == KOWALSKI and self.lists() is None, OPEN,
                        f'"Kontrahent" to read {KOWALSKI!r} after Enter')
        self.s.key("ctrl+Tab")
        tab = self.s.wait_for(lambda: self.s.find(self.editor, name=LINES_TAB, role="page tab"),
                              OPEN, f'the tab "{LINES_TAB}"')
        self.s.wait_for(lambda: self.s.has_state(tab, "SELECTED"), OPEN,
                        f'Ctrl+Tab to bring "{LINES_TAB}" to the front')
        # No line yet, but the columns a line will fill are titled.
        grid = self.s.wait_for(self.new_lines_grid, OPEN,
                               'the new invoice\'s lines titled "Towar" before it is written')
        self.s.wait_for(lambda: self.s.has_state(grid, "FOCUSED"), OPEN,
                        f'the lines to take the keyboard with "{LINES_TAB}"')
        before = len(self.s.server_log_lines(INVOICE_INSERT))
        self.s.key("Insert")
        self.s.wait_for_log(INVOICE_INSERT, SAVE, "the new invoice written before its first "
                            "line", after=before)
        message = self.s.wait_for(lambda: self.window_with(INVOICE_SAVED), SAVE,
                                  f'the message "{INVOICE_SAVED}"')
        self.active(message, f'"{INVOICE_SAVED}"')
        self.s.key("Return")
        self.s.wait_for(lambda: self.window_with(INVOICE_SAVED) is None, SAVE,
                        f'"{INVOICE_SAVED}" to close on Enter')
        grid = self.s.wait_for(self.new_lines_grid, OPEN, "the lines of the written invoice")
        self.line_added_by_keys(grid, GOOD, 1)
        self.s.key("Insert")
        self.line_added_by_keys(grid, NEXT_GOOD, 2)
        self.s.key("alt+z")
        answered = []

        def settled():
            # The question whether to commit it and the message after, each taken by Enter on
            # its default button.
            others = [w for w in self.s.windows() if w != self.main]
            for window in others:
                if window != self.invoice_window() and self.s.has_state(window, "ACTIVE"):
                    answered.append(self.s.name(window))
                    self.s.key("Return")
                    self.s.wait_for(lambda: window not in self.s.windows(), SAVE,
                                    f'"{self.s.name(window)}" to close on Enter')
                    return False
            return not others

        self.s.wait_for(settled, SAVE, "the new invoice's window to close after Alt+Z and its "
                        "messages taken by Enter")
        if MESSAGE_TITLE not in answered:
            raise StepFailure(f'Alt+Z showed {answered}, no "{MESSAGE_TITLE}"')
        held = self.company("SELECT p.name, p.quantity FROM invoice i JOIN invoice_pos p "
                            "ON p.id_invoice = i.id WHERE i.number = ? ORDER BY p.id", NEW_NUMBER)
        wanted = [(GOOD[1], float(GOOD[2])), (NEXT_GOOD[1], float(NEXT_GOOD[2]))]
        if [(name, float(quantity)) for name, quantity in held] != wanted:
            raise StepFailure(f"the database holds the lines {held} of {NEW_NUMBER}, not "
                              f"{wanted}")


def clerk(s):
    r = ClerkRoad(s)
    return [
        ("the login window appears", r.login_window_appears),
        ("the demo company fills in its user", r.demo_company_fills_in_the_user,
         r.type_demo_login),
        ("Zaloguj signs in as demo and shows the main window", r.sign_in),
        ("letters typed over Faktury sprzedazy search it and Escape shows every row again",
         r.typed_search_cleared_by_escape),
        ("letters typed again, Enter opens the invoice they leave current",
         r.searched_invoice_opened),
        ("letters matching no contractor: a click where the list opened under the pointer "
         "takes the contractor under it", r.contractor_clicked_where_the_list_opened,
         r.list_closed),
        ("after Tab searched Kontrahent, letters typed fast read as typed and list their "
         "contractor alone; Enter takes him", r.contractor_typed_fast_after_a_search_on_leaving,
         r.list_closed),
        ("on the lines Enter opens a line and Insert adds one by the keys alone",
         r.lines_worked_by_keys),
        ("Alt+Z on an empty new line is refused naming what it lacks, no letter left in Towar",
         r.empty_line_refused, r.close_line),
        ("letters matching no good: Enter in Towar takes none", r.unmatched_good_not_taken,
         r.close_line),
        ("Zapisz writes the contractor and Informacja closes on Ok", r.saved_with_its_message),
        ("the browse takes the keyboard back and Escape clears the search",
         r.escape_after_the_message),
        ("F6 prints the invoice and Enter on Podglad shows the preview", r.preview_by_enter),
        ("letters matching nothing in Forma platnosci, Escape and Shift+Tab reach Kontrahent, "
         "where the next letter lands; Tab over an open list reaches Forma platnosci",
         r.left_over_unmatched_letters, r.new_invoice_closed),
        ("Escape closes the new invoice after its question, nothing written",
         r.new_invoice_closed),
        ("a new invoice by the keys: Ctrl+Tab gives its titled lines the keyboard, Insert "
         "writes it first, each line saved hands the keyboard back to the lines",
         r.new_invoice_lines_by_keys),
        ("the main window closes and LOGOUT reaches the server", r.close_main_window),
    ]


if __name__ == "__main__":
    sys.exit(main({"clerk": clerk}))
