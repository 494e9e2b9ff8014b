#!/usr/bin/python3
"""The grid's filter row and the report form's date range, driven through X input and read
through the accessibility tree.

  columnfilters  sign in as demo; "Kartoteki > Kontrahenci" shows the filter row under the
                 column captions (the grid's header grows by it); text typed into the "Nazwa"
                 box narrows the rows at once to those whose name holds it and the browse's
                 caption shows " { nazwa: ... } "; a row whose name is edited so that it no
                 longer holds the text asks, on saving, whether to edit it again (Enter
                 answers Tak and opens it again, Escape and Tak close it, and the row is
                 gone from the narrowed grid); the cross switches it off and every row is
                 back; "Tak" in the "Dostawca" drop-down leaves the suppliers, and the tab
                 closed and opened again keeps that filter (the browse settings carry
                 "filter_column"); "Sprzedaż > Faktury sprzedaży": the "Kontrahent" drop-down
                 lists the contractors, a search typed over it leaves one, and "Zatwierdź"
                 leaves that contractor's invoices with the search as the column's text; the
                 cross clears it, a click on one contractor's mark box and Ctrl+Space on another tick both, "Zatwierdź"
                 leaves both contractors' invoices, and opened once more the list shows both
                 ticked; "Sprzedaż > Zestawienie
                 faktur" shows the date range "Data wystawienia" with its period list, "od" and
                 "do" inside the screen
  packages       sign in as admin to the system package's base, company 2 typed into "Firma";
                 the pack "Kierownik"; "Kartoteki > Jednostki miary" as a tab; "Serwis > Pakiet
                 wiersza" of the row "kg" names its package "Handel"; "Serwis > Przypisz do
                 pakietu" of the row "m" opens the packages' list inside the screen, "Produkcja"
                 chosen by Enter is written to the server and "Pakiet wiersza" names it; the
                 main window's title names company 2; "Popraw" on the pallet, which a change
                 in "Historia zmian" locked, names that register and opens no edit window,
                 also after "Pokaż > Odśwież"; "Dane > Odblokuj" asks, naming the register:
                 "Nie" sends nothing and the lock stays, "Tak" sends "lock_row", says the row
                 is unlocked, and "Popraw" then opens its edit window (Escape and Tak
                 close it)
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from guilayer import StepFailure, main  # noqa: E402
from road import OPEN, SAVE, Road  # noqa: E402
from road_predefined import PredefinedRoad  # noqa: E402
from road_rowlists import RowListsRoad  # noqa: E402

TAB = "Kontrahenci"
QUESTION = "Edytowana pozycja będzie niewidoczna"
CLOSE_QUESTION = "Czy na pewno chcesz zamknąć to okno?"
TYPED = "sp. z o.o."
CONTRACTOR = "Kowalski i Synowie s.c."
# Typed over the contractors' list, it leaves CONTRACTOR alone.
SEARCH = "kowalski"
FORM = "Ustawienia raportu"


class ColumnFilterRoad(Road):
    """The steps of the filter row and the date range."""

    def tab(self):
        for node in self.s.find_all(self.main, role="page tab"):
            if (self.s.name(node) or "").startswith(TAB):
                return node
        return None

    def names(self):
        rows, _ = self.rows(self.tab_grid, {"Nazwa"})
        return [row.get("Nazwa", "") for row in rows]

    def click_filter_cell(self, caption):
        """Clicks the column's filter box: the bottom strip of its header cell (the boxes stand
        on the grid's surface, which the accessibility tree does not show)."""
        x, y, w, h = self.s.extents(self.header(caption))
        self.s.click(x + w // 3, y + h - 10)

    def open_contractors_all(self):
        self.open_contractors()
        self.s.wait_for(lambda: self.names() or None, OPEN, "the contractors' names in the grid")
        # A real company's contractors are more than a screen shows: the count beside the
        # search box tells how many the grid holds.
        self.all_names = [name for name, in self.company("SELECT name FROM contractor")]
        self.shows_rows(self.all_names, "every contractor counted beside the search box")

    def shows_rows(self, wanted, what, column="Nazwa"):
        """Waits for the grid to hold just the wanted texts of the column: the count beside the
        search box is theirs, and every row shown is one of them (as many as the screen
        shows)."""
        wanted = sorted(wanted)

        def held():
            rows, _ = self.rows(self.tab_grid, {column})
            shown = [row.get(column, "") for row in rows]
            if self.shown_count() != len(wanted) or not shown:
                return None
            return all(text in wanted for text in shown) and \
                len(shown) >= min(len(wanted), 10) or None

        self.s.wait_for(held, OPEN, f"{what}: {len(wanted)} rows ({wanted[:5]}...)")

    def filter_row_shown(self):
        header = self.s.wait_for(lambda: self.header("Nazwa"), OPEN,
                                 'the column caption "Nazwa"')
        self.inside_screen(header, 'the column caption "Nazwa"')
        first = self.first_data_cell(self.tab_grid)
        _, _, _, header_height = self.s.extents(header)
        _, _, _, row_height = self.s.extents(first)
        # Two caption lines, the filter row under them.
        if header_height < 2 * row_height:
            raise StepFailure(f"the header is {header_height} px high for rows of {row_height} "
                              "px: no filter row under the captions")

    def typing_narrows(self):
        self.click_filter_cell("Nazwa")
        self.s.type_text(TYPED)
        self.narrowed = [n for n in self.all_names if TYPED in n.lower()]
        if not self.narrowed or len(self.narrowed) == len(self.all_names):
            raise StepFailure(f'the demo contractors do not show what "{TYPED}" filters')
        self.shows_rows(self.narrowed, f'the grid narrowed to the names holding "{TYPED}"')

    def caption_shows_filter(self):
        wanted = "{ nazwa: " + TYPED + "... }"
        self.s.wait_for(
            lambda: self.s.find(self.main, predicate=lambda n: wanted in (self.s.name(n) or "")),
            OPEN, f'the browse caption with " {wanted} "')

    def question(self):
        return self.window_with(QUESTION)

    def question_text(self, window):
        label = self.s.find(window, predicate=lambda n: self.s.role(n) in ("label", "text") and
                            QUESTION in (self.s.text(n) or ""))
        return self.s.text(label) if label is not None else ""

    def edited_out_of_filter_asks(self):
        narrowed = self.narrowed
        self.s.click_node(self.first_data_cell(self.tab_grid))
        self.s.wait_for(lambda: self.current_row(self.tab_grid), OPEN,
                        "the clicked row to become the grid's current row")
        original = self.current_row(self.tab_grid).get("Nazwa", "")
        at = original.lower().find(TYPED)
        if at < 0:
            raise StepFailure(f'the current row {original!r} does not hold "{TYPED}"')
        renamed = original[:at] + "S.A." + original[at + len(TYPED):]
        self.s.key("Return")
        editor = self.s.wait_for(self.edit_window, OPEN, 'the edit window after Enter')
        edit = self.focus_field(editor, "Nazwa")
        # Only the filtered text's end is typed again: the keyboard has no Polish letters.
        self.s.key("End")
        for _ in range(len(original) - at):
            self.s.key("BackSpace")
        self.s.type_text(renamed[at:])
        self.s.wait_for(lambda: self.s.text(edit) == renamed, OPEN,
                        f'the editor "Nazwa" to read {renamed!r} (it reads {self.s.text(edit)!r})')
        before = len(self.s.server_log_lines('"action":"update"'))
        self.press(editor, "Zapisz", "z")
        question = self.s.wait_for(self.question, SAVE,
                                   f'the question "{QUESTION} ..." after saving')
        self.s.wait_for_log('"action":"update"', SAVE, "the update at the demo server", after=before)
        if "Nazwa = " + renamed not in self.question_text(question):
            raise StepFailure(f'the question does not name "Nazwa = {renamed}": '
                              f'{self.question_text(question)!r}')
        # Enter answers the question's first button, Tak: the row opens again.
        self.s.key("Return")
        self.s.wait_for(lambda: self.question() is None, OPEN, "the question to close")
        editor = self.s.wait_for(self.edit_window, OPEN, "the row's edit window again after Tak")
        # Escape asks before it drops what the window holds; Enter answers Tak.
        self.s.key("Escape")
        self.s.wait_for(lambda: self.window_with(CLOSE_QUESTION), OPEN,
                        f'the question "{CLOSE_QUESTION}" on Escape')
        self.s.key("Return")
        self.s.wait_for(lambda: self.edit_window() is None, OPEN,
                        "the edit window to close after Tak")
        self.shows_rows([n for n in narrowed if n != original],
                        f"the narrowed grid without {original!r}")
        self.all_names = [renamed if n == original else n for n in self.all_names]

    def cross_clears(self):
        # The cross stands left of the arrow at the box's right end.
        x, y, w, h = self.s.extents(self.header("Nazwa"))
        self.s.click(x + w - 20, y + h - 12)
        self.shows_rows(self.all_names, "every contractor back in the grid")

    def drop_down(self):
        for window in self.s.windows():
            if self.s.find(window, name="Tak", role="check box") and \
                    self.s.find(window, name="Zatwierdź"):
                return window
        return None

    def yes_no_narrows(self):
        self.all_suppliers = [name for name, in self.company(
            "SELECT name FROM contractor WHERE is_supplier = 1")]
        if not self.all_suppliers or len(self.all_suppliers) == len(self.all_names):
            raise StepFailure(f"the demo contractors hold no mix of suppliers: {self.all_names}")
        # The arrow at the right end of the "Dostawca" box opens its drop-down.
        x, y, w, h = self.s.extents(self.header("Dostawca"))
        self.s.click(x + w - 7, y + h - 10)
        window = self.s.wait_for(self.drop_down, OPEN, 'the drop-down with "Tak" and "Nie"')
        self.inside_screen(window, "the yes/no drop-down")
        self.s.click_node(self.s.find(window, name="Tak", role="check box"))
        self.s.click_node(self.s.find(window, name="Zatwierdź"))
        self.s.wait_for(lambda: self.drop_down() is None, OPEN, "the drop-down to close")
        self.shows_rows(self.all_suppliers, "the grid narrowed to the suppliers")
        # The browse's caption shows its description in lower case.
        wanted = "{ dostawca: tak }"
        self.s.wait_for(
            lambda: self.s.find(self.main,
                                predicate=lambda n: wanted in (self.s.name(n) or "").lower()),
            OPEN, f'the browse caption with " {wanted} "')

    def reopened_keeps_filter(self):
        x, y, w, h = self.s.extents(self.tab())
        self.s.click(x + w // 2, y + h // 2, button=2)
        self.s.wait_for(lambda: self.tab() is None or None, OPEN, f'the tab "{TAB}" to close')
        written = self.s.server_log_lines('"filter_column"')
        if not written or '"yes_value"' not in written[-1]:
            raise StepFailure('the browse settings written on closing hold no "filter_column" '
                              'with "yes_value"')
        self.open_from_menu("Kartoteki", "Kontrahenci", TAB)
        self.shows_rows(self.all_suppliers, "the grid narrowed to the suppliers again")

    def dictionary_drop_down(self):
        for window in self.s.windows():
            if self.s.find(window, name="Szukaj", role=("text", "entry")) and \
                    self.s.find(window, name="Zatwierdź"):
                return window
        return None

    def list_names(self, window):
        """The texts of the drop-down list's shown cells."""
        names = []
        for grid in self.grids(window):
            for cell in self.s.find_all(grid, role="table cell"):
                x, y, w, h = self.s.extents(cell)
                if w > 0 and h > 0 and self.s.name(cell):
                    names.append(self.s.name(cell))
        return names

    def invoice_contractors(self):
        rows, _ = self.rows(self.tab_grid, {"Numer", "Kontrahent"})
        return [row.get("Kontrahent", "") for row in rows]

    def invoices_of(self, names):
        """The contractors of the invoices of the named contractors, one an invoice."""
        marks = ", ".join("?" * len(names))
        return sorted(name for name, in self.company(
            "SELECT c.name FROM invoice i JOIN contractor c ON c.id = i.id_contractor "
            f"WHERE c.name IN ({marks})", *names))

    def dictionary_narrows(self):
        self.open_invoices()
        self.s.wait_for(lambda: self.invoice_contractors() or None, OPEN,
                        "the invoices' contractors in the grid")
        wanted = self.invoices_of([CONTRACTOR])
        if not wanted or len(wanted) == self.row_count("invoice"):
            raise StepFailure(f"the demo invoices hold no mix of contractors with {CONTRACTOR!r}")
        # The arrow at the right end of the "Kontrahent" box opens the contractors' list.
        x, y, w, h = self.s.extents(self.header("Kontrahent"))
        self.s.click(x + w - 7, y + h - 10)
        window = self.s.wait_for(self.dictionary_drop_down, OPEN,
                                 'the drop-down with "Szukaj" and the contractors')
        self.inside_screen(window, "the contractors' drop-down")
        self.s.wait_for(lambda: self.list_names(window) or None, OPEN,
                        "the contractors in the drop-down's list")
        self.s.click_node(self.s.find(window, name="Szukaj", role=("text", "entry")))
        self.s.type_text(SEARCH)
        others = {name for name, in self.company("SELECT name FROM contractor")} - {CONTRACTOR}

        def narrowed():
            names = set(self.list_names(window))
            return CONTRACTOR in names and not names & others or None

        self.s.wait_for(narrowed, OPEN, f"the list narrowed to {CONTRACTOR!r} alone")
        self.s.click_node(self.s.find(window, name="Zatwierdź"))
        self.s.wait_for(lambda: self.dictionary_drop_down() is None, OPEN,
                        "the drop-down to close")
        self.s.wait_for(lambda: sorted(self.invoice_contractors()) == wanted or None, OPEN,
                        f"the grid narrowed to the {len(wanted)} invoices of {CONTRACTOR!r}")
        # Nothing ticked: the search stands in the box as the column's text filter.
        caption = "{ kontrahent: " + SEARCH + "... }"
        self.s.wait_for(
            lambda: self.s.find(self.main, predicate=lambda n: caption in (self.s.name(n) or "")),
            OPEN, f'the browse caption with " {caption} "')

    def list_cell(self, window, name):
        return next((c for g in self.grids(window) for c in self.s.find_all(g, role="table cell")
                     if self.s.name(c) == name and self.s.extents(c)[2] > 0), None)

    def mark_box_point(self, window, cell):
        """The middle of the row's mark box: the row's first cell, left of its data."""
        _, y, _, h = self.s.extents(cell)
        row_cells = [self.s.extents(c) for g in self.grids(window)
                     for c in self.s.find_all(g, role="table cell")
                     if self.s.extents(c)[1] == y and self.s.extents(c)[2] > 0]
        left, _, width, _ = min(row_cells)
        return left + width // 2, y + h // 2

    def open_contractor_list(self):
        x, y, w, h = self.s.extents(self.header("Kontrahent"))
        self.s.click(x + w - 7, y + h - 10)
        return self.s.wait_for(self.dictionary_drop_down, OPEN,
                               'the drop-down with "Szukaj" and the contractors')

    def dictionary_ticks_two(self):
        # The cross clears the search left in the box.
        x, y, w, h = self.s.extents(self.header("Kontrahent"))
        self.s.click(x + w - 20, y + h - 12)
        every = self.s.wait_for(
            lambda: (lambda c: c if len(set(c)) > 2 else None)(self.invoice_contractors()), OPEN,
            "every invoice back in the grid")
        # The contractors of the invoices on top are listed beside CONTRACTOR at the list's top.
        second = next(c for c in every if c and c != CONTRACTOR)
        both = {CONTRACTOR, second}
        window = self.open_contractor_list()
        self.s.wait_for(lambda: self.list_cell(window, second) and
                        self.list_cell(window, CONTRACTOR), OPEN,
                        f"{CONTRACTOR!r} and {second!r} in the drop-down's list")
        self.s.click(*self.mark_box_point(window, self.list_cell(window, CONTRACTOR)))
        self.s.click_node(self.list_cell(window, second))
        self.s.key("ctrl+space")
        self.s.click_node(self.s.find(window, name="Zatwierdź"))
        self.s.wait_for(lambda: self.dictionary_drop_down() is None, OPEN,
                        "the drop-down to close")
        wanted = self.invoices_of(both)
        self.s.wait_for(lambda: sorted(self.invoice_contractors()) == wanted or None, OPEN,
                        f"the grid narrowed to the {len(wanted)} invoices of {CONTRACTOR!r} and "
                        f"{second!r}")
        # Opened again, both stand ticked: confirmed at once, the grid stays as it is.
        window = self.open_contractor_list()
        self.s.wait_for(lambda: self.list_cell(window, second) and
                        self.list_cell(window, CONTRACTOR), OPEN,
                        "both contractors in the list opened again")
        self.s.click_node(self.s.find(window, name="Zatwierdź"))
        self.s.wait_for(lambda: self.dictionary_drop_down() is None, OPEN,
                        "the drop-down to close")
        self.s.wait_for(lambda: sorted(self.invoice_contractors()) == wanted or None, OPEN,
                        "both contractors' invoices kept: the ticks came back")

    def date_range_editable(self):
        top = self.s.wait_for(lambda: self.s.find(self.main, name="Sprzedaż",
                                                  role=("menu", "menu item")),
                              OPEN, 'the menu "Sprzedaż"')
        self.s.click_node(top)
        item = self.s.wait_for(
            lambda: next((n for w in self.s.windows()
                          for n in self.s.find_all(w, name="Zestawienie faktur",
                                                   role="menu item")), None),
            OPEN, 'the entry "Zestawienie faktur"')
        self.s.click_menu_item(item, "the menu's entry")
        form = self.s.wait_for(self.report_form, OPEN, f'"{FORM}"')
        periods = self.s.wait_for(lambda: self.s.find(form, role="combo box"), OPEN,
                                  'the period list of "Data wystawienia"')
        self.inside_screen(periods, 'the period list of "Data wystawienia"')
        date_from = self.s.find(form, name="od", role=("text", "entry"))
        if date_from is None:
            raise StepFailure('the date range has no "od" date')
        self.inside_screen(date_from, 'the "od" date')
        date_to = self.s.find(form, name="do", role=("text", "entry"))
        if date_to is None:
            raise StepFailure('the date range has no "do" date')
        self.inside_screen(date_to, 'the "do" date')
        self.s.click_node(self.button(form, "Anuluj"))
        self.s.wait_for(lambda: self.report_form() is None, OPEN, f'"{FORM}" to close')


PACKAGE_BASE = "2"
UNITS = "Jednostki miary"
PACKAGES = "Pakiety"
BASE_CAPTION = "Velmora Baza Systemowa (2), "
PALLET = "pal."
REGISTER_LOCK = ("Modyfikacja pozycji nie jest możliwa. Została ona zablokowana ze względu na "
                 "zmiane powiązanego dokumentu w: Historia zmian")
UNLOCK_QUESTION = ("Czy na pewno chcesz odblokować dokument? Został on zablokowany z powodu "
                   "modyfikacji rejestru: Historia zmian")
UNLOCKED = "Wiersz został odblokowany, jego edycja jest teraz możliwa."
LOCK_COMMAND = '"name":"lock_row"'


class PackagesRoad(RowListsRoad, PredefinedRoad):
    """The steps of the system package's rows and their basic packages."""

    def company_typed_with_admin_login(self):
        company = self.login_field("Firma")
        self.click(company, 'the editor "Firma"')
        self.s.key("ctrl+a")
        self.s.type_text(PACKAGE_BASE)
        self.s.wait_for(lambda: (self.s.text(company) or "").strip() == PACKAGE_BASE, OPEN,
                        f'"Firma" to read {PACKAGE_BASE!r}')
        self.type_login("admin", "admin")

    def symbols(self):
        rows, _ = self.rows(self.tab_grid, {"Symbol"})
        return [row.get("Symbol", "") for row in rows]

    def open_units(self):
        self.open_from_menu("Kartoteki", UNITS, UNITS)
        self.s.wait_for(lambda: {"kg", "m", "szt."} <= set(self.symbols()) or None, OPEN,
                        'the units "kg", "m" and "szt." in the grid')

    def row_serwis_entry(self, symbol, entry):
        """Runs "Serwis > entry" of the row menu on the unit's row."""
        self.row_entry(symbol, "Serwis", entry)

    def row_entry(self, symbol, category, entry):
        """Runs "category > entry" of the row menu on the unit's row."""
        cell = next((c for c in self.s.find_all(self.tab_grid, role="table cell")
                     if self.s.name(c) == symbol and self.s.extents(c)[2] > 0), None)
        if cell is None:
            raise StepFailure(f"no cell {symbol!r} in the grid: {self.symbols()}")
        self.s.click_node(cell)
        self.s.wait_for(lambda: (self.current_row(self.tab_grid) or {}).get("Symbol") == symbol,
                        OPEN, f"the row {symbol!r} to become the grid's current row")
        self.pick_from_row_menu(cell, category, entry)

    def package_said(self, symbol, name):
        """"Pakiet wiersza" of the unit's row shows the package's name; Ok closes it."""
        self.row_serwis_entry(symbol, "Pakiet wiersza")
        message = self.s.wait_for(lambda: self.window_with_text("Wiersz należy do pakietu:"),
                                  OPEN, f'the message naming the package of {symbol!r}')
        text = self.message_text(message)
        if name not in text:
            raise StepFailure(f"the package of {symbol!r} should be {name!r}; the message "
                              f"reads {text!r}")
        self.inside_screen(message, "the package's message")
        ok = self.button(message, "OK") or self.button(message, "Ok")
        if ok is None:
            raise StepFailure("the package's message has no OK button")
        self.s.click_node(ok)
        self.s.wait_for(lambda: self.window_with_text("Wiersz należy do pakietu:") is None,
                        OPEN, "the package's message to close")

    def window_with_text(self, fragment):
        for window in self.s.windows():
            if window != self.main and fragment in self.message_text(window):
                return window
        return None

    def message_text(self, window):
        texts = [self.s.text(n) or self.s.name(n) or "" for n in self.s.walk(window)
                 if self.s.role(n) in ("label", "text")]
        return " ".join(texts)

    def package_of_kg_named(self):
        self.package_said("kg", "Handel")

    def packages_list(self):
        """The window other than the main one whose grid lists the packages."""
        for window in self.s.windows():
            if window == self.main:
                continue
            for grid in self.grids(window):
                if any(self.s.name(c) == "Kadry i płace"
                       for c in self.s.find_all(grid, role="table cell")):
                    return window
        return None

    def package_chosen_for_m(self):
        before = len(self.s.server_log_lines('"name":"sys_row_package"'))
        self.row_serwis_entry("m", "Przypisz do pakietu")
        window = self.s.wait_for(self.packages_list, OPEN,
                                 f'the list "{PACKAGES}" with "Kadry i płace"')
        self.inside_screen(window, "the packages' list")
        names = ("Handel", "Kadry i płace", "Produkcja")

        def cell(name):
            return next((c for g in self.grids(window) for c in self.s.find_all(
                g, role="table cell") if self.s.name(c) == name and self.s.extents(c)[2] > 0),
                        None)

        self.s.wait_for(lambda: all(cell(n) for n in names) or None, OPEN,
                        f"the packages {names} in the list")
        self.s.click_node(cell("Produkcja"))
        self.s.wait_for(lambda: self.s.has_state(cell("Produkcja"), "SELECTED") or None, OPEN,
                        '"Produkcja" to become the list\'s current row')
        self.s.key("Return")
        self.s.wait_for(lambda: self.packages_list() is None, OPEN,
                        "the packages' list to close on Enter")
        self.s.wait_for_log('"action":"insert","data":{"name":"sys_row_package"', SAVE,
                            'the assignment of "m" at the demo server')
        if len(self.s.server_log_lines('"name":"sys_row_package"')) <= before:
            raise StepFailure("no request of the row-package table reached the server")
        self.package_said("m", "Produkcja")


    def main_window_names_the_company(self):
        title = self.s.name(self.main) or ""
        if not title.startswith(BASE_CAPTION):
            raise StepFailure(f"the main window should be titled {BASE_CAPTION!r}...; it is "
                              f"{title!r}")

    def answer(self, fragment, buttons, what):
        """The message showing the fragment is answered by the first of the buttons it has."""
        message = self.s.wait_for(lambda: self.window_with_text(fragment), OPEN, what)
        self.inside_screen(message, what)
        button = next((b for b in map(lambda name: self.button(message, name), buttons)
                       if b is not None), None)
        if button is None:
            raise StepFailure(f"{what} has none of the buttons {buttons}: "
                              f"{self.message_text(message)!r}")
        self.s.click_node(button)
        self.s.wait_for(lambda: self.window_with_text(fragment) is None, OPEN,
                        f"{what} to close")

    def pallet_edit_refused(self):
        """"Popraw > Popraw" on the pallet names the register that locked it, and no edit
        window opens."""
        self.row_entry(PALLET, "Popraw", "Popraw")
        self.answer(REGISTER_LOCK, ("OK", "Ok"), "the message naming the register's lock")
        if self.edit_window() is not None:
            raise StepFailure("the locked pallet opened an edit window")

    def refreshed_pallet_stays_locked(self):
        before = len(self.s.server_log_lines('"name":"unit"'))
        self.row_entry(PALLET, "Pokaż", "Odśwież")
        self.s.wait_for_log('"name":"unit"', OPEN, "the units read again at the demo server",
                            after=before)
        self.s.wait_for(lambda: PALLET in self.symbols() or None, OPEN,
                        f"the unit {PALLET!r} in the grid again")
        self.pallet_edit_refused()

    def unlock_answered_no_keeps_the_lock(self):
        before = len(self.s.server_log_lines(LOCK_COMMAND))
        self.row_entry(PALLET, "Dane", "Odblokuj")
        self.answer(UNLOCK_QUESTION, ("Nie",), "the question naming the register")
        if len(self.s.server_log_lines(LOCK_COMMAND)) > before:
            raise StepFailure('"Nie" sent "lock_row" to the server')
        self.pallet_edit_refused()

    def unlock_answered_yes_frees_the_pallet(self):
        before = len(self.s.server_log_lines(LOCK_COMMAND))
        self.row_entry(PALLET, "Dane", "Odblokuj")
        self.answer(UNLOCK_QUESTION, ("Tak",), "the question naming the register")
        self.s.wait_for_log(LOCK_COMMAND, SAVE, '"lock_row" at the demo server', after=before)
        self.answer(UNLOCKED, ("OK", "Ok"), "the message that the row is unlocked")
        self.row_entry(PALLET, "Popraw", "Popraw")
        window = self.s.wait_for(self.edit_window, OPEN, "the pallet's edit window")
        self.inside_screen(window, "the pallet's edit window")
        self.s.key("Escape")
        self.answer(CLOSE_QUESTION, ("Tak",), "the question before the edit window closes")
        self.s.wait_for(lambda: self.edit_window() is None, OPEN,
                        "the edit window to close on Escape")


def packages(s):
    r = PackagesRoad(s)
    return [
        ("the login window appears", r.login_window_appears),
        ("company 2 is typed with admin's login", r.company_typed_with_admin_login),
        ("Zaloguj signs in as admin and shows the main window", r.sign_in),
        ("the main window names the company signed in to", r.main_window_names_the_company),
        ("Zestawy menu > Kierownik shows Terminarz", r.manager_pack_chosen),
        ("Kartoteki > Jednostki miary opens as a tab", r.open_units),
        ("Serwis > Pakiet wiersza names the package of kg", r.package_of_kg_named),
        ("Serwis > Przypisz do pakietu: Produkcja chosen in the packages' list",
         r.package_chosen_for_m),
        ("Popraw on the pallet names the register that locked it", r.pallet_edit_refused),
        ("Pokaż > Odśwież: the pallet stays locked by the register",
         r.refreshed_pallet_stays_locked),
        ("Dane > Odblokuj answered Nie keeps the lock", r.unlock_answered_no_keeps_the_lock),
        ("Dane > Odblokuj answered Tak frees the pallet for editing",
         r.unlock_answered_yes_frees_the_pallet),
        ("the main window closes and LOGOUT reaches the server", r.close_main_window),
    ]


def columnfilters(s):
    r = ColumnFilterRoad(s)
    return [
        ("the login window appears", r.login_window_appears),
        ("the demo company fills in its user", r.demo_company_fills_in_the_user,
         r.type_demo_login),
        ("Zaloguj signs in as demo and shows the main window", r.sign_in),
        ("Kartoteki > Kontrahenci shows its rows", r.open_contractors_all),
        ("the filter row shows a box over the names", r.filter_row_shown),
        ("text typed into the box narrows the rows", r.typing_narrows),
        ("the browse caption names the filter", r.caption_shows_filter, lambda: None),
        ("a row edited out of the filter asks whether to edit it again",
         r.edited_out_of_filter_asks),
        ("the cross switches the filter off", r.cross_clears),
        ("Tak in the yes/no drop-down leaves the suppliers", r.yes_no_narrows),
        ("closed and opened again the yes/no filter stays", r.reopened_keeps_filter),
        ("a search in the dictionary drop-down leaves the contractor's invoices",
         r.dictionary_narrows),
        ("two contractors ticked by a click and Ctrl+Space leave their invoices",
         r.dictionary_ticks_two),
        ("the report form's date range shows its period list and dates",
         r.date_range_editable),
        ("the main window closes and LOGOUT reaches the server", r.close_main_window),
    ]


if __name__ == "__main__":
    sys.exit(main({"columnfilters": columnfilters, "packages": packages}))
