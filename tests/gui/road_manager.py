#!/usr/bin/python3
"""A manager's look at the sales, driven through X input and read through the accessibility tree,
the demo server's database and the text of the printed PDF.

  manager  sign in as admin: the list of "Firma" opened by Alt+Down on the company it shows,
           looked through by Down and left by Escape
           keeps the company, a mistyped password refused on the way ("Hasło" holds the keyboard
           again, its text selected for the right one); "Zestawy menu > Kierownik" and "Sprzedaż > Faktury sprzedaży" by
           Alt and the arrows; a click on an invoice's contractor and Ctrl+G group the invoices
           by contractor in a tab of their own: a line per contractor with the count of its
           invoices and their sums as the database holds them; two clicks on "Wartość brutto"
           put the contractor of the largest sales on top; F6 opens "Wydruk listy", whose
           "Zapisz PDF" saves the grouped lines under the tab's title, the top contractor's line
           first with its count and sums, and the total of every invoice after the last line;
           the main window closes and the server hears LOGOUT
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from guilayer import StepFailure, main  # noqa: E402
from road import FULL_COMPANY, MENU_ROLES, OPEN, Road, polish_amount, words  # noqa: E402

TAB = "Faktury sprzedaży"
COLUMNS = ("Kontrahent", "Ilość pozycji", "Wartość netto", "Wartość brutto")


class ManagerRoad(Road):
    """The steps of the manager's look at the sales."""

    def __init__(self, s):
        super().__init__(s)
        self.folder = os.path.join(s.temp.name, "zestawienia")
        os.makedirs(self.folder, exist_ok=True)
        self.group_grid = None
        self.top = None
        self.pdf_text = ""

    def by_contractor(self):
        """Each contractor's invoices as the database holds them: name → (count, net, gross)."""
        return {name: (count, round(net, 2), round(gross, 2))
                for name, count, net, gross in self.company(
                    "SELECT c.name, count(*), sum(i.amount_net), sum(i.amount_gross) "
                    "FROM invoice i JOIN contractor c ON c.id = i.id_contractor GROUP BY c.id")}

    def marked_company(self):
        """The entry marked in the open list of "Firma", None when no list shows one."""
        for window in self.s.windows():
            for node in self.s.walk(window):
                if self.s.role(node) == "list item" and self.s.has_state(node, "SELECTED"):
                    return self.s.name(node)
        return None

    def company_list_escaped(self):
        """The list of "Firma" looked through by Alt+Down and Down and left by Escape takes
        nothing: "Firma" keeps its company, which the sign-in then asks for."""
        company = self.focus_field(self.login, "Firma")
        shown = self.s.text(company)
        self.s.key("alt+Down")
        marked = self.s.wait_for(self.marked_company, OPEN,
                                 'the list of "Firma" with an entry marked after Alt+Down')
        # Alt+Down only opens the list: the mark stands on the company the field shows.
        if marked != shown:
            raise StepFailure(f'Alt+Down marked {marked!r} in the list of "Firma", not '
                              f"{shown!r}, which the field shows")
        for _ in range(5):
            if not self.marked_company().startswith(FULL_COMPANY):
                break
            before = self.marked_company()
            self.s.key("Down")
            self.s.wait_for(lambda: self.marked_company() not in (None, before), OPEN,
                            'Down to move the mark in the list of "Firma"')
        else:
            raise StepFailure('Down never marks another company in the list of "Firma"')
        self.s.key("Escape")
        self.s.wait_for(lambda: len(self.s.windows()) == 1, OPEN,
                        '"Logowanie" alone on the screen after Escape')
        if not (self.s.text(company) or "").startswith(FULL_COMPANY):
            raise StepFailure(f'"Firma" reads {self.s.text(company)!r} after Escape, not '
                              f"{FULL_COMPANY!r}")

    def manager_pack_by_keys(self):
        self.menu_entry_by_alt("Zestawy menu", "Kierownik")
        self.s.wait_for(lambda: self.s.find(self.main, name="Terminarz", role=MENU_ROLES), OPEN,
                        'the menu "Terminarz" of the pack "Kierownik"')

    def invoices_by_keys(self):
        self.menu_entry_by_alt("Sprzedaż", TAB)
        self.tab_opened(TAB)

    def group_tab(self):
        """The selected tab's grid that shows the count column, once there is one."""
        for grid in self.grids(self.main):
            if self.header("Ilość pozycji", grid) is not None and self.first_data_cell(grid):
                return grid
        return None

    def grouped_by_contractor(self):
        """A click on a contractor and Ctrl+G: a tab of the same title whose lines name the
        contractors, each with its invoices' count and sums as the database holds them."""
        rows, _ = self.rows(self.tab_grid, {"Kontrahent"})
        column = self.header("Kontrahent")
        if column is None or not rows:
            raise StepFailure(f'the invoices show no "Kontrahent" column or no rows: {rows[:2]}')
        x, y, w, h = self.s.extents(column)
        cell = self.first_data_cell(self.tab_grid)
        _, row_y, _, row_h = self.s.extents(cell)
        self.s.click(x + w // 2, row_y + row_h // 2)
        self.s.key("ctrl+g")
        self.group_grid = self.s.wait_for(self.group_tab, OPEN,
                                          'a tab grouping the invoices with "Ilość pozycji"')
        tabs = self.s.find_all(self.main, name=TAB, role="page tab")
        if len(tabs) != 2:
            raise StepFailure(f'{len(tabs)} tabs titled "{TAB}"; the group tab is the second')
        held = self.by_contractor()
        rows, _ = self.rows(self.group_grid, set(COLUMNS))
        if len(rows) < 10:
            raise StepFailure(f"the group tab shows {len(rows)} lines: {rows}")
        for row in rows:
            name = row.get("Kontrahent")
            count, net, gross = held.get(name, (None, None, None))
            shown = tuple(words(row.get(caption) or "") for caption in COLUMNS[1:])
            if count is None or shown != (str(count), polish_amount(net), polish_amount(gross)):
                raise StepFailure(f"the group tab shows {name!r} with {shown}; the database holds "
                                  f"{(count, net, gross)}")

    def largest_on_top(self):
        """Two clicks on "Wartość brutto": the contractor of the largest sales on top, current."""
        held = self.by_contractor()
        self.top = max(held, key=lambda name: held[name][2])
        for _ in range(2):
            self.s.click_node(self.header("Wartość brutto", self.group_grid))

        def top_is_largest():
            rows, current = self.rows(self.group_grid, {"Kontrahent"})
            return rows and rows[0].get("Kontrahent") == self.top and current == 0

        self.s.wait_for(top_is_largest, OPEN, f"{self.top!r}, of the largest sales, on top and "
                        "current after two clicks on \"Wartość brutto\"")

    def printed_to_pdf(self):
        """F6 opens "Wydruk listy"; "Zapisz PDF" saves it where the road says."""
        self.pdf_text = self.list_printed_to_pdf(os.path.join(self.folder, "kontrahenci.pdf"))

    def pdf_holds_the_groups(self):
        text = self.pdf_text
        held = self.by_contractor()
        count, net, gross = held[self.top]
        line = f"{self.top} {count} {polish_amount(net)}"
        if not text.startswith(TAB):
            raise StepFailure(f'the PDF does not start with the title "{TAB}": {text[:200]!r}')
        # A caption may wrap in its title cell: its words are there.
        missing = [word for caption in COLUMNS for word in caption.split() if word not in text]
        if missing:
            raise StepFailure(f"the PDF lacks the captions' words {missing}: {text[:400]!r}")
        at = text.find(line)
        if at < 0 or text.find(polish_amount(gross), at) < 0:
            raise StepFailure(f"the PDF lacks the top line {line!r} … {polish_amount(gross)}: "
                              f"{text[:600]!r}")
        others = [name for name in held if name != self.top and 0 <= text.find(name) < at]
        if others:
            raise StepFailure(f"the PDF prints {others[:3]} before the top contractor")
        total = polish_amount(sum(gross for _, _, gross in held.values()))
        if total not in text[at:]:
            raise StepFailure(f"the PDF lacks the total {total} after the lines: "
                              f"{text[-400:]!r}")


def manager(s):
    r = ManagerRoad(s)
    return [
        ("the login window appears", r.login_window_appears),
        ("the company of full access is picked and admin's login typed", r.type_admin_login),
        ("Escape over the list of Firma marked by Down keeps the company",
         r.company_list_escaped),
        ("a mistyped password is refused and Haslo takes the right one at once",
         r.wrong_password_refused),
        ("Zaloguj signs in as admin and shows the main window", r.sign_in),
        ("Zestawy menu > Kierownik by Alt and the arrows", r.manager_pack_by_keys),
        ("Sprzedaz > Faktury sprzedazy by Alt and the arrows", r.invoices_by_keys),
        ("a contractor clicked and Ctrl+G group the invoices by contractor",
         r.grouped_by_contractor),
        ("two clicks on Wartosc brutto put the largest sales on top", r.largest_on_top),
        ("F6 and Zapisz PDF print the grouped lines", r.printed_to_pdf),
        ("the PDF holds the title, the top line and the total", r.pdf_holds_the_groups),
        ("the main window closes and LOGOUT reaches the server", r.close_main_window),
    ]


if __name__ == "__main__":
    sys.exit(main({"manager": manager}))
