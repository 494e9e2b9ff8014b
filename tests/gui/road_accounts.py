#!/usr/bin/python3
"""The accountant's month end over the sales invoices, by the keys, driven through X input and
read through the accessibility tree, the demo server's request log, its database and the text of
a printed PDF.

  accounts  sign in as demo; "Sprzedaż > Zestawienie faktur" asks its period in "Ustawienia
            raportu": last month's first day typed over "od"; an end before it typed over
            "do" moves "od" to that end once "do" is left, not to a date its digits passed
            through on the way; last month's last day and first day typed again, "Filtruj"
            selects last month and the grid counts its invoices as the database holds them
            (those with a remark too, "Uwagi" being left empty);
            the drop-down of "Wartość brutto" refuses "1.234,50", "abc" and "-" typed into "Od"
            (it stays open with the amount selected, the grid unfiltered), and takes "1234,50",
            which leaves last month's invoices of that gross or more; a contractor clicked and
            Ctrl+G sum them by contractor as the database does; F6 prints the sums to a PDF
            closing with their gross total; the main window closes and the server hears
            LOGOUT
"""

import datetime
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from guilayer import StepFailure, main  # noqa: E402
from road import OPEN, Road, polish_amount, words  # noqa: E402

FORM = "Ustawienia raportu"
TAB = "Faktury sprzedaży – zestawienie"
GROSS = "Wartość brutto"
DROP_DOWN = "Filtr kolumny"
WRONG_AMOUNTS = ("1.234,50", "abc", "-")
AMOUNT = ("1234,50", 1234.5)


def months():
    """Last month's first and last day, and the 15th of the month before it."""
    first_of_this = datetime.date.today().replace(day=1)
    last = first_of_this - datetime.timedelta(days=1)
    first = last.replace(day=1)
    before = (first - datetime.timedelta(days=1)).replace(day=15)
    return first, last, before


class AccountsRoad(Road):
    """The steps of the accountant's month end."""

    def __init__(self, s):
        super().__init__(s)
        self.folder = os.path.join(s.temp.name, "ksiegowosc")
        os.makedirs(self.folder, exist_ok=True)
        self.first, self.last, self.wrong_end = months()
        self.form = None

    def date_field(self, caption):
        return self.s.find(self.form, name=caption, role=("text", "entry"))

    def dates(self):
        return tuple(self.s.text(self.date_field(caption)) for caption in ("od", "do"))

    def type_date(self, caption, day):
        """The date typed over the field's text and the field left by Tab."""
        edit = self.date_field(caption)
        if edit is None:
            raise StepFailure(f'"{FORM}" has no date field "{caption}"')
        self.click(edit, f'"{caption}"')
        self.s.wait_for(lambda: self.s.has_state(edit, "FOCUSED"), OPEN,
                        f'"{caption}" to take the keys')
        self.s.key("ctrl+a")
        self.s.type_text(day.isoformat())
        self.s.wait_for(lambda: self.s.text(edit) == day.isoformat(), OPEN,
                        f'"{caption}" to read {day.isoformat()} (it reads {self.s.text(edit)!r})')
        self.s.key("Tab")
        self.s.wait_for(lambda: not self.s.has_state(edit, "FOCUSED"), OPEN,
                        f'Tab to leave "{caption}"')

    def last_month(self, where=""):
        """Last month's invoices as the database holds them: their count and gross."""
        count, gross = self.company(
            "SELECT count(*), coalesce(sum(amount_gross), 0) FROM invoice "
            f"WHERE doc_date BETWEEN ? AND ? {where}",
            self.first.isoformat(), self.last.isoformat())[0]
        return count, round(gross, 2)

    # -- the period --------------------------------------------------------------------------

    def summary_form_opened(self):
        self.open_menu_entry("Sprzedaż", "Zestawienie faktur")
        self.form = self.s.wait_for(self.report_form, OPEN, f'"{FORM}" with "Filtruj"')

    def end_before_start_moves_start(self):
        self.type_date("od", self.first)
        self.type_date("do", self.wrong_end)
        wanted = (self.wrong_end.isoformat(),) * 2
        self.s.wait_for(lambda: self.dates() == wanted, OPEN,
                        f'"od" moved to the end {self.wrong_end} left in "do" (they read '
                        f"{self.dates()})")

    def last_month_selected(self):
        self.type_date("do", self.last)
        self.type_date("od", self.first)
        wanted = (self.first.isoformat(), self.last.isoformat())
        self.s.wait_for(lambda: self.dates() == wanted, OPEN,
                        f"the period {wanted} (it reads {self.dates()})")
        fragment = f'"start_value":"{self.first.isoformat()}"'
        before = len(self.s.server_log_lines(fragment))
        self.s.click_node(self.button(self.form, "Filtruj"))
        self.s.wait_for(lambda: self.report_form() is None, OPEN, f'"{FORM}" to close')
        self.s.wait_for_log(fragment, OPEN, f"a select from {self.first}", after=before)
        ends = f'"end_value":"{(self.last + datetime.timedelta(days=1)).isoformat()}"'
        sent = self.s.server_log_lines(fragment)[-1]
        if ends not in sent:
            raise StepFailure(f"the select does not end after {self.last}: {sent[-500:]}")
        self.tab_opened(TAB)
        count, _ = self.last_month()
        self.s.wait_for(lambda: self.shown_count() == count, OPEN,
                        f"the grid to count last month's {count} invoices (it counts "
                        f"{self.shown_count()})")

    # -- the amount filter -------------------------------------------------------------------

    def drop_down(self):
        return self.s.find_window(title=DROP_DOWN)

    def amount_typed(self, text):
        """The drop-down of "Wartość brutto" opened, the text typed into "Od", "Zatwierdź"."""
        if self.drop_down() is None:
            x, y, w, h = self.s.extents(self.header(GROSS))
            self.s.click(x + w - 8, y + h - 12)
        window = self.s.wait_for(self.drop_down, OPEN, f'"{DROP_DOWN}" of "{GROSS}"')
        start = self.s.find(window, name="Od", role="text")
        self.click(start, '"Od"')
        self.s.wait_for(lambda: self.s.has_state(start, "FOCUSED"), OPEN, '"Od" to take the keys')
        self.s.key("ctrl+a")
        self.s.type_text(text)
        self.s.wait_for(lambda: self.s.text(start) == text, OPEN, f'"Od" to read {text!r}')
        self.s.click_node(self.button(window, "Zatwierdź"))
        return window, start

    def wrong_amounts_refused(self):
        count, _ = self.last_month()
        for text in WRONG_AMOUNTS:
            window, start = self.amount_typed(text)
            # Refused, the text stays selected for the right one.
            self.s.wait_for(lambda: self.s.has_state(start, "FOCUSED") and
                            self.s.find(window, name="Zatwierdź") is not None and
                            self.s.Atspi.Text.get_n_selections(start) == 1, OPEN,
                            f'{text!r} refused: "{DROP_DOWN}" open, "Od" selected')
            told = f"„{text}” nie jest kwotą"

            def tip():
                return next((n for w in self.s.windows() for n in self.s.walk(w)
                             if told in (self.s.name(n) or "")), None)

            self.s.wait_for(tip, OPEN, f"the tip {told!r} at \"Od\"")
            if self.drop_down() is None or self.shown_count() != count:
                raise StepFailure(f"{text!r} was taken: the grid counts {self.shown_count()} "
                                  f"of {count}")

    def amount_taken(self):
        typed, value = AMOUNT
        self.amount_typed(typed)
        self.s.wait_for(lambda: self.drop_down() is None, OPEN,
                        f'"{DROP_DOWN}" to close on "Zatwierdź" with {typed!r}')
        count, _ = self.last_month(f"AND amount_gross >= {value}")
        self.s.wait_for(lambda: self.shown_count() == count, OPEN,
                        f"the grid to count the {count} invoices of {typed} or more (it counts "
                        f"{self.shown_count()})")

    def group_tab(self):
        for grid in self.grids(self.main):
            if self.header("Ilość pozycji", grid) is not None and self.first_data_cell(grid):
                return grid
        return None

    def grouped_by_contractor(self):
        """A contractor's cell clicked and Ctrl+G: a line per contractor of the rows shown, each
        with the count and gross of its invoices as the database holds them."""
        x, y, w, h = self.s.extents(self.header("Kontrahent"))
        _, row_y, _, row_h = self.s.extents(self.first_data_cell(self.tab_grid))
        self.s.click(x + w // 2, row_y + row_h // 2)
        self.s.key("ctrl+g")
        self.group_grid = self.s.wait_for(self.group_tab, OPEN,
                                          'a tab grouping the invoices with "Ilość pozycji"')
        held = {name: (count, round(gross, 2)) for name, count, gross in self.company(
            "SELECT c.name, count(*), sum(i.amount_gross) FROM invoice i JOIN contractor c "
            "ON c.id = i.id_contractor WHERE i.doc_date BETWEEN ? AND ? AND i.amount_gross >= ? "
            "GROUP BY c.id", self.first.isoformat(), self.last.isoformat(), AMOUNT[1])}
        rows, _ = self.rows(self.group_grid, {"Kontrahent", "Ilość pozycji", GROSS})
        if not rows:
            raise StepFailure("the group tab shows no lines")
        for row in rows:
            name = row.get("Kontrahent")
            count, gross = held.get(name, (None, None))
            shown = (words(row.get("Ilość pozycji") or ""), words(row.get(GROSS) or ""))
            if count is None or shown != (str(count), polish_amount(gross)):
                raise StepFailure(f"the group tab shows {name!r} with {shown}; the database "
                                  f"holds {(count, gross)}")

    def pdf_total(self):
        """F6 prints the grouped lines: the PDF closes with the gross of every invoice shown."""
        text = self.list_printed_to_pdf(os.path.join(self.folder, "zestawienie.pdf"))
        _, gross = self.last_month(f"AND amount_gross >= {AMOUNT[1]}")
        if polish_amount(gross) not in text:
            raise StepFailure(f"the PDF lacks the gross total {polish_amount(gross)}: "
                              f"{text[-500:]!r}")


def accounts(s):
    r = AccountsRoad(s)
    return [
        ("the login window appears", r.login_window_appears),
        ("the demo company fills in its user", r.demo_company_fills_in_the_user,
         r.type_demo_login),
        ("Zaloguj signs in as demo and shows the main window", r.sign_in),
        ("Zestawienie faktur asks its period", r.summary_form_opened),
        ("an end typed before the start moves the start to it once left",
         r.end_before_start_moves_start, lambda: None),
        ("last month typed and Filtruj select its invoices", r.last_month_selected),
        ("wrong amounts in the gross drop-down are refused", r.wrong_amounts_refused,
         lambda: None),
        ("an amount with its decimal comma filters the gross", r.amount_taken),
        ("a contractor clicked and Ctrl+G sum them by contractor", r.grouped_by_contractor),
        ("F6 prints the sums to a PDF closing with their total", r.pdf_total),
        ("the main window closes and LOGOUT reaches the server", r.close_main_window),
    ]


if __name__ == "__main__":
    sys.exit(main({"accounts": accounts}, framing="extended"))
