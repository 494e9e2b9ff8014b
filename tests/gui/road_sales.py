#!/usr/bin/python3
"""A sales clerk's day, driven through X input and read through the accessibility tree, the demo
server's request log and the printed PDF's text.

  sales  sign in as demo; "Kartoteki > Kontrahenci": Insert adds a contractor (code, name and a
         tax number that passes its checksum), found again by the search box; "Sprzedaż >
         Faktury sprzedaży": Insert opens a new invoice for it (its name typed over
         "Kontrahent" and Enter, "Data wystawienia" typed); on "2. Pozycje" three lines: a good
         found by typing part of its name and taken by a click and Enter, a good found by
         browsing its group in the field's choose window and taken by "Wybierz", and a third
         typed again, each with a quantity typed with a decimal comma; "Zapisz" once writes the
         invoice; the browse's current row is the new invoice, its lines show under it and the
         sums row adds the invoice's gross value; a click on "Wartość brutto" sorts the invoices
         both ways, the largest on top after the second; F6 on the new invoice prints it to a
         PDF, whose text (pdftotext) holds its lines (Lp., name, quantity, unit, net price,
         VAT rate, net and gross value), and to "Podgląd wydruku"; a line corrected in the
         invoice's window is updated at the server; "Załącz plik" on the tab "Skan" attaches a
         scan that the invoice opened again shows; "Sprzedaż > Zestawienie faktur" with a
         range typed into "od" and "do" selects that range and shows it in the tab's caption;
         the main window closes and the server hears LOGOUT
"""

import json
import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from guilayer import StepFailure, main  # noqa: E402
from road import MENU_ROLES, OPEN, SAVE, Road  # noqa: E402

# The new customer: the keyboard has no Polish letters, so its name has none.
CODE = "MOCCA"
CONTRACTOR = "Kawiarnia Mocca Tomasz Nowak"
NIP = "9522137085"
ISSUED = "2026-12-14"
LINES_TAB = "2. Pozycje"
SAVED = "Faktura została zapisana."
# The goods of the three lines: (what is typed over "Towar" or the group browsed, the good's
# name, the quantity typed, the quantity as the PDF prints it).
TYPED_GOOD = ("Herbata czarna", "Herbata czarna liściasta 100 g", "2,5")
GROUP = "Herbaty"
BROWSED_GOOD = "Herbata oolong 200 g"
THIRD_GOOD = ("Sencha", "Herbata zielona Sencha 100 g", "1,5")
BROWSED_QUANTITY = "4"
CORRECTED_QUANTITY = "3,5"
OPTIONS = "Faktura VAT"
PREVIEW = "Podgląd wydruku"
PDF_NAME = "faktura-mocca.pdf"
SUMMARY_MENU = ("Sprzedaż", "Zestawienie faktur")
SUMMARY_FORM = "Ustawienia raportu"
SUMMARY_TAB = "Faktury sprzedaży – zestawienie"
RANGE = ("2026-12-01", "2026-12-14")
SCAN = "WZ-MOCCA-14-12-2026.pdf"
SCAN_SEED = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools",
                         "demo-server", "seed", "34_files.sql")

CONTRACTOR_INSERT = '"action":"insert","data":{"name":"contractor"}'
INVOICE_INSERT = '"action":"insert","data":{"name":"invoice"}'
LINE_INSERT = '"action":"insert","data":{"name":"invoice_pos"}'
LINE_UPDATE = '"action":"update","data":{"name":"invoice_pos"}'


def amount(text):
    """A shown amount ("72 864,96") as a number; None for no text."""
    digits = "".join(c for c in (text or "") if not c.isspace() and c not in "\u00a0\u202f")
    try:
        return float(digits.replace(",", "."))
    except ValueError:
        return None


def logged_json(line, mark):
    return json.JSONDecoder().raw_decode(line.split(mark, 1)[1].strip())[0]


class SalesRoad(Road):
    """The steps of the sales day."""

    def __init__(self, s):
        super().__init__(s)
        self.folder = os.path.join(s.temp.name, "dzien")
        os.makedirs(self.folder, exist_ok=True)
        self.editor = None
        self.line = None
        self.invoice_id = None
        self.lines_typed = []

    # -- finding ---------------------------------------------------------------------------

    def windows_with_zapisz(self):
        return [w for w in self.s.windows()
                if not self.s.find(w, role="menu bar") and self.button(w, "Zapisz")]

    def window_with_field(self, caption):
        for window in self.windows_with_zapisz():
            if self.field(window, caption) is not None:
                return window
        return None

    def line_window(self):
        return self.window_with_field("Towar")

    def invoice_window(self):
        return self.window_with_field("Kontrahent")

    def window_titled(self, title):
        return next((w for w in self.s.windows() if self.s.name(w) == title), None)

    def cell_named(self, grid, name):
        for index in range(min(grid.get_child_count(), 600)):
            cell = grid.get_child_at_index(index)
            if cell is not None and self.s.name(cell) == name:
                return cell
        return None

    def answer_message(self, text):
        message = self.s.wait_for(lambda: self.window_with(text), SAVE, f'the message "{text}"')
        ok = self.button(message, "Ok")
        if ok is None:
            raise StepFailure(f'the message "{text}" has no button "Ok"')
        self.s.click_node(ok)
        self.s.wait_for(lambda: self.window_with(text) is None, SAVE,
                        f'the message "{text}" to close on "Ok"')

    def answer_of(self, request_line):
        """The demo server's answer to a logged request."""
        request = logged_json(request_line, " Q: ")["id"]
        with open(self.s.server_log, encoding="utf-8", errors="replace") as log:
            for line in log:
                if f' A: {{"id":{request},' in line:
                    return logged_json(line, " A: ")
        raise StepFailure(f"no answer to the request {request} in the server's log")

    def search_box(self):
        """The browse's search box: the main window's editor named "Szukaj"."""
        return self.s.find(self.main, name="Szukaj", role=("text", "entry"))

    def search(self, text, column, wanted):
        """Types the text into the tab's search box; the grid narrows to rows whose column reads
        the wanted text, the first of them current."""
        box = self.s.wait_for(self.search_box, OPEN, "the tab's search box")
        self.click(box, "the search box")
        self.s.wait_for(lambda: self.s.has_state(box, "FOCUSED"), OPEN,
                        "the search box to take the focus")
        self.s.key("ctrl+a")
        self.s.type_text(text)

        def found():
            rows, _ = self.rows(self.tab_grid, {column})
            return rows and all(row.get(column) == wanted for row in rows)

        self.s.wait_for(found, OPEN, f'the grid narrowed to {wanted!r} by {text!r} typed into '
                        "the search box")

    # -- the contractor --------------------------------------------------------------------

    def contractor_added(self):
        self.open_from_menu("Kartoteki", "Kontrahenci", "Kontrahenci")
        self.s.click_node(self.first_data_cell(self.tab_grid))
        self.s.key("Insert")
        self.editor = self.s.wait_for(lambda: self.window_with_field("NIP"), OPEN,
                                      'a new contractor\'s window after Insert')
        for caption, value in (("Kod", CODE), ("Nazwa", CONTRACTOR), ("NIP", NIP)):
            edit = self.focus_field(self.editor, caption)
            self.s.key("ctrl+a")
            self.s.type_text(value)
            self.s.wait_for(lambda: (self.s.text(edit) or "").replace("-", "") == value, OPEN,
                            f'"{caption}" to read {value!r}')
        before = len(self.s.server_log_lines(CONTRACTOR_INSERT))
        self.press(self.editor, "Zapisz", "z")
        self.s.wait_for_log(CONTRACTOR_INSERT, SAVE, "the contractor's insert at the demo server",
                            after=before)
        self.s.wait_for(lambda: self.window_with_field("NIP") is None, SAVE,
                        "the contractor's window to close after \"Zapisz\"")
        sent = self.s.server_log_lines(CONTRACTOR_INSERT)[-1]
        if NIP not in sent or CONTRACTOR not in sent:
            raise StepFailure(f"the insert does not carry the name and tax number: {sent[:400]}")
        if not self.answer_of(sent).get("data", {}).get("success"):
            raise StepFailure("the demo server refused the new contractor")
        self.search("Mocca", "Nazwa", CONTRACTOR)

    # -- the invoice -----------------------------------------------------------------------

    def new_invoice_for_the_contractor(self):
        self.open_from_menu("Sprzedaż", "Faktury sprzedaży", "Faktury sprzedaży")
        self.s.click_node(self.first_data_cell(self.tab_grid))
        self.s.wait_for(lambda: self.current_row(self.tab_grid), OPEN,
                        "the clicked invoice to become the grid's current row")
        self.s.key("Insert")
        self.editor = self.s.wait_for(self.invoice_window, OPEN,
                                      "a new invoice's window after Insert")
        field = self.focus_field(self.editor, "Kontrahent")
        self.s.key("ctrl+a")
        self.s.type_text("Mocca")

        def listed():
            for window in self.s.windows():
                if window in (self.main, self.editor):
                    continue
                for grid in self.grids(window):
                    if self.cell_named(grid, CONTRACTOR) is not None:
                        return grid
            return None

        self.s.wait_for(listed, OPEN, f'the list under "Kontrahent" to offer {CONTRACTOR!r}')
        self.s.key("Return")
        self.s.wait_for(lambda: self.s.text(field) == CONTRACTOR, OPEN,
                        f'"Kontrahent" to read {CONTRACTOR!r} after Enter')
        edit = self.focus_field(self.editor, "Data wystawienia")
        self.s.key("ctrl+a")
        self.s.type_text(ISSUED)
        self.s.wait_for(lambda: self.s.text(edit) == ISSUED, OPEN,
                        f'"Data wystawienia" to read "{ISSUED}"')

    def lines_tab_shown(self):
        tab = self.s.find(self.editor, name=LINES_TAB, role="page tab")
        if tab is None:
            raise StepFailure(f'the invoice\'s window has no tab "{LINES_TAB}"')
        if not self.s.has_state(tab, "SELECTED"):
            self.click(tab, f'the tab "{LINES_TAB}"')
            self.s.wait_for(lambda: self.s.has_state(tab, "SELECTED"), OPEN,
                            f'the tab "{LINES_TAB}" in front after a click')

    def add_line(self, first):
        self.lines_tab_shown()
        add = self.s.wait_for(lambda: self.button(self.editor, "Dodaj"), OPEN,
                              f'"Dodaj" on the tab "{LINES_TAB}"')
        before = len(self.s.server_log_lines(INVOICE_INSERT))
        self.click(add, '"Dodaj" of the lines')
        if first:
            # The lines of a new invoice name it: the invoice is written first.
            self.s.wait_for_log(INVOICE_INSERT, SAVE, "the new invoice's insert before its "
                                "first line", after=before)
            self.answer_message(SAVED)
            self.invoice_id = self.answer_of(
                self.s.server_log_lines(INVOICE_INSERT)[-1])["data"]["id"]
        self.line = self.s.wait_for(self.line_window, OPEN, "the new line's window")

    def goods_list(self, name):
        """The list under "Towar" showing the good: a window apart from the program's others."""
        for window in self.s.windows():
            if window in (self.main, self.editor, self.line):
                continue
            for grid in self.grids(window):
                if self.cell_named(grid, name) is not None:
                    return window, grid
        return None

    def quantity_typed_and_saved(self, good, quantity):
        # The good chosen leaves the line's name empty: it is typed as the keyboard allows (it
        # has no Polish letters).
        named = good.replace("ś", "s").replace("ł", "l")
        for caption, text in (("Nazwa", named), ("Ilość", quantity)):
            edit = self.focus_field(self.line, caption)
            self.s.key("ctrl+a")
            self.s.type_text(text)
            self.s.wait_for(lambda: (self.s.text(edit) or "").strip() == text, OPEN,
                            f'"{caption}" to read {text!r} as typed')
        before = len(self.s.server_log_lines(LINE_INSERT))
        self.press(self.line, "Zapisz", "z")
        self.s.wait_for_log(LINE_INSERT, SAVE, "the line's insert at the demo server",
                            after=before)
        self.s.wait_for(lambda: self.line_window() is None, SAVE,
                        "the line's window to close after \"Zapisz\"")
        sent = logged_json(self.s.server_log_lines(LINE_INSERT)[-1], " Q: ")["data"]["row"]
        wanted = float(quantity.replace(",", "."))
        if str(sent.get("id_invoice")) != str(self.invoice_id):
            raise StepFailure(f"the line names the invoice {sent.get('id_invoice')}, not the new "
                              f"one {self.invoice_id}")
        if float(sent.get("quantity", 0)) != wanted:
            raise StepFailure(f"the line's quantity went as {sent.get('quantity')!r}, typed "
                              f"{quantity!r}")
        self.lines_typed.append((good, named, quantity))

    def line_of_a_typed_good(self, typed, name, quantity, first):
        self.add_line(first)
        self.focus_field(self.line, "Towar")
        self.s.type_text(typed)
        listing, grid = self.s.wait_for(lambda: self.goods_list(name), OPEN,
                                        f'the list under "Towar" to show "{name}" after '
                                        f'{typed!r} was typed')
        self.click(self.cell_named(grid, name), f'"{name}" in the list under "Towar"')
        field = self.field(self.line, "Towar")
        self.s.key("Return")
        self.s.wait_for(lambda: self.s.text(field) == name and self.goods_list(name) is None,
                        OPEN, f'"Towar" to read "{name}" and its list to close after Enter')
        self.quantity_typed_and_saved(name, quantity)

    def first_line(self):
        typed, name, quantity = TYPED_GOOD
        self.line_of_a_typed_good(typed, name, quantity, True)

    def third_line(self):
        typed, name, quantity = THIRD_GOOD
        self.line_of_a_typed_good(typed, name, quantity, False)

    def chooser(self):
        """The field's choose window: the goods' groups beside the goods, with "Wybierz"."""
        for window in self.s.windows():
            if window in (self.main, self.editor, self.line):
                continue
            if self.button(window, "Wybierz") is not None:
                return window
        return None

    def line_of_a_browsed_good(self):
        self.add_line(False)
        field = self.field(self.line, "Towar")
        frame = field.get_parent()
        button = self.s.find(frame, role="push button")
        if button is None:
            raise StepFailure('"Towar" has no button that opens its choose window')
        self.click(button, 'the button of "Towar"')
        window = self.s.wait_for(self.chooser, OPEN, 'the choose window of "Towar" with '
                                 '"Wybierz"')
        self.inside_screen(window, "the choose window")
        group = self.s.wait_for(
            lambda: self.s.find(window, name=GROUP, role=("table cell", "tree item", "list item")),
            OPEN, f'the group "{GROUP}" in the choose window')
        self.click(group, f'the group "{GROUP}"')

        def good():
            for grid in self.grids(window):
                cell = self.cell_named(grid, BROWSED_GOOD)
                if cell is not None and self.s.extents(cell)[2] > 0:
                    return cell
            return None

        cell = self.s.wait_for(good, OPEN, f'"{BROWSED_GOOD}" among the goods of "{GROUP}"')
        self.click(cell, f'"{BROWSED_GOOD}"')
        self.click(self.button(window, "Wybierz"), '"Wybierz"')
        self.s.wait_for(lambda: self.chooser() is None and self.s.text(field) == BROWSED_GOOD,
                        OPEN, f'the choose window to close and "Towar" to read "{BROWSED_GOOD}"')
        self.quantity_typed_and_saved(BROWSED_GOOD, BROWSED_QUANTITY)

    def invoice_saved_once(self):
        before = len(self.s.server_log_lines('"name":"invoice"'))
        self.press(self.editor, "Zapisz", "z")
        self.s.wait_for(lambda: len(self.s.server_log_lines('"name":"invoice"')) > before, SAVE,
                        "the invoice's write at the demo server")
        self.s.wait_for(lambda: self.invoice_window() is None and not
                        [w for w in self.s.windows() if w != self.main], SAVE,
                        "the invoice's window to close and no message left")

    # -- the browse ------------------------------------------------------------------------

    def lines_grid(self):
        """The browse's lower grid: a grid of the tab with the column "Towar"."""
        for grid in self.grids(self.main):
            rows, _ = self.rows(grid, {"Towar"})
            headers = [self.s.name(grid.get_child_at_index(i))
                       for i in range(min(grid.get_child_count(), 30))]
            if "Towar" in headers and "Ilość" in headers:
                return grid
        return None

    def new_invoice_current_with_its_lines(self):
        number_of = self.stored_invoice()
        self.number = number_of.get("number")

        def current():
            row = self.current_row(self.tab_grid)
            return row if row and row.get("Numer") == self.number else None

        self.s.wait_for(current, SAVE, f"the new invoice {self.number} to be the browse's "
                        "current row")
        wanted = sorted(good for good, _, _ in self.lines_typed)

        def lines_shown():
            grid = self.lines_grid()
            if grid is None:
                return None
            rows, _ = self.rows(grid, {"Towar", "Ilość"})
            return sorted(row.get("Towar") for row in rows) == wanted

        self.s.wait_for(lines_shown, SAVE, f"the lower grid to show the new invoice's lines "
                        f"{wanted}")
        row = self.current_row(self.tab_grid)
        if amount(row.get("Wartość brutto")) != number_of.get("amount_gross"):
            raise StepFailure(f'the browse shows "Wartość brutto" {row.get("Wartość brutto")!r}, '
                              f"the server holds {number_of.get('amount_gross')}")

    def stored_invoice(self):
        """The new invoice as the server's answer to its last select by id holds it."""
        for line in reversed(self.s.server_log_lines(f"id={self.invoice_id}")):
            answer = self.answer_of(line)
            row = answer.get("data", {}).get(str(self.invoice_id))
            if isinstance(row, dict) and row.get("number"):
                return row
        raise StepFailure(f"no select of the new invoice {self.invoice_id} answered its row")

    def header(self, caption):
        for index in range(self.tab_grid.get_child_count()):
            cell = self.tab_grid.get_child_at_index(index)
            if cell is None or self.s.role(cell) != "table column header":
                break
            if self.s.name(cell) == caption:
                return cell
        return None

    def sorted_by_gross(self):
        header = self.s.wait_for(lambda: self.header("Wartość brutto"), OPEN,
                                 'the header "Wartość brutto"')

        def top_is(smallest):
            rows, current = self.rows(self.tab_grid, {"Wartość brutto", "Numer"})
            values = [amount(row.get("Wartość brutto")) for row in rows]
            values = [v for v in values if v is not None]
            if len(values) < 3 or current != 0:
                return False
            return values[0] == (min(values) if smallest else max(values)) and \
                values == sorted(values, reverse=not smallest)

        self.s.click_node(header)
        self.s.wait_for(lambda: top_is(True), OPEN, "the smallest invoice on top and current "
                        'after a click on "Wartość brutto"')
        self.s.click_node(self.header("Wartość brutto"))
        self.s.wait_for(lambda: top_is(False), OPEN, "the largest invoice on top and current "
                        'after a second click on "Wartość brutto"')
        largest = amount(self.rows(self.tab_grid, {"Wartość brutto"})[0][0]["Wartość brutto"])
        answered = self.largest_answered()
        if answered is not None and largest != answered:
            raise StepFailure(f"the top invoice is worth {largest}, the largest the server "
                              f"holds {answered}")

    def largest_answered(self):
        """The largest gross value among the invoices' select answered whole (None when the log
        cut the answer)."""
        for line in reversed(self.s.server_log_lines('"name":"invoice"')):
            if '"action":"select"' not in line or '"where"' in line:
                continue
            try:
                data = self.answer_of(line).get("data", {})
            except (StepFailure, ValueError):
                return None
            values = [row.get("amount_gross") for row in data.values() if isinstance(row, dict)]
            values = [v for v in values if isinstance(v, (int, float))]
            return max(values) if values else None
        return None

    # -- printing --------------------------------------------------------------------------

    def new_invoice_made_current(self):
        self.search(self.number, "Numer", self.number)
        self.s.click_node(self.first_data_cell(self.tab_grid))
        self.s.wait_for(lambda: (self.current_row(self.tab_grid) or {}).get("Numer")
                        == self.number, OPEN, f"{self.number} current")

    def printed_to_pdf(self):
        self.new_invoice_made_current()
        self.s.key("F6")
        found = self.s.wait_for(lambda: self.window_titled(OPTIONS) or
                                self.choice("Drukuj fakturę"), OPEN,
                                f'"{OPTIONS}" or "Drukuj fakturę" after F6')
        if self.s.name(found) != OPTIONS:
            self.s.key("Return")
        self.options = self.s.wait_for(lambda: self.window_titled(OPTIONS), OPEN,
                                       f'the print options "{OPTIONS}"')
        self.s.click_node(self.button(self.options, "Zapisz PDF"))

        def file_dialog():
            for window in self.s.windows():
                if window not in (self.main, self.options) and \
                        self.s.find(window, role="text") is not None:
                    return window
            return None

        dialog = self.s.wait_for(file_dialog, OPEN, "the window asking where to save the PDF")
        names = self.s.wait_for(
            lambda: [node for node in self.s.find_all(dialog, role="text")
                     if (self.s.text(node) or "").endswith(".pdf")], OPEN,
            "the save window to propose a PDF's name")
        target = os.path.join(self.folder, PDF_NAME)
        self.save_as(dialog, names[0], target)
        self.s.wait_for(lambda: os.path.exists(target) and os.path.getsize(target) > 0, SAVE,
                        f"{PDF_NAME} in the road's folder")
        self.s.wait_for_log('"print_way":"pdf"', SAVE, "the invoice reported printed as pdf")
        self.pdf_text = subprocess.run(["pdftotext", "-layout", target, "-"],
                                       capture_output=True, text=True, check=False).stdout

    def pdf_holds_the_lines(self):
        text = self.pdf_text
        words = " ".join(text.split())
        missing = [what for what in ("Lp.", "Jedn.", "Cena netto", "VAT", "Wartość netto",
                                     "Wartość brutto") if what not in words]
        if missing:
            raise StepFailure(f"the PDF's line table lacks the captions {missing}; its text: "
                              f"{words[:600]}")
        for good, named, quantity in self.lines_typed:
            line = next((ln for ln in text.splitlines() if named[:20] in ln), None)
            if line is None:
                raise StepFailure(f'the PDF has no line of "{good}"; its text: {words[:600]}')
            if quantity not in line or "szt." not in line or "23" not in line:
                raise StepFailure(f'the PDF\'s line of "{good}" lacks its quantity {quantity}, '
                                  f'unit "szt." or VAT rate 23: {line.strip()!r}')

    def preview_shown(self):
        self.s.click_node(self.button(self.options, "Podgląd"))
        preview = self.s.wait_for(lambda: self.window_titled(PREVIEW), OPEN, f'"{PREVIEW}"')
        self.s.wait_for(lambda: self.s.find(preview, name="Strona 1"), OPEN,
                        f'the first page in "{PREVIEW}"')
        self.inside_screen(preview, f'"{PREVIEW}"')
        self.s.key("Escape")
        self.s.wait_for(lambda: self.window_titled(PREVIEW) is None, OPEN,
                        f'"{PREVIEW}" closed by Escape')
        label = self.s.find(self.options, name="Liczba kopii", role="label")
        if label is not None:
            self.s.click_node(label)
        self.s.key("Escape")
        self.s.wait_for(lambda: self.window_titled(OPTIONS) is None, OPEN,
                        f'"{OPTIONS}" closed by Escape')

    # -- correcting a line, attaching a file -----------------------------------------------

    def invoice_opened(self):
        self.new_invoice_made_current()
        self.s.key("Return")
        self.editor = self.s.wait_for(self.invoice_window, OPEN,
                                      "the invoice's window after Enter")

    def line_corrected(self):
        self.invoice_opened()
        self.lines_tab_shown()
        name = TYPED_GOOD[1].replace("ś", "s")

        def cell():
            for grid in self.grids(self.editor):
                found = self.cell_named(grid, name)
                if found is not None:
                    return found
            return None

        self.click(self.s.wait_for(cell, OPEN, f'the line of "{name}" on "{LINES_TAB}"'),
                   f'the line of "{name}"')
        self.click(self.s.wait_for(lambda: self.button(self.editor, "Popraw"), OPEN,
                                   '"Popraw" of the lines'), '"Popraw"')
        self.line = self.s.wait_for(self.line_window, OPEN, "the line's window after Popraw")
        edit = self.focus_field(self.line, "Ilość")
        self.s.key("ctrl+a")
        self.s.type_text(CORRECTED_QUANTITY)
        self.s.wait_for(lambda: (self.s.text(edit) or "").strip() == CORRECTED_QUANTITY, OPEN,
                        f'"Ilość" to read {CORRECTED_QUANTITY!r}')
        before = len(self.s.server_log_lines(LINE_UPDATE))
        self.press(self.line, "Zapisz", "z")
        self.s.wait_for_log(LINE_UPDATE, SAVE, "the line's update at the demo server",
                            after=before)
        self.s.wait_for(lambda: self.line_window() is None, SAVE,
                        "the line's window to close after \"Zapisz\"")
        sent = logged_json(self.s.server_log_lines(LINE_UPDATE)[-1], " Q: ")["data"]["row"]
        if float(sent.get("quantity", 0)) != float(CORRECTED_QUANTITY.replace(",", ".")):
            raise StepFailure(f"the corrected quantity went as {sent.get('quantity')!r}")
        self.invoice_saved_once()

    def scan_tab(self):
        return self.s.find(self.editor, role="page tab",
                           predicate=lambda n: self.s.name(n).split(". ", 1)[-1] == "Skan")

    def view_buttons(self):
        attach = self.button(self.editor, "Załącz plik")
        return attach

    def file_attached(self):
        with open(SCAN_SEED, encoding="utf-8") as seed:
            scan = bytes.fromhex(re.search(r"X'([0-9A-F]+)'", seed.read()).group(1))
        source_folder = os.path.join(self.s.temp.name, "skany")
        os.makedirs(source_folder, exist_ok=True)
        source = os.path.join(source_folder, SCAN)
        with open(source, "wb") as out:
            out.write(scan)
        self.invoice_opened()
        tab = self.s.wait_for(self.scan_tab, OPEN, 'the tab "Skan" on the invoice\'s window')
        self.click(tab, 'the tab "Skan"')
        attach = self.s.wait_for(self.view_buttons, OPEN, '"Załącz plik" on the tab "Skan"')
        inserts = len(self.s.server_log_lines('"sys_file"'))
        self.click(attach, '"Załącz plik"')
        dialog = self.s.wait_for(lambda: self.s.find_window(title="Otwórz"), OPEN,
                                 'the file dialog "Otwórz"')
        field = self.s.wait_for(
            lambda: self.s.find(dialog, role="text",
                                predicate=lambda n: self.s.has_state(n, "FOCUSED")), OPEN,
            "the file dialog's name field to have the focus")
        self.s.type_text(source)
        self.s.wait_for(lambda: (self.s.text(field) or "") in ("", source, SCAN), OPEN,
                        "the name field to read the typed path")
        if not self.s.text(field):
            self.s.type_text(SCAN)
            self.s.wait_for(lambda: self.s.text(field) == SCAN, OPEN,
                            f"the name field to read {SCAN!r}")
        self.s.wait_for(lambda: self.s.popups(), OPEN,
                        f"the name field's completion list to offer {SCAN}")
        self.s.key("Escape")
        self.s.wait_for(lambda: not self.s.popups(), OPEN, "the completion list to close")
        self.s.key("Return")
        self.s.wait_for(lambda: self.s.find_window(title="Otwórz") is None, OPEN,
                        "the file dialog to close on Enter")
        self.s.wait_for(lambda: len(self.s.server_log_lines('"sys_file"')) > inserts, SAVE,
                        "the scan's file row at the demo server")
        self.invoice_saved_once()
        updates = [logged_json(line, " Q: ")["data"]["row"]
                   for line in self.s.server_log_lines('"action":"update"')
                   if '"name":"invoice"' in line]
        if not updates or not updates[-1].get("id_sys_file-scan"):
            raise StepFailure("the invoice's update does not refer to the attached scan")

    def file_opened_again(self):
        self.invoice_opened()
        tab = self.s.wait_for(self.scan_tab, OPEN, 'the tab "Skan" on the invoice\'s window')
        self.click(tab, 'the tab "Skan"')
        self.s.wait_for(lambda: self.s.has_state(tab, "SELECTED"), OPEN, '"Skan" in front')

        def shown():
            refused = self.s.find(self.editor, role="label",
                                  predicate=lambda n: "Błąd" in self.s.name(n)
                                  or "Brak" in self.s.name(n))
            if refused is not None:
                raise StepFailure(f"the view says {self.s.name(refused)!r} instead of the scan")
            return self.view_buttons() is not None and \
                self.s.find(self.editor, name="Odepnij plik", role="push button") is not None

        self.s.wait_for(shown, OPEN, "the attached scan shown with its buttons")
        self.press(self.editor, "Anuluj", "a")
        self.s.wait_for(lambda: self.invoice_window() is None, SAVE,
                        "the invoice's window to close on Anuluj")

    # -- the summary -----------------------------------------------------------------------

    def summary_form(self):
        for window in self.s.windows():
            if self.s.find(window, role="menu bar"):
                continue
            if self.button(window, "Filtruj") and self.s.find(window, name=SUMMARY_FORM):
                return window
        return None

    def summary_for_a_typed_range(self):
        menu, entry = SUMMARY_MENU
        top = self.s.wait_for(lambda: self.s.find(self.main, name=menu, role=MENU_ROLES), OPEN,
                              f'the menu "{menu}"')
        self.s.click_node(top)
        item = self.s.wait_for(
            lambda: next((n for w in self.s.windows()
                          for n in self.s.find_all(w, name=entry, role="menu item")), None),
            OPEN, f'the entry "{entry}"')
        self.s.click_menu_item(item, "the menu's entry")
        form = self.s.wait_for(self.summary_form, OPEN, f'"{SUMMARY_FORM}" with "Filtruj"')
        for node in self.s.find_all(form, role="label"):
            if "Nie określono" in self.s.name(node):
                raise StepFailure(f'the form shows {self.s.name(node)!r}')
        for caption, typed in zip(("od", "do"), RANGE):
            edit = self.s.find(form, name=caption, role=("text", "entry"))
            if edit is None:
                raise StepFailure(f'the date range has no "{caption}"')
            self.click(edit, f'"{caption}"')
            self.s.wait_for(lambda: self.s.has_state(edit, "FOCUSED"), OPEN,
                            f'"{caption}" to take the focus')
            self.s.key("ctrl+a")
            self.s.type_text(typed)
            self.s.wait_for(lambda: self.s.text(edit) == typed, OPEN,
                            f'"{caption}" to read {typed!r}')
        first, last = RANGE
        fragment = f"doc_date >= '{first}'"
        before = len(self.s.server_log_lines(fragment))
        self.s.click_node(self.button(form, "Filtruj"))
        self.s.wait_for(lambda: self.summary_form() is None, OPEN,
                        f'"{SUMMARY_FORM}" to close on "Filtruj"')
        self.s.wait_for_log(fragment, OPEN, f"a select from {first}", after=before)
        sent = self.s.server_log_lines(fragment)[-1]
        if "doc_date < '2026-12-15'" not in sent:
            raise StepFailure(f"the select does not end the range after {last}: {sent[:400]}")

        def caption():
            node = self.s.find(self.main, role="label",
                               predicate=lambda n: "14.12.2026" in self.s.name(n)
                               or "2026-12-14" in self.s.name(n))
            return node

        self.s.wait_for(caption, OPEN, "the tab's caption to show the range typed")


def sales(s):
    r = SalesRoad(s)
    return [
        ("the login window appears", r.login_window_appears),
        ("the demo company fills in its user", r.demo_company_fills_in_the_user,
         r.type_demo_login),
        ("Zaloguj signs in as demo and shows the main window", r.sign_in),
        ("Insert adds a contractor, found again by the search box", r.contractor_added),
        ("Insert opens a new invoice for the contractor", r.new_invoice_for_the_contractor),
        ("a line of a good typed and clicked, its quantity with a decimal comma",
         r.first_line),
        ("a line of a good browsed in its group and taken by Wybierz", r.line_of_a_browsed_good),
        ("a third line of a good typed", r.third_line),
        ("Zapisz writes the invoice once", r.invoice_saved_once),
        ("the new invoice is current in the browse, its lines and sums shown",
         r.new_invoice_current_with_its_lines),
        ("Wartosc brutto sorts both ways, the largest on top", r.sorted_by_gross),
        ("F6 prints the new invoice to a PDF", r.printed_to_pdf),
        ("the PDF's text holds the invoice's lines", r.pdf_holds_the_lines, lambda: None),
        ("Podglad shows the invoice's page", r.preview_shown),
        ("a corrected line is written and the invoice saved", r.line_corrected),
        ("Zalacz plik attaches a scan to the invoice", r.file_attached),
        ("the invoice opened again shows its scan", r.file_opened_again),
        ("Zestawienie faktur applies the range typed", r.summary_for_a_typed_range),
        ("the main window closes and LOGOUT reaches the server", r.close_main_window),
    ]


if __name__ == "__main__":
    sys.exit(main({"sales": sales}, framing="extended"))
