#!/usr/bin/python3
"""A sales clerk's day, driven through X input and read through the accessibility tree, the demo
server's request log, its database and the printed PDF's text.

  sales  sign in as demo; "Kartoteki > Kontrahenci": Insert adds a contractor (code, name and a
         tax number that passes its checksum), found again by the search box; "Sprzedaż >
         Faktury sprzedaży": Insert opens a new invoice for it (its name typed over
         "Kontrahent" and Enter, "Data wystawienia" typed); on "2. Pozycje" three lines, each
         with a quantity typed with a decimal comma and the good's name, unit, net price and
         VAT rate brought in by the good: a good found by typing part of its name, clicked in
         the list under "Towar" (which stays in sight) and taken by Enter; a good browsed in its
         group in the field's choose window "Towary" (the groups' tree beside the goods),
         where Enter on the group is refused ("Wybór tego elementu nie jest możliwy") and
         "Wybierz" takes the good; a good of another group taken there by a double click;
         "Zapisz" once writes the invoice; the browse's current row is the new invoice with its
         number and lines, its gross value the server's; a click on "Wartość brutto" sorts the
         invoices both ways, the largest the database holds on top after the second; F6 on the
         new invoice prints it to a PDF whose text (pdftotext) holds its lines' goods and
         quantities, and to "Podgląd wydruku"; a line corrected in the invoice's window is
         updated at the server; "Załącz plik" on the tab "Skan" attaches a scan that the invoice
         opened again shows; "Sprzedaż > Zestawienie faktur" with a range typed into "od" and
         "do" selects that range and shows it in the tab's caption; the main window closes and
         the server hears LOGOUT
"""

import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from guilayer import StepFailure, main  # noqa: E402
from road import (  # noqa: E402
    INVOICE_COMMITTED, INVOICE_INSERT, ISSUE_DATE, LINES_TAB, OPEN, PDF_SAVED, SAVE, Road,
    logged_json)

# The new customer: the keyboard has no Polish letters, so its name has none.
CODE = "MOCCA"
CONTRACTOR = "Kawiarnia Mocca Tomasz Nowak"
NIP = "9522137085"
# The goods of the three lines. Typed: what is typed over "Towar" and the good taken from the
# list under it. Browsed: the group chosen in the choose window's tree and its good.
TYPED_GOOD = ("Herbata czarna", "Herbata czarna liściasta 100 g", "2,5")
CHOOSER = "Towary"
GROUP_PATH = ("Towary handlowe", "Herbaty")
BROWSED_GOOD = ("Herbata oolong 200 g", "4,25")
OTHER_GROUP_PATH = ("Towary handlowe", "Zioła")
CLICKED_GOOD = ("Mięta pieprzowa 50 g", "1,5")
REFUSED = "Wybór tego elementu nie jest możliwy"
CORRECTED_QUANTITY = "3,5"
PDF_NAME = "faktura-mocca.pdf"
# "Zapisano plik PDF:" or, for an original and its copy, "Zapisano pliki PDF:".
SUMMARY_MENU = ("Sprzedaż", "Zestawienie faktur")
SUMMARY_FORM = "Ustawienia raportu"
# The summary's range ends on the new invoice's issue date.
RANGE = ("2026-12-01", ISSUE_DATE)
SCAN = "WZ-MOCCA-14-12-2026.pdf"
SCAN_SEED = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools",
                         "demo-server", "seed", "34_files.sql")

CONTRACTOR_INSERT = '"action":"insert","data":{"name":"contractor"}'
LINE_UPDATE = '"action":"update","data":{"name":"invoice_pos"'


def amount(text):
    """A shown amount ("72 864,96") as a number; None for no text."""
    digits = "".join(c for c in (text or "") if not c.isspace() and c not in "\u00a0\u202f")
    try:
        return float(digits.replace(",", "."))
    except ValueError:
        return None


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
        self.open_contractors()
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
        self.open_invoices()
        self.insert_opens_new_invoice()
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
        self.issue_date_typed()

    def goods_list(self, name):
        """The list under "Towar" showing the good: a window apart from the program's others."""
        for window in self.s.windows():
            if window in (self.main, self.editor, self.line):
                continue
            for grid in self.grids(window):
                if self.cell_named(grid, name) is not None:
                    return window, grid
        return None

    def good_of(self, name):
        found = self.company("SELECT unit, price_net, vat_rate FROM goods WHERE name = ?", name)
        if len(found) != 1:
            raise StepFailure(f'the demo database holds {len(found)} goods named "{name}"')
        return found[0]

    def brought_by_the_good(self, good):
        """The line's fields the good fills in: its name, unit, net price and VAT rate."""
        unit, price, rate = self.good_of(good)
        wanted = (("Nazwa", good), ("Jednostka", unit), ("Cena netto", price),
                  ("Stawka VAT (%)", rate))

        def filled():
            for caption, value in wanted:
                text = (self.s.text(self.field(self.line, caption)) or "").strip()
                if isinstance(value, str) and text != value:
                    return False
                if not isinstance(value, str) and amount(text) != float(value):
                    return False
            return True

        self.s.wait_for(filled, OPEN, f'the line to take the name, unit, net price and VAT rate '
                        f'of "{good}" ({unit}, {price}, {rate}%)')
        return unit, price, rate

    def quantity_typed_and_saved(self, good, quantity):
        unit, price, rate = self.brought_by_the_good(good)
        self.typed_into(self.line, "Ilość", quantity)
        sent = logged_json(self.line_saved(), " Q: ")["data"]["row"]
        wanted = float(quantity.replace(",", "."))
        if str(sent.get("id_invoice")) != str(self.invoice_id):
            raise StepFailure(f"the line names the invoice {sent.get('id_invoice')}, not the new "
                              f"one {self.invoice_id}")
        if float(sent.get("quantity", 0)) != wanted:
            raise StepFailure(f"the line's quantity went as {sent.get('quantity')!r}, typed "
                              f"{quantity!r}")
        if sent.get("name") != good or sent.get("unit") != unit or \
                float(sent.get("price_net", 0)) != float(price) or \
                float(sent.get("vat_rate", 0)) != float(rate):
            raise StepFailure(f"the line went without the good's name, unit, price and rate: "
                              f"{sent}")
        self.lines_typed.append((good, quantity))

    def first_line(self):
        typed, name, quantity = TYPED_GOOD
        self.add_line(True)
        self.focus_field(self.line, "Towar")
        self.s.type_text(typed)
        listing, grid = self.s.wait_for(lambda: self.goods_list(name), OPEN,
                                        f'the list under "Towar" to show "{name}" after '
                                        f'{typed!r} was typed')

        def on_top():
            # No window manager: the program itself keeps its list above the line's window.
            found = self.goods_list(name)
            if found is None:
                return False
            x, y, w, h = self.s.extents(found[0])
            stack = self.s.windows_at(x + w // 2, y + h // 2)
            return bool(stack) and stack[-1] == (x, y, w, h)

        self.s.wait_for(on_top, OPEN, 'the list under "Towar" on top of the line\'s window')

        def current():
            rows, index = self.rows(grid)
            return next(iter(rows[index].values()), None) if index is not None else None

        # Down in the field moves the list's current row to the good (other goods may hold the
        # typed text too), Enter takes it.
        for _ in range(40):
            cell = self.cell_named(grid, name)
            if len(self.rows(grid)[0]) == 1 or self.s.has_state(cell, "SELECTED"):
                break
            before = current()
            self.s.key("Down")
            self.s.wait_for(lambda: current() != before, OPEN,
                            'Down to move the current row of the list under "Towar"')
        field = self.field(self.line, "Towar")
        self.s.key("Return")
        self.s.wait_for(lambda: self.s.text(field) == name and self.goods_list(name) is None,
                        OPEN, f'"Towar" to read "{name}" and its list to close after Enter')
        self.quantity_typed_and_saved(name, quantity)

    def chooser(self):
        """The field's choose window: the goods' groups beside the goods, with "Wybierz"."""
        for window in self.s.windows():
            if window in (self.main, self.editor, self.line):
                continue
            if self.s.name(window) == CHOOSER and self.button(window, "Wybierz") is not None:
                return window
        return None

    def chooser_opened(self):
        field = self.field(self.line, "Towar")
        button = self.s.find(field.get_parent(), role="push button")
        if button is None:
            raise StepFailure('"Towar" has no button that opens its choose window')
        self.click(button, 'the button of "Towar"')
        window = self.s.wait_for(self.chooser, OPEN, f'the choose window "{CHOOSER}" of "Towar" '
                                 'with "Wybierz"')
        self.inside_screen(window, "the choose window")
        return window, field

    def tree_line(self, window, name):
        for grid in self.grids(window):
            cell = self.cell_named(grid, name)
            if cell is not None and self.s.extents(cell)[2] > 0:
                return cell
        return None

    def group_chosen(self, window, path):
        """Clicks the group in the tree, opening its parents by Right where they are closed."""
        for depth, name in enumerate(path):
            line = self.tree_line(window, name)
            if line is None and depth > 0:
                parent = path[depth - 1]
                self.click(self.tree_line(window, parent), f'the group "{parent}"')
                self.s.key("Right")
            line = self.s.wait_for(lambda: self.tree_line(window, name), OPEN,
                                   f'the group "{name}" in the tree of "{CHOOSER}"')
        self.click(line, f'the group "{path[-1]}"')
        return line

    def good_shown(self, window, name):
        return self.s.wait_for(lambda: self.tree_line(window, name), OPEN,
                               f'"{name}" among the goods beside the tree')

    def line_of_a_browsed_good(self):
        self.add_line(False)
        window, field = self.chooser_opened()
        good, quantity = BROWSED_GOOD
        self.group_chosen(window, GROUP_PATH)
        self.good_shown(window, good)
        # Enter on the group in the tree: a group is not a good.
        self.s.key("Return")
        message = self.s.wait_for(lambda: self.window_with(REFUSED), OPEN,
                                  f'"{REFUSED}" after Enter on the group "{GROUP_PATH[-1]}"')
        self.s.click_node(self.button(message, "Ok"))
        self.s.wait_for(lambda: self.window_with(REFUSED) is None, OPEN,
                        f'"{REFUSED}" to close on "Ok"')
        if self.chooser() is None or self.s.text(field):
            raise StepFailure(f'the refused group closed "{CHOOSER}" or went into "Towar": '
                              f'{self.s.text(field)!r}')
        self.click(self.good_shown(window, good), f'"{good}"')
        self.click(self.button(window, "Wybierz"), '"Wybierz"')
        self.s.wait_for(lambda: self.chooser() is None and self.s.text(field) == good,
                        OPEN, f'"{CHOOSER}" to close and "Towar" to read "{good}" after "Wybierz"')
        self.quantity_typed_and_saved(good, quantity)

    def line_of_a_double_clicked_good(self):
        self.add_line(False)
        window, field = self.chooser_opened()
        good, quantity = CLICKED_GOOD
        self.group_chosen(window, OTHER_GROUP_PATH)
        self.click(self.good_shown(window, good), f'"{good}"', double=True)
        self.s.wait_for(lambda: self.chooser() is None and self.s.text(field) == good,
                        OPEN, f'"{CHOOSER}" to close and "Towar" to read "{good}" after a double '
                        'click')
        if self.window_with_field("Kod EAN") is not None:
            raise StepFailure(f'the double click opened "{good}" for editing')
        self.quantity_typed_and_saved(good, quantity)

    def messages_answered(self):
        """Answers what the demo says after an invoice's save by its "Ok" (or "Tak" to a
        question) until "Faktura została zatwierdzona." has been answered and no window but the
        main one is left."""
        committed = []

        def settled():
            others = [w for w in self.s.windows() if w != self.main]
            if not others:
                # Between the question and the message the main window stands alone too.
                return bool(committed)
            for window in others:
                if self.invoice_window() == window:
                    return False
                for name in ("Ok", "Tak"):
                    button = self.button(window, name)
                    if button is not None:
                        if self.window_with(INVOICE_COMMITTED) == window:
                            committed.append(window)
                        self.s.click_node(button)
                        return False
            return False

        self.s.wait_for(settled, SAVE, "the invoice's window to close and its messages answered")

    def invoice_saved_once(self):
        before = len(self.s.server_log_lines('"name":"invoice"'))
        self.press(self.editor, "Zapisz", "z")
        # The save commits the invoice, so the demo asks first ("Tak") and confirms it ("Ok").
        self.messages_answered()
        if len(self.s.server_log_lines('"name":"invoice"')) <= before:
            raise StepFailure("the invoice's window closed without its write at the demo server")
        inserts = len(self.s.server_log_lines(INVOICE_INSERT))
        if inserts != 1:
            raise StepFailure(f"the invoice was inserted {inserts} times")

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
        stored = self.company("SELECT number, amount_gross FROM invoice WHERE id = ?",
                               int(self.invoice_id))
        if not stored or not stored[0][0]:
            raise StepFailure(f"the database holds no numbered invoice {self.invoice_id}")
        self.number, gross = stored[0]

        def current():
            row = self.current_row(self.tab_grid)
            return row if row and row.get("Numer") == self.number else None

        self.s.wait_for(current, SAVE, f"the new invoice {self.number} to be the browse's "
                        "current row")
        wanted = sorted((good, float(quantity.replace(",", ".")))
                        for good, quantity in self.lines_typed)

        def lines_shown():
            grid = self.lines_grid()
            if grid is None:
                return None
            rows, _ = self.rows(grid, {"Towar", "Ilość"})
            return sorted((row.get("Towar"), amount(row.get("Ilość"))) for row in rows) == wanted

        self.s.wait_for(lines_shown, SAVE, f"the lower grid to show the new invoice's lines "
                        f"{wanted}")
        row = self.current_row(self.tab_grid)
        if amount(row.get("Wartość brutto")) != gross or row.get("Kontrahent") != CONTRACTOR:
            raise StepFailure(f'the browse shows {row.get("Kontrahent")!r} for '
                              f'{row.get("Wartość brutto")!r}, the database holds {gross}')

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
        held = self.company("SELECT max(amount_gross) FROM invoice")[0][0]
        if largest != held:
            raise StepFailure(f"the top invoice is worth {largest}, the largest the database "
                              f"holds {held}")

    # -- printing --------------------------------------------------------------------------

    def new_invoice_made_current(self):
        self.search(self.number, "Numer", self.number)
        self.s.click_node(self.first_data_cell(self.tab_grid))
        self.s.wait_for(lambda: (self.current_row(self.tab_grid) or {}).get("Numer")
                        == self.number, OPEN, f"{self.number} current")

    def printed_to_pdf(self):
        self.new_invoice_made_current()
        self.print_options_by_f6()
        target = os.path.join(self.folder, PDF_NAME)
        self.save_pdf(self.options, target)
        self.s.wait_for(lambda: os.path.exists(target) and os.path.getsize(target) > 0, SAVE,
                        f"{PDF_NAME} in the road's folder")
        self.s.wait_for_log('"print_way":"pdf"', SAVE, "the invoice reported printed as pdf")
        self.pdf_saving_told(PDF_SAVED, [target])
        self.pdf_text = subprocess.run(["pdftotext", "-layout", target, "-"],
                                       capture_output=True, text=True, check=False).stdout

    def pdf_holds_the_lines(self):
        text = self.pdf_text
        words = " ".join(text.split())
        for good, quantity in self.lines_typed:
            line = next((ln for ln in text.splitlines() if good in ln), None)
            if line is None:
                raise StepFailure(f'the PDF has no line of "{good}"; its text: {words[:600]}')
            numbers = [amount(n) for n in re.findall(r"\d+(?:,\d+)?", line.replace(good, ""))]
            if float(quantity.replace(",", ".")) not in numbers:
                raise StepFailure(f'the PDF\'s line of "{good}" lacks its quantity {quantity}: '
                                  f"{line.strip()!r}")

    def preview_shown(self):
        self.print_preview_shown(self.options, options=self.options)

    # -- correcting a line, attaching a file -----------------------------------------------

    def invoice_opened(self):
        self.new_invoice_made_current()
        self.s.key("Return")
        self.editor = self.s.wait_for(self.invoice_window, OPEN,
                                      "the invoice's window after Enter")

    def line_corrected(self):
        self.invoice_opened()
        self.lines_tab_shown()
        name = TYPED_GOOD[1]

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
        # The folder first, as a user goes to it: Enter on its path opens it in the dialog, whose
        # files then load on their own; a whole path typed at once may meet the dialog's list of
        # the folder before it has loaded.
        self.s.type_text(source_folder)
        self.s.wait_for(lambda: (self.s.text(field) or "").rstrip("/") == source_folder, OPEN,
                        "the name field to read the scans' folder")
        self.s.key("Return")
        self.s.wait_for(lambda: self.s.find(dialog, role="combo box",
                                            name=source_folder) is not None, OPEN,
                        f"the dialog to look in {source_folder}")
        self.s.key("ctrl+a")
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
        self.open_menu_entry(menu, entry)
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
        ("a line of a good typed and taken by Enter from the list on top, its quantity with a "
         "decimal comma",
         r.first_line),
        ("a line of a good browsed in its group, the group refused, the good taken by Wybierz",
         r.line_of_a_browsed_good),
        ("a line of a good of another group taken by a double click",
         r.line_of_a_double_clicked_good),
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
