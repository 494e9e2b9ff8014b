#!/usr/bin/python3
"""The built-in actions of a browse, driven through X input and read through the accessibility
tree.

  predefined   sign in as admin to the company of full access; "Sprzedaż > Faktury sprzedaży"
               as a tab; a right click on an invoice opens the row menu, whose "Serwis" offers
               "Historia opcji"; it opens "Faktury sprzedaży-HIST OPCJI" as a tab showing the
               invoices' changes
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from guilayer import StepFailure, main  # noqa: E402
from road import OPEN, Road  # noqa: E402

HISTORY = "Faktury sprzedaży-HIST OPCJI"


class PredefinedRoad(Road):
    """The steps of the built-in actions."""

    def row_menu_opens_option_history(self):
        self.row_menu_entry("Serwis", "Historia opcji")

        def selected_tab():
            node = self.s.find(self.main, name=HISTORY, role="page tab")
            return node if node is not None and self.s.has_state(node, "SELECTED") else None

        self.s.wait_for(selected_tab, OPEN, f'the tab "{HISTORY}" on the main window, selected')

    def history_shows_its_rows(self):
        def grid_with_changes():
            for grid in self.grids(self.main):
                rows, _ = self.rows(grid, ("Operacja", "Zmiany"))
                if any(row.get("Operacja") == "Dodanie" for row in rows):
                    return grid, rows
            return None

        _, rows = self.s.wait_for(grid_with_changes, OPEN,
                                  f'the grid of "{HISTORY}" showing the invoices\' changes')
        if len(rows) != 5:
            raise StepFailure(f"the history shows {len(rows)} changes, the invoices have 5 "
                              f"(another option's changes shown?): {rows}")


def predefined(s):
    r = PredefinedRoad(s)
    return [
        ("the login window appears", r.login_window_appears),
        ("the company of full access with admin's login", r.type_admin_login),
        ("Zaloguj signs in as admin and shows the main window", r.sign_in),
        ("Sprzedaz > Faktury sprzedazy opens as a tab", r.open_invoices),
        ("the row menu's Serwis > Historia opcji opens the history as a tab",
         r.row_menu_opens_option_history),
        ("the history shows the invoices' changes", r.history_shows_its_rows),
        ("the main window closes and LOGOUT reaches the server", r.close_main_window),
    ]


if __name__ == "__main__":
    sys.exit(main({"predefined": predefined}))
