#!/usr/bin/python3
"""A clerk's sales day, driven through X input and read through the accessibility tree, the
demo server's request log and the text of the printed PDF, against the demo company at a real
company's scale and a server that carries file parts.

  sales  sign in as demo; "Kartoteki > Kontrahenci": Insert adds a contractor with a valid tax
         number, saved and shown; "Sprzedaż > Faktury sprzedaży": Insert opens a new invoice,
         "Kontrahent" takes the new contractor from the list that typing narrows; on its tab
         "Pozycje" three lines: a good found by typing into "Towar", one chosen by browsing its
         group in the goods' choice window, and one more typed, with a quantity typed with a
         decimal comma; one "Zapisz" writes the invoice and its three lines; the browse shows
         its lines and its sums; a click on "Wartość brutto" sorts the invoices by it both ways,
         and descending the largest invoice of the company is on top; "Drukuj fakturę" (F6)
         shows the invoice in "Podgląd wydruku" and saves it as a PDF whose text holds its
         three lines and its total; a line's quantity corrected and saved changes the sums;
         "Załącz plik" on its tab "Skan" sends a file, "Zapisz" keeps it, and the invoice
         opened again shows it; "Sprzedaż > Zestawienie faktur" for a typed range of dates
         asks the server for that range and shows only invoices inside it; the main window
         closes and the server hears LOGOUT
"""

import os
import re
import sqlite3
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from guilayer import StepFailure, main  # noqa: E402
from road import OPEN, SAVE, Road  # noqa: E402
from road_files import SEED as SCAN_SEED, logged_json, plain  # noqa: E402

# The new customer: a company as the clerk types it, its tax number valid (weights 6 5 7 2 3 4
# 5 6 7, modulo 11).
CONTRACTOR = {"Kod": "MAZBUD", "Nazwa": "Mazowieckie Centrum Budowlane Sp. z o.o.",
              "NIP": "5213648710", "Miejscowość": "Płock"}
# The goods of the three lines: found by typing a part of its name, chosen in the group
# "Herbaty" of the goods' window, and typed again; the first with a decimal comma.
TYPED_GOODS = ("Kasza gryczana prażona Złoty Kłos 1 kg", "gryczana prażona Złoty Kłos 1 kg", "2,5")
GROUP = "Herbaty"
BROWSED_GOODS = ("Herbata oolong 200 g", "4")
SECOND_TYPED_GOODS = ("Płyn do mycia naczyń Czysty Dom 1 l", "naczyń Czysty Dom 1 l", "12")
CORRECTED_QUANTITY = "3"
# The invoices' summary asked for a range of the generated year.
RANGE = ("2025-03-01", "2025-03-31")
RANGE_TYPED = ("01.03.2025", "31.03.2025")
SUMMARY_MENU, SUMMARY_ENTRY = "Sprzedaż", "Zestawienie faktur"
SUMMARY_TAB = "Faktury sprzedaży – zestawienie"
SUMMARY_FORM = "Ustawienia raportu"
OPTIONS = "Faktura VAT"
PREVIEW = "Podgląd wydruku"
ATTACHED = "WZ-sprzedaz.pdf"


def nip_valid(nip):
    weights = (6, 5, 7, 2, 3, 4, 5, 6, 7)
    return len(nip) == 10 and nip.isdigit() and \
        sum(int(d) * w for d, w in zip(nip, weights)) % 11 == int(nip[9])


def amount(text):
    """A shown amount as a number: group separators of any kind dropped, the comma a point."""
    return float(plain(text).replace(",", "."))


class SalesRoad(Road):
    """The steps of the sales day."""

    def __init__(self, s):
        super().__init__(s)
        self.folder = os.path.join(s.temp.name, "sprzedaz")
        os.makedirs(self.folder, exist_ok=True)
        self.invoice_id = None

    # -- helpers -------------------------------------------------------------------------------

    def window_titled(self, title):
        return next((w for w in self.s.windows() if self.s.name(w) == title), None)

    def other_window(self, *known):
        """A shown window that is none of the known ones (the main window among them)."""
        return next((w for w in self.s.windows() if w not in known and w != self.main), None)

    def grid_with_column(self, root, caption, but=()):
        for grid in self.grids(root):
            if grid in but:
                continue
            for index in range(min(grid.get_child_count(), 80)):
                cell = grid.get_child_at_index(index)
                if cell is None or self.s.role(cell) != "table column header":
                    break
                if self.s.name(cell) == caption:
                    return grid
        return None

    def header(self, grid, caption):
        for index in range(min(grid.get_child_count(), 80)):
            cell = grid.get_child_at_index(index)
            if cell is None or self.s.role(cell) != "table column header":
                break
            if self.s.name(cell) == caption:
                return cell
        return None

    def requests(self, fragment):
        """The logged requests holding the fragment, each as its order's data."""
        found = []
        for line in self.s.server_log_lines(fragment):
            if " Q: " not in line:
                continue
            request = logged_json(line, " Q: ")
            data = request.get("data") or request.get("order", {}).get("data") or {}
            found.append({"id": request.get("id"), "data": data})
        return found

    def answer_to(self, request_id):
        with open(self.s.server_log, encoding="utf-8", errors="replace") as log:
            for line in log:
                if f' A: {{"id":{request_id},' in line:
                    return logged_json(line, " A: ")
        return None

    def database(self):
        """The demo server's database, read only: what the company holds."""
        path = os.path.join(self.s.temp.name, "demo.sqlite")
        return sqlite3.connect(f"file:{path}?mode=ro", uri=True)

    def type_into(self, window, caption, text):
        edit = self.focus_field(window, caption)
        self.s.key("ctrl+a")
        self.s.type_text(text)
        self.s.wait_for(lambda: self.s.text(edit) == text, OPEN,
                        f'"{caption}" to read {text!r} (it reads {self.s.text(edit)!r})')
        return edit

    def save_window(self, window, what):
        self.press(window, "Zapisz", "z")
        self.s.wait_for(lambda: window not in self.s.windows(), SAVE,
                        f'{what} to close after "Zapisz"')

    # -- the contractor ------------------------------------------------------------------------

    def contractor_added(self):
        if not nip_valid(CONTRACTOR["NIP"]):
            raise StepFailure(f"the road's own tax number {CONTRACTOR['NIP']} is not valid")
        self.open_from_menu("Kartoteki", "Kontrahenci", "Kontrahenci")
        self.s.click_node(self.first_data_cell(self.tab_grid))
        self.s.key("Insert")
        editor = self.s.wait_for(self.edit_window, OPEN, 'the new contractor\'s window after Insert')
        for caption, value in CONTRACTOR.items():
            self.type_into(editor, caption, value)
        before = len(self.s.server_log_lines('"action":"insert"'))
        self.save_window(editor, "the new contractor's window")
        self.s.wait_for_log('"action":"insert"', SAVE, "the contractor's insert at the demo server",
                            after=before)
        sent = self.requests('"action":"insert"')[-1]["data"].get("row", {})
        if sent.get("nip") != CONTRACTOR["NIP"]:
            raise StepFailure(f"the insert carries the tax number {sent.get('nip')!r}")
        self.s.wait_for(
            lambda: any(r.get("Kod") == CONTRACTOR["Kod"]
                        for r in self.rows(self.tab_grid, ("Kod",))[0]),
            SAVE, f'the contractors\' grid to show {CONTRACTOR["Kod"]}')

    # -- the invoice ---------------------------------------------------------------------------

    def new_invoice_for_the_contractor(self):
        self.open_invoices()
        self.invoices = self.tab_grid
        self.s.click_node(self.first_data_cell(self.invoices))
        self.s.key("Insert")
        self.editor = self.s.wait_for(self.edit_window, OPEN, "the new invoice's window after Insert")
        field = self.focus_field(self.editor, "Kontrahent")
        self.s.type_text("Mazowieckie Centrum")
        self.s.wait_for(lambda: self.choice(CONTRACTOR["Nazwa"]), OPEN,
                        f'{CONTRACTOR["Nazwa"]!r} in the list under "Kontrahent"')
        self.s.key("Return")
        self.s.wait_for(lambda: self.s.text(field) == CONTRACTOR["Nazwa"], OPEN,
                        f'"Kontrahent" to read {CONTRACTOR["Nazwa"]!r} after Enter')

    def lines_tab(self):
        tab = self.s.find(self.editor, role="page tab",
                          predicate=lambda n: self.s.name(n).split(". ", 1)[-1] == "Pozycje")
        if tab is None:
            raise StepFailure('the invoice\'s window has no tab "Pozycje"')
        self.click(tab, 'the tab "Pozycje"')
        self.s.wait_for(lambda: self.s.has_state(tab, "SELECTED"), OPEN,
                        'the tab "Pozycje" to be selected')
        return self.s.wait_for(lambda: self.grid_with_column(self.editor, "Ilość"), OPEN,
                               "the grid of the invoice's lines")

    def line_window(self):
        return next((w for w in self.s.windows() if w not in (self.main, self.editor)
                     and self.button(w, "Zapisz") and self.field(w, "Towar")), None)

    def open_new_line(self):
        grid = self.lines_tab()
        self.click(grid, "the grid of the invoice's lines")
        self.s.key("Insert")
        return self.s.wait_for(self.line_window, OPEN, 'a line\'s window with "Towar" after Insert')

    def finish_line(self, line, name, quantity):
        towar = self.field(line, "Towar")
        self.s.wait_for(lambda: self.s.text(towar) == name, OPEN,
                        f'"Towar" to read {name!r} (it reads {self.s.text(towar)!r})')
        # The good's name comes with it.
        self.s.wait_for(lambda: self.s.text(self.field(line, "Nazwa")) == name, OPEN,
                        f'the line\'s "Nazwa" to take {name!r} from the good')
        self.type_into(line, "Ilość", quantity)
        self.save_window(line, "the line's window")

    def typed_line(self, goods):
        name, typed, quantity = goods
        line = self.open_new_line()
        self.focus_field(line, "Towar")
        self.s.type_text(typed)
        self.s.wait_for(lambda: self.choice(name), OPEN,
                        f'{name!r} in the list under "Towar" after {typed!r} was typed')
        self.s.key("Return")
        self.finish_line(line, name, quantity)

    def first_line_typed(self):
        self.typed_line(TYPED_GOODS)

    def second_line_browsed(self):
        name, quantity = BROWSED_GOODS
        line = self.open_new_line()
        self.focus_field(line, "Towar")
        # Enter on the empty field opens the goods' choice window: the groups beside the goods.
        self.s.key("Return")
        chooser = self.s.wait_for(
            lambda: next((w for w in self.s.windows()
                          if w not in (self.main, self.editor, line)
                          and self.button(w, "Wybierz")), None),
            OPEN, 'the goods\' choice window with "Wybierz" after Enter on "Towar"')
        group = self.s.wait_for(lambda: self.s.find(chooser, name=GROUP), OPEN,
                                f'the group "{GROUP}" in the choice window')
        self.click(group, f'the group "{GROUP}"')
        cell = self.s.wait_for(lambda: self.s.find(chooser, name=name, role="table cell"), OPEN,
                               f'{name!r} among the goods of "{GROUP}"')
        self.click(cell, f"the good {name!r}")
        self.s.click_node(self.button(chooser, "Wybierz"))
        self.s.wait_for(lambda: chooser not in self.s.windows(), OPEN,
                        'the choice window to close on "Wybierz"')
        self.finish_line(line, name, quantity)

    def third_line_typed(self):
        self.typed_line(SECOND_TYPED_GOODS)

    def saved_once(self):
        inserts = len(self.s.server_log_lines('"action":"insert"'))
        commits = len(self.s.server_log_lines('"action":"commit"'))
        self.press(self.editor, "Zapisz", "z")
        self.s.wait_for_log('"action":"commit"', SAVE, "the new invoice's commit at the demo server",
                            after=commits)
        message = "Faktura została zatwierdzona."
        shown = self.s.wait_for(lambda: self.window_with(message), SAVE, f'the message "{message}"')
        self.s.click_node(self.button(shown, "Ok"))
        self.s.wait_for(lambda: self.edit_window() is None, SAVE, "the invoice's window to close")
        written = [r for r in self.requests('"action":"insert"')[inserts:]]
        invoices = [r for r in written if r["data"].get("name") == "invoice"]
        lines = [r for r in written if r["data"].get("name") == "invoice_pos"]
        if len(invoices) != 1 or len(lines) != 3:
            raise StepFailure(f"one Zapisz wrote {len(invoices)} invoices and {len(lines)} lines, "
                              "not one invoice and three lines")
        answer = self.answer_to(invoices[0]["id"])
        self.invoice_id = answer["data"]["id"] if answer else None
        if not self.invoice_id:
            raise StepFailure("the server's answer to the invoice's insert gives no id")
        quantities = sorted(str(r["data"].get("row", {}).get("quantity")) for r in lines)
        if "2.5" not in quantities:
            raise StepFailure(f"the quantity typed as 2,5 was sent as one of {quantities}")

    def invoice_row(self):
        db = self.database()
        try:
            number, net, gross = db.execute(
                "SELECT number, amount_net, amount_gross FROM invoice WHERE id = ?",
                (self.invoice_id,)).fetchone()
        finally:
            db.close()
        return number, net, gross

    def browse_shows_lines_and_sums(self):
        number, net, gross = self.invoice_row()
        self.number = number
        cell = self.s.wait_for(lambda: self.s.find(self.invoices, name=number, role="table cell"),
                               SAVE, f"the new invoice {number} in the browse")
        self.click(cell, f"the invoice {number}")

        def current():
            row = self.current_row(self.invoices)
            return row if row and row.get("Numer") == number else None

        row = self.s.wait_for(current, OPEN, f"the invoice {number} current in the browse")
        if abs(amount(row.get("Wartość brutto")) - gross) > 0.005 or \
                abs(amount(row.get("Wartość netto")) - net) > 0.005:
            raise StepFailure(f"the browse shows {row}, the server holds net {net} gross {gross}")
        lines = self.s.wait_for(
            lambda: self.grid_with_column(self.main, "Ilość", but=(self.invoices,)), OPEN,
            "the grid of the current invoice's lines under the invoices")
        names = {TYPED_GOODS[0], BROWSED_GOODS[0], SECOND_TYPED_GOODS[0]}
        self.s.wait_for(lambda: {r.get("Nazwa") for r in self.rows(lines)[0]} == names, OPEN,
                        f"the lines' grid to show just {sorted(names)}")
        self.lines = lines

    def sorted_both_ways(self):
        db = self.database()
        try:
            largest = db.execute("SELECT number, amount_gross FROM invoice "
                                 "ORDER BY amount_gross DESC LIMIT 1").fetchone()
        finally:
            db.close()
        header = self.header(self.invoices, "Wartość brutto")
        if header is None:
            raise StepFailure('the invoices\' grid has no column "Wartość brutto"')

        def first():
            rows = self.rows(self.invoices, ("Numer", "Wartość brutto"))[0]
            return rows[0] if rows else None

        seen = []
        for _ in range(2):
            self.click(header, 'the header "Wartość brutto"')
            previous = first()
            self.s.wait_for(lambda: first() is not None and first() != previous, OPEN,
                            'the order to change on a click on "Wartość brutto"')
            rows = self.rows(self.invoices, ("Numer", "Wartość brutto"))[0]
            values = [amount(r["Wartość brutto"]) for r in rows if r.get("Wartość brutto")]
            seen.append(values)
            if values != sorted(values) and values != sorted(values, reverse=True):
                raise StepFailure(f'the shown rows are not sorted by "Wartość brutto": {values}')
        descending = next((v for v in seen if v == sorted(v, reverse=True) and v[0] > v[-1]), None)
        if descending is None:
            raise StepFailure(f"neither click sorted the invoices descending: {seen}")
        if seen[-1] != descending:
            self.click(header, 'the header "Wartość brutto"')
            self.s.wait_for(lambda: first() and first().get("Numer") == largest[0], OPEN,
                            "the descending order back on a third click")
        top = first()
        if top.get("Numer") != largest[0]:
            raise StepFailure(f"the top row is {top}, the largest invoice is {largest[0]} "
                              f"worth {largest[1]}")

    def print_options(self):
        cell = self.s.find(self.invoices, name=self.number, role="table cell")
        if cell is None:
            raise StepFailure(f"the invoice {self.number} is not shown any more")
        self.click(cell, f"the invoice {self.number}")
        self.s.wait_for(lambda: (self.current_row(self.invoices) or {}).get("Numer") == self.number,
                        OPEN, f"the invoice {self.number} current")
        self.s.key("F6")
        found = self.s.wait_for(lambda: self.window_titled(OPTIONS) or self.choice("Drukuj fakturę"),
                                OPEN, f'"{OPTIONS}" or "Drukuj fakturę" after F6')
        if self.s.name(found) != OPTIONS:
            self.s.key("Return")
        return self.s.wait_for(lambda: self.window_titled(OPTIONS), OPEN, f'"{OPTIONS}"')

    def printed_to_preview_and_pdf(self):
        options = self.print_options()
        self.s.click_node(self.button(options, "Podgląd"))
        preview = self.s.wait_for(lambda: self.window_titled(PREVIEW), OPEN, f'"{PREVIEW}"')
        self.s.wait_for(lambda: self.s.find(preview, name="Strona 1"), OPEN,
                        f'the invoice\'s first page in "{PREVIEW}"')
        self.s.key("Escape")
        self.s.wait_for(lambda: self.window_titled(PREVIEW) is None, OPEN,
                        f'"{PREVIEW}" to close on Escape')
        before = len(self.s.server_log_lines('"print_way":"pdf"'))
        self.s.click_node(self.button(options, "Zapisz PDF"))
        dialog = self.s.wait_for(lambda: self.other_window(options), OPEN,
                                 "the window asking where to save the PDF")
        names = [n for n in self.s.find_all(dialog, role="text")
                 if (self.s.text(n) or "").endswith(".pdf")]
        if names:
            self.s.click_node(names[0])
        target = os.path.join(self.folder, "faktura.pdf")
        self.s.key("ctrl+a")
        self.s.type_text(target)
        self.s.key("Return")
        self.s.wait_for(lambda: any(n.endswith(".pdf") for n in os.listdir(self.folder)), SAVE,
                        f"the PDF in {self.folder}")
        self.s.wait_for_log('"print_way":"pdf"', SAVE, "the invoice reported printed as pdf",
                            after=before)
        pdf = os.path.join(self.folder, sorted(n for n in os.listdir(self.folder)
                                               if n.endswith(".pdf"))[0])
        text = " ".join(subprocess.run(["pdftotext", "-layout", pdf, "-"], capture_output=True,
                                       text=True, check=False).stdout.split())
        _, _, gross = self.invoice_row()
        for part in (TYPED_GOODS[0], BROWSED_GOODS[0], SECOND_TYPED_GOODS[0], "2,5",
                     "Podsumowanie VAT", f"{gross:.2f}".replace(".", ",")):
            if part not in text:
                raise StepFailure(f"the printed invoice lacks {part!r}: {text[:600]}")
        label = self.s.find(options, name="Liczba kopii", role="label")
        if label is not None:
            self.s.click_node(label)
        self.s.key("Escape")
        self.s.wait_for(lambda: self.window_titled(OPTIONS) is None, OPEN,
                        f'"{OPTIONS}" to close on Escape')

    def open_the_invoice(self):
        cell = self.s.find(self.invoices, name=self.number, role="table cell")
        if cell is None:
            raise StepFailure(f"the invoice {self.number} is not shown any more")
        self.click(cell, f"the invoice {self.number}")
        self.s.wait_for(lambda: (self.current_row(self.invoices) or {}).get("Numer") == self.number,
                        OPEN, f"the invoice {self.number} current")
        self.s.key("Return")
        self.editor = self.s.wait_for(self.edit_window, OPEN, "the invoice's window after Enter")

    def line_corrected(self):
        self.open_the_invoice()
        grid = self.lines_tab()
        cell = self.s.wait_for(lambda: self.s.find(grid, name=BROWSED_GOODS[0], role="table cell"),
                               OPEN, f"the line of {BROWSED_GOODS[0]!r}")
        self.click(cell, "the line to correct")
        self.s.key("Return")
        line = self.s.wait_for(self.line_window, OPEN, "the line's window after Enter")
        self.type_into(line, "Ilość", CORRECTED_QUANTITY)
        updates = len(self.s.server_log_lines('"action":"update"'))
        self.save_window(line, "the line's window")
        _, _, gross_before = self.invoice_row()
        self.press(self.editor, "Zapisz", "z")
        message = "Faktura została zatwierdzona."
        shown = self.s.wait_for(lambda: self.window_with(message), SAVE, f'the message "{message}"')
        self.s.click_node(self.button(shown, "Ok"))
        self.s.wait_for(lambda: self.edit_window() is None, SAVE, "the invoice's window to close")
        changed = [r for r in self.requests('"action":"update"')[updates:]
                   if r["data"].get("name") == "invoice_pos"]
        if not changed or str(changed[-1]["data"].get("row", {}).get("quantity")) not in \
                (CORRECTED_QUANTITY, CORRECTED_QUANTITY + ".0"):
            raise StepFailure(f"no update of the line to quantity {CORRECTED_QUANTITY} reached "
                              "the server")
        _, _, gross = self.invoice_row()
        if abs(gross - gross_before) < 0.005:
            raise StepFailure("the corrected line left the invoice's total as it was")

        def shown_total():
            row = self.current_row(self.invoices) or {}
            return row.get("Numer") == self.number and \
                abs(amount(row.get("Wartość brutto") or "0") - gross) < 0.005

        self.s.wait_for(shown_total, SAVE, f"the browse to show the new total {gross:.2f}")

    def file_attached_and_shown_again(self):
        with open(SCAN_SEED, encoding="utf-8") as seed:
            scan = bytes.fromhex(re.search(r"X'([0-9A-F]+)'", seed.read()).group(1))
        source = os.path.join(self.folder, ATTACHED)
        with open(source, "wb") as out:
            out.write(scan)
        self.open_the_invoice()
        tab = self.s.find(self.editor, role="page tab",
                          predicate=lambda n: self.s.name(n).split(". ", 1)[-1] == "Skan")
        if tab is None:
            raise StepFailure('the invoice\'s window has no tab "Skan"')
        self.click(tab, 'the tab "Skan"')
        attach = self.s.wait_for(lambda: self.button(self.editor, "Załącz plik"), OPEN,
                                 '"Załącz plik" on the tab "Skan"')
        inserts = len(self.s.server_log_lines('"sys_file"'))
        self.click(attach, '"Załącz plik"')
        dialog = self.s.wait_for(lambda: self.s.find_window(title="Otwórz"), OPEN,
                                 'the file dialog "Otwórz"')
        self.s.wait_for(lambda: self.s.find(dialog, role="text",
                                            predicate=lambda n: self.s.has_state(n, "FOCUSED")),
                        OPEN, "the file dialog's name field to have the focus")
        self.s.type_text(source)
        self.s.key("Return")
        self.s.wait_for(lambda: self.s.find_window(title="Otwórz") is None, OPEN,
                        "the file dialog to close on Enter")
        self.s.wait_for(lambda: len(self.s.server_log_lines('"sys_file"')) > inserts, SAVE,
                        "the file row inserted at the demo server")
        self.s.wait_for(lambda: not os.path.exists(source), SAVE, "the attached source removed")
        commits = len(self.s.server_log_lines('"action":"commit"'))
        self.press(self.editor, "Zapisz", "z")
        self.s.wait_for_log('"action":"commit"', SAVE, "the invoice's commit", after=commits)
        message = "Faktura została zatwierdzona."
        shown = self.s.wait_for(lambda: self.window_with(message), SAVE, f'the message "{message}"')
        self.s.click_node(self.button(shown, "Ok"))
        self.s.wait_for(lambda: self.edit_window() is None, SAVE, "the invoice's window to close")
        db = self.database()
        try:
            (linked,) = db.execute('SELECT "id_sys_file-scan" FROM invoice WHERE id = ?',
                                   (self.invoice_id,)).fetchone()
        finally:
            db.close()
        if not linked:
            raise StepFailure("the saved invoice refers to no file")
        self.open_the_invoice()
        tab = self.s.find(self.editor, role="page tab",
                          predicate=lambda n: self.s.name(n).split(". ", 1)[-1] == "Skan")
        self.click(tab, 'the tab "Skan"')
        self.s.wait_for(lambda: self.button(self.editor, "Odepnij plik"), OPEN,
                        "the attached file's view on the invoice opened again")
        missing = self.s.find(self.editor, role="label",
                              predicate=lambda n: "Brak" in (self.s.name(n) or "")
                              or "Błąd" in (self.s.name(n) or ""))
        if missing is not None:
            raise StepFailure(f"the view says {self.s.name(missing)!r}")
        self.press(self.editor, "Anuluj", "a")
        self.s.wait_for(lambda: self.edit_window() is None, SAVE, "the invoice's window to close")

    def summary_for_a_typed_range(self):
        top = self.s.wait_for(lambda: self.s.find(self.main, name=SUMMARY_MENU,
                                                  role=("menu", "menu item")),
                              OPEN, f'the menu "{SUMMARY_MENU}"')
        self.s.click_node(top)
        item = self.s.wait_for(
            lambda: next((n for w in self.s.windows()
                          for n in self.s.find_all(w, name=SUMMARY_ENTRY, role="menu item")), None),
            OPEN, f'the entry "{SUMMARY_ENTRY}"')
        self.s.click_node(item)
        form = self.s.wait_for(
            lambda: next((w for w in self.s.windows() if self.button(w, "Filtruj")
                          and self.s.find(w, name=SUMMARY_FORM)), None),
            OPEN, f'"{SUMMARY_FORM}" with "Filtruj"')
        for name, value in zip(("od", "do"), RANGE_TYPED):
            edit = self.s.find(form, name=name, role=("text", "entry"))
            if edit is None:
                raise StepFailure(f'the date range has no "{name}" date')
            self.click(edit, f'the "{name}" date')
            self.s.key("ctrl+a")
            self.s.type_text(value)
            self.s.wait_for(lambda: (self.s.text(edit) or "").startswith(value), OPEN,
                            f'"{name}" to read {value!r} (it reads {self.s.text(edit)!r})')
        before = len(self.s.server_log_lines('"name":"invoice"'))
        self.s.click_node(self.button(form, "Filtruj"))
        self.s.wait_for(lambda: form not in self.s.windows(), OPEN,
                        f'"{SUMMARY_FORM}" to close on "Filtruj"')
        self.s.wait_for(lambda: any(RANGE[0] in line and "doc_date" in line for line in
                                    self.s.server_log_lines('"name":"invoice"')[before:]),
                        OPEN, f"a select of the invoices from {RANGE[0]} at the demo server")

        def tab_grid():
            node = self.s.find(self.main, name=SUMMARY_TAB, role="page tab")
            if node is None or not self.s.has_state(node, "SELECTED"):
                return None
            return self.grid_with_column(self.main, "Data wystawienia")

        grid = self.s.wait_for(tab_grid, OPEN, f'the tab "{SUMMARY_TAB}" with its grid')
        rows = self.s.wait_for(lambda: self.rows(grid, ("Numer", "Data wystawienia"))[0] or None,
                               OPEN, "the summary's rows")
        for row in rows:
            shown = row.get("Data wystawienia") or ""
            day = "-".join(reversed(shown.split(".")))
            if not RANGE[0] <= day <= RANGE[1]:
                raise StepFailure(f"the summary shows {row}, outside {RANGE[0]} – {RANGE[1]}")


def sales(s):
    r = SalesRoad(s)
    return [
        ("the login window appears", r.login_window_appears),
        ("the demo company fills in its user", r.demo_company_fills_in_the_user,
         r.type_demo_login),
        ("Zaloguj signs in as demo and shows the main window", r.sign_in),
        ("a contractor with a valid tax number is added and shown", r.contractor_added),
        ("Insert opens a new invoice that takes the new contractor",
         r.new_invoice_for_the_contractor),
        ("a line's good is found by typing, its quantity with a decimal comma",
         r.first_line_typed),
        ("a line's good is chosen by browsing its group", r.second_line_browsed),
        ("a third line's good is found by typing", r.third_line_typed),
        ("one Zapisz writes the invoice and its three lines", r.saved_once),
        ("the browse shows the invoice's lines and sums", r.browse_shows_lines_and_sums),
        ("Wartosc brutto sorts both ways, the largest invoice on top", r.sorted_both_ways),
        ("the invoice prints to the preview and to a PDF holding its lines",
         r.printed_to_preview_and_pdf),
        ("a corrected line is saved and changes the sums", r.line_corrected),
        ("a file attached is kept and shown when the invoice opens again",
         r.file_attached_and_shown_again),
        ("Zestawienie faktur for a typed range asks and shows that range",
         r.summary_for_a_typed_range),
        ("the main window closes and LOGOUT reaches the server", r.close_main_window),
    ]


if __name__ == "__main__":
    sys.exit(main({"sales": sales}, framing="extended"))
