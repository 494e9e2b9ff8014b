#!/usr/bin/python3
"""Sorting a grid by its header, driven through X input and read through the accessibility tree.

  sorting  sign in as demo; "Sprzedaż > Faktury sprzedaży" as a tab; a click on the header
           "Wartość brutto" sorts the invoices by their gross value: the invoice of the largest
           value the server answered (the smallest after a second click) is the grid's top shown
           row and its current row, and Home keeps it so
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from guilayer import StepFailure, main  # noqa: E402
from road import OPEN, Road  # noqa: E402

COLUMN = "Wartość brutto"
# The requests that read the invoices' table.


def amount(text):
    """A shown amount ("72 864,96") as a number; None for no text."""
    digits = "".join(c for c in (text or "") if not c.isspace()).replace(",", ".")
    try:
        return float(digits)
    except ValueError:
        return None


class SortingRoad(Road):
    """The steps of sorting by a header."""

    def answered_amounts(self):
        """The gross values of the invoices the server holds (far more than a screen shows)."""
        return [round(value, 2) for value, in self.company(
            "SELECT amount_gross FROM invoice WHERE amount_gross IS NOT NULL")]

    def top_is(self, wanted, how):
        """The grid's first shown row holds the wanted value and is its current row."""
        def shown():
            rows, current = self.rows(self.tab_grid, {COLUMN, "Numer"})
            top = amount(rows[0].get(COLUMN)) if rows else None
            if top is None or round(top, 2) != wanted or current != 0:
                return None
            return rows

        try:
            self.s.wait_for(shown, OPEN, f"the invoice of {wanted} on top ({how}), current")
        except StepFailure:
            rows, current = self.rows(self.tab_grid, {COLUMN, "Numer"})
            raise StepFailure(f"after {how} the grid shows first {rows[:3]} with row {current} "
                              f"current; the invoice of {wanted} should be on top and current")

    def open_invoices_sorted(self):
        self.open_invoices()
        self.s.wait_for(lambda: self.rows(self.tab_grid, {COLUMN})[0] or None, OPEN,
                        "the invoices' gross values in the grid")
        self.amounts = self.answered_amounts()
        if len(self.amounts) < 3:
            raise StepFailure(f"the demo server answered {len(self.amounts)} invoices with a "
                              "gross value; the sort needs several")
        # A row further down is current before the sort.
        self.s.click_node(self.first_data_cell(self.tab_grid))
        self.s.key("Down")
        self.s.key("Down")

    def sorts_ascending_first(self):
        header = self.s.wait_for(lambda: self.header(COLUMN), OPEN, f'the header "{COLUMN}"')
        self.s.click_node(header)
        # The first click sorts ascending.
        self.top_is(min(self.amounts), f'a click on "{COLUMN}"')

    def sorts_the_other_way(self):
        self.s.key("Down")
        self.s.click_node(self.header(COLUMN))
        self.top_is(max(self.amounts), f'a second click on "{COLUMN}"')
        self.s.key("End")
        self.s.key("Home")
        self.top_is(max(self.amounts), "End and Home")


def sorting(s):
    r = SortingRoad(s)
    return [
        ("the login window appears", r.login_window_appears),
        ("the demo company fills in its user", r.demo_company_fills_in_the_user,
         r.type_demo_login),
        ("Zaloguj signs in as demo and shows the main window", r.sign_in),
        ("Sprzedaz > Faktury sprzedazy opens, a row below the first current",
         r.open_invoices_sorted),
        ("a click on Wartosc brutto puts the smallest invoice on top, current",
         r.sorts_ascending_first),
        ("a second click puts the largest on top, current; Home keeps it there",
         r.sorts_the_other_way),
        ("the main window closes and LOGOUT reaches the server", r.close_main_window),
    ]


if __name__ == "__main__":
    sys.exit(main({"sorting": sorting}))
