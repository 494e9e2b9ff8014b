#!/usr/bin/python3
"""Printing an invoice, driven through X input and read through the accessibility tree.

  print   sign in as demo; "Sprzedaż > Faktury sprzedaży" as a tab; F6 on the current invoice
          runs "Drukuj fakturę", which opens the print options window "Faktura VAT", inside the
          screen, its fields ("Drukarka", "Orientacja", "Liczba kopii", "Szablon wydruku", the
          marking) and buttons apart; the marking "Oryginał i kopia" is taken by keys from the
          list that Alt+Down drops under the field, after an Escape closed that list alone;
          the template "Faktura z numerem rachunku" is taken by keys from the list that
          Alt+Down drops under "Szablon wydruku", which offers no saved filter settings; each
          list lies whole on the screen against
          its field;
          "Zapisz PDF" asks for the file once and the invoice's original and copy are saved
          into the road's folder, both with the template's account number, and a message names
          both files' paths; the original's text holds every line of the invoice as the demo
          server's database keeps it (number, name, quantity with its decimal comma, unit, net
          price, VAT rate, net and gross value), the VAT summary rate by rate and its "Razem"
          line with the invoice's totals, amounts written "1 234,56"; "Podgląd" shows "Podgląd wydruku" with its page, its five toolbar buttons
          in place and both page buttons disabled; the page
          number typed and Enter keep the page; Escape closes the preview and the options;
          the next invoice's "Zapisz PDF" opens its save window in the folder the first went
          to and saves there, overwriting no file saved before; a third invoice saved into
          another folder, the next save window opens there
"""

import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from guilayer import HEIGHT, StepFailure, main  # noqa: E402
from road import (  # noqa: E402
    OPEN, PRINT_OPTIONS, PRINT_PREVIEW, SAVE, Road, demo_on_invoices, polish_amount, words)

MARKING = "Oryginał / kopia"
TEMPLATE = "Szablon wydruku"
ACCOUNT_TEMPLATE = "Faktura z numerem rachunku"
# Saved settings of the invoices' report filter, one of them the demo user's own.
FILTER_SETTINGS = ("Pub O'Brien – listopad", "Odbiorcy z Krakowa i Warszawy")
ACCOUNT = "77 1140 2004 0000 3502 7654 3210"
FIELDS = ("Drukarka", "Orientacja", "Liczba kopii", TEMPLATE, MARKING)
FILES = ("velmora_demo_faktura_oryginal.pdf", "velmora_demo_faktura_kopia.pdf")
SAVED = "Zapisano pliki PDF:"


class PrintRoad(Road):
    """The steps of the print road."""

    def __init__(self, s):
        super().__init__(s)
        self.options = None
        self.folder = os.path.join(s.temp.name, "wydruki")
        os.makedirs(self.folder, exist_ok=True)

    def print_action_opens_options(self):
        cell = self.first_data_cell(self.tab_grid)
        if cell is None:
            raise StepFailure("the invoices' grid shows no row")
        self.s.click_node(cell)
        self.s.wait_for(lambda: self.current_row(self.tab_grid), OPEN,
                        "the clicked invoice to become the grid's current row")
        self.print_options_by_f6()

    def options_fit(self):
        self.inside_screen(self.options, f'"{PRINT_OPTIONS}"')
        boxes = []
        for name in ("Drukuj", "Zapisz PDF", "Podgląd", "Ustawienia", "Zamknij"):
            button = self.button(self.options, name)
            if button is None:
                raise StepFailure(f'"{PRINT_OPTIONS}" has no button "{name}"')
            self.inside_screen(button, f'the button "{name}"')
            boxes.append((f'the button "{name}"', self.s.extents(button)))
        # Nothing is cut at the window's edges: every button and field lies whole inside it.
        wx, wy, ww, wh = self.s.extents(self.options)
        for name in FIELDS:
            field = self.s.wait_for(lambda: self.field(self.options, name), OPEN,
                                    f'the field "{name}" in "{PRINT_OPTIONS}"')
            self.inside_screen(field, f'the field "{name}"')
            boxes.append((f'the field "{name}"', self.s.extents(field)))
        for what, (x, y, w, h) in boxes:
            if x < wx or y < wy or x + w > wx + ww or y + h > wy + wh:
                raise StepFailure(f"{what} at {x},{y} size {w} x {h} is cut by the window at "
                                  f"{wx},{wy} size {ww} x {wh}")
        for i, (first, (x1, y1, w1, h1)) in enumerate(boxes):
            for second, (x2, y2, w2, h2) in boxes[i + 1:]:
                if x1 < x2 + w2 and x2 < x1 + w1 and y1 < y2 + h2 and y2 < y1 + h1:
                    raise StepFailure(f"{first} and {second} overlap")

    def list_beside_field(self, listing, field, caption):
        """The dropped list lies whole on the screen, at its field's left edge, right under the
        field's frame when the room there holds it, else right above the frame."""
        self.inside_screen(listing, f'the list of "{caption}"')
        frame = field.get_parent()
        fx, fy, fw, fh = self.s.extents(frame)
        x, y, w, h = self.s.extents(listing)
        where = f'the list of "{caption}" at {x},{y} size {w} x {h}, its field at {fx},{fy} ' \
            f"size {fw} x {fh}"
        if x != fx or w < fw:
            raise StepFailure(f"{where}: not at the field's left edge and as wide")
        if h <= HEIGHT - (fy + fh):
            if y != fy + fh:
                raise StepFailure(f"{where}: not right under the field")
        elif y + h != fy:
            raise StepFailure(f"{where}: not right above the field")

    def take_from_drop_down(self, caption, key, entry_name, start_text, absent=()):
        """Opens the field's list by `key`, moves to the entry by Down and takes it by Enter;
        the list offers none of the `absent` names."""
        field = self.field(self.options, caption)
        if field is None:
            raise StepFailure(f'"{PRINT_OPTIONS}" has no field "{caption}"')
        if self.s.text(field) != start_text:
            raise StepFailure(f'"{caption}" reads {self.s.text(field)!r}, not "{start_text}"')
        self.focus_field(self.options, caption)
        self.s.key(key)
        entry = self.s.wait_for(lambda: self.choice(entry_name), OPEN,
                                f'"{entry_name}" in the list that {key} drops under "{caption}"')
        self.list_beside_field(self.top_window(entry), field, caption)
        grids = self.grids(self.top_window(entry))
        if not grids:
            raise StepFailure(f'the list of "{caption}" shows no grid')
        offered = [name for name in absent
                   if any(name in row.values() for row in self.rows(grids[0])[0])]
        if offered:
            raise StepFailure(f'the list of "{caption}" offers {offered}')

        def on_entry():
            row = self.current_row(grids[0])
            return row is not None and entry_name in row.values()

        for _ in range(6):
            if on_entry():
                break
            before = self.rows(grids[0])
            self.s.key("Down")
            # The next Down only once this one has moved the current entry.
            self.s.wait_for(lambda: on_entry() or self.rows(grids[0]) != before, OPEN,
                            f'the current entry of the list of "{caption}" to move on Down')
        self.s.wait_for(on_entry, OPEN, f'"{entry_name}" current in the list after Down')
        self.s.key("Return")
        self.s.wait_for(lambda: self.s.text(field) == entry_name, OPEN,
                        f'"{caption}" to read "{entry_name}" after Enter took the entry')

    def choose_original_and_copy(self):
        # The marking is one of the system's constants: Alt+Down drops their list down as in
        # every edit form, and Escape closes the list alone.
        self.focus_field(self.options, MARKING)
        self.s.key("alt+Down")
        self.s.wait_for(lambda: self.choice("Oryginał i kopia"), OPEN,
                        f'the list that Alt+Down drops under "{MARKING}"')
        self.s.key("Escape")
        self.s.wait_for(lambda: self.choice("Oryginał i kopia") is None, OPEN,
                        f'the list under "{MARKING}" closed by Escape')
        # The list dropped again shows that the program has handled everything that Escape
        # caused: only then does the window's presence tell.
        self.s.key("alt+Down")
        self.s.wait_for(lambda: self.choice("Oryginał i kopia") or
                        self.window_titled(PRINT_OPTIONS) is None, OPEN,
                        f'the list under "{MARKING}" dropped again by Alt+Down')
        if self.window_titled(PRINT_OPTIONS) is None:
            raise StepFailure(f'the Escape that closed the list closed "{PRINT_OPTIONS}" as well')
        self.s.key("Escape")
        self.s.wait_for(lambda: self.choice("Oryginał i kopia") is None, OPEN,
                        f'the list under "{MARKING}" closed by Escape again')
        self.take_from_drop_down(MARKING, "alt+Down", "Oryginał i kopia", "Bez oznaczenia")

    def choose_account_template(self):
        # The system's own template comes first; the list holds the invoice's templates, and
        # no saved filter settings, which are kept beside them.
        self.take_from_drop_down(TEMPLATE, "alt+Down", ACCOUNT_TEMPLATE, "Wydruk standardowy",
                                 absent=FILTER_SETTINGS)

    def save_as_pdf(self):
        self.save_pdf(self.options, os.path.join(self.folder, FILES[0]))

        def saved():
            present = set(os.listdir(self.folder))
            return all(name in present for name in FILES)

        self.s.wait_for(saved, SAVE, f"{' and '.join(FILES)} in the road's folder")
        self.s.wait_for_log('"print_way":"pdf"', SAVE, "the invoice reported printed as pdf")
        self.pdf_saving_told(SAVED, [os.path.join(self.folder, name) for name in FILES])
        for name in FILES:
            text = subprocess.run(["pdftotext", os.path.join(self.folder, name), "-"],
                                  capture_output=True, text=True, check=False).stdout
            if ACCOUNT not in text:
                raise StepFailure(f'{name} lacks the template\'s account number "{ACCOUNT}"')

    def pdf_holds_the_lines(self):
        # Laid out as printed: a row of the table or of the summary is one line of the text.
        rows = [words(line) for line in subprocess.run(
            ["pdftotext", "-layout", os.path.join(self.folder, FILES[0]), "-"],
            capture_output=True, text=True, check=False).stdout.splitlines()]
        text = " ".join(rows)
        found = re.search(r"Faktura VAT (FV/\d+/\d+)", text)
        if found is None:
            raise StepFailure(f"{FILES[0]} names no invoice: {text!r}")
        invoices = self.company(
            "SELECT id, amount_net, amount_vat, amount_gross FROM invoice WHERE number = ?",
            found.group(1))
        if len(invoices) != 1:
            raise StepFailure(f"the database holds {len(invoices)} invoices {found.group(1)}")
        invoice, net, vat, gross = invoices[0]
        lines = self.company(
            "SELECT order_no, name, quantity, unit, price_net, vat_rate, amount_net, amount_gross"
            " FROM invoice_pos WHERE id_invoice = ? ORDER BY order_no", invoice)
        if not lines:
            raise StepFailure(f"{found.group(1)} has no lines in the database")
        expected = []
        for number, name, quantity, unit, price, rate, line_net, line_gross in lines:
            if "," not in polish_amount(quantity):
                raise StepFailure(f"the quantity {quantity} has no decimal comma")
            expected.append(words(f"{number} {name} {polish_amount(quantity)} {unit} "
                                  f"{polish_amount(price)} {rate}% {polish_amount(line_net)} "
                                  f"{polish_amount(line_gross)}"))
        # The VAT summary: a line a rate, the highest first, then "Razem" with the totals.
        for rate, rate_net, rate_gross in self.company(
                "SELECT vat_rate, sum(amount_net), sum(amount_gross) FROM invoice_pos"
                " WHERE id_invoice = ? GROUP BY vat_rate ORDER BY vat_rate DESC", invoice):
            expected.append(words(f"{rate}% {polish_amount(rate_net)} "
                                  f"{polish_amount(rate_gross - rate_net)} "
                                  f"{polish_amount(rate_gross)}"))
        expected.append(words(f"Razem {polish_amount(net)} {polish_amount(vat)} "
                              f"{polish_amount(gross)}"))
        at = 0
        for line in expected:
            where = next((i for i in range(at, len(rows)) if f" {line} " in f" {rows[i]} "),
                         None)
            if where is None:
                raise StepFailure(f'{FILES[0]} has no row "{line}" under its earlier rows: '
                                  f"{rows[at:]!r}")
            at = where + 1

    def toolbar_in_place(self, preview):
        # The program sends mail, so its toolbar has all five buttons; a report of one page
        # leaves both page buttons disabled.
        wx, wy, _, _ = self.s.extents(preview)
        for name, left in (("Zapisz PDF", 6), ("Drukuj", 46), ("E-Mail", 86),
                           ("Poprzednia strona", 134), ("Następna strona", 174)):
            button = self.button(preview, name)
            if button is None:
                raise StepFailure(f'"{PRINT_PREVIEW}" has no button "{name}"')
            x, y, w, h = self.s.extents(button)
            if (x - wx, y - wy, w, h) != (left, 3, 34, 34):
                raise StepFailure(f'"{name}" lies at {x - wx},{y - wy} size {w} x {h}, not at '
                                  f"{left},3 size 34 x 34")
            if name.endswith("strona") and self.s.has_state(button, "SENSITIVE"):
                raise StepFailure(f'"{name}" is enabled on a report of one page')
        if self.s.find(preview, name="/ 1", role="label") is None:
            raise StepFailure('no "/ 1" beside the page number')
        # The page fits the screen's width: nothing scrolls sideways.
        for bar in self.s.find_all(preview, role="scroll bar"):
            _, _, w, h = self.s.extents(bar)
            if w > h:
                raise StepFailure(f'"{PRINT_PREVIEW}" shows a scroll bar sideways, {w} x {h}')

    def page_number_by_keys(self, preview):
        edit = self.s.find(preview, name="Numer strony")
        if edit is None:
            raise StepFailure("the preview has no page number")
        self.s.click_node(edit)
        self.s.key("ctrl+a")
        self.s.type_text("9")
        self.s.key("Return")
        # A page the report does not have: the current one stays.
        self.s.wait_for(lambda: self.s.text(edit) == "1", OPEN,
                        "the page number back at 1 after a page the report lacks")

    def pdf_text(self, path):
        return subprocess.run(["pdftotext", path, "-"], capture_output=True, text=True,
                              check=False).stdout

    def saved_again(self, target, offered, number):
        """F6 and "Zapisz PDF" on the current invoice: the save window opens in the offered
        folder and the invoice goes to target; every file saved before stays as it was, and
        every new one holds the invoice. Escape closes the print options."""
        kept = {}
        for folder in {self.folder, os.path.dirname(target)}:
            for name in os.listdir(folder):
                with open(os.path.join(folder, name), "rb") as file:
                    kept[os.path.join(folder, name)] = file.read()
        self.print_options_by_f6()
        self.save_pdf(self.options, target, offered)
        told = self.s.wait_for(lambda: self.window_with("Zapisano"), SAVE,
                               "the message naming the saved PDFs")
        said = " ".join(f"{self.s.name(n) or ''} {self.s.text(n) or ''}"
                        for n in self.s.walk(told))
        self.s.click_node(self.button(told, "Ok"))
        self.s.wait_for(lambda: self.window_with("Zapisano") is None, OPEN,
                        'the message to close on "Ok"')
        for path, content in kept.items():
            with open(path, "rb") as file:
                if file.read() != content:
                    raise StepFailure(f"{path}, saved before, was overwritten (told: {said!r})")
        written = [os.path.join(folder, name) for folder in {self.folder, os.path.dirname(target)}
                   for name in os.listdir(folder)
                   if os.path.join(folder, name) not in kept]
        if target not in written:
            raise StepFailure(f"{target} was not written; new files: {written}")
        for path in written:
            if path not in said:
                raise StepFailure(f"the message does not name {path}: {said!r}")
            if number not in self.pdf_text(path):
                raise StepFailure(f"{path} does not hold the invoice {number}")
        self.active(self.options, f'"{PRINT_OPTIONS}"')
        self.s.key("Escape")
        self.s.wait_for(lambda: self.window_titled(PRINT_OPTIONS) is None, OPEN,
                        f'"{PRINT_OPTIONS}" to close on Escape')

    def next_invoice(self):
        """Down from the first invoice makes another one current; its number."""
        cell = self.first_data_cell(self.tab_grid)
        self.s.click_node(cell)
        first = self.s.wait_for(lambda: (self.current_row(self.tab_grid) or {}).get("Numer"),
                                OPEN, "the clicked invoice to become current")
        self.s.key("Down")
        return self.s.wait_for(
            lambda: (self.current_row(self.tab_grid) or {}).get("Numer") not in (None, first) and
            self.current_row(self.tab_grid)["Numer"], OPEN, "the next invoice current after Down")

    def second_invoice_saved(self):
        number = self.next_invoice()
        self.saved_again(os.path.join(self.folder, "druga.pdf"), self.folder, number)

    def third_saved_elsewhere(self):
        other = os.path.join(self.s.temp.name, "inne")
        os.makedirs(other, exist_ok=True)
        number = (self.current_row(self.tab_grid) or {}).get("Numer")
        self.saved_again(os.path.join(other, "trzecia.pdf"), self.folder, number)
        # The next save window opens where this one went; Anuluj saves nothing.
        self.print_options_by_f6()
        dialog, _ = self.save_window(self.options, other)
        self.s.click_node(self.button(dialog, "Anuluj"))
        self.s.wait_for(lambda: dialog not in self.s.windows(), OPEN,
                        'the save window to close on "Anuluj"')
        self.active(self.options, f'"{PRINT_OPTIONS}"')
        self.s.key("Escape")
        self.s.wait_for(lambda: self.window_titled(PRINT_OPTIONS) is None, OPEN,
                        f'"{PRINT_OPTIONS}" to close on Escape')

    def preview_checked(self):
        def inspect(preview):
            self.toolbar_in_place(preview)
            self.page_number_by_keys(preview)

        self.print_preview_shown(self.options, inspect, self.options)


def print_road(s):
    r = PrintRoad(s)
    return [
        *demo_on_invoices(r),
        ("F6 runs Drukuj fakture, which opens the print options", r.print_action_opens_options),
        ("the print options lie inside the screen, their fields and buttons apart",
         r.options_fit),
        ("Escape closes the list of markings alone; Oryginal i kopia is taken by Alt+Down",
         r.choose_original_and_copy),
        ("Faktura z numerem rachunku is taken by Alt+Down from the list of templates",
         r.choose_account_template),
        ("Zapisz PDF saves the original and the copy with the template into the folder",
         r.save_as_pdf),
        ("the PDF holds the invoice's lines, its VAT summary and totals",
         r.pdf_holds_the_lines),
        ("Podglad shows the invoice's page with its toolbar in place, a page the report lacks "
         "typed in the page number keeps the page, Escape closes the preview and the options",
         r.preview_checked),
        ("the next invoice's Zapisz PDF opens where the first went and saves beside its files, "
         "overwriting none", r.second_invoice_saved),
        ("a third save into another folder, after which the save window opens there",
         r.third_saved_elsewhere),
        ("the main window closes and LOGOUT reaches the server", r.close_main_window),
    ]


if __name__ == "__main__":
    sys.exit(main({"print": print_road}))
