#!/usr/bin/python3
"""The start desktop and the SQL explorer, driven through X input and read through the
accessibility tree.

  desktop  sign in as admin; the pack "Pracownik" shows its desktop as the first tab, the tiles
           in their cells of the 4 x 3 grid; a click on "Kontrahenci" opens the contractors'
           tab; Alt+` shows the desktop again and a click on "Towary" opens the goods' tab;
           "Zestawy menu > Kierownik" and "Narzędzia > Przeglądarka baz danych" open the
           explorer: the archive source opens to its tables (the system ones left out), a
           SELECT typed and "Wykonaj SQL" fill the result grid, and "Komunikaty" logs it
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from guilayer import StepFailure, main  # noqa: E402
from road import MENU_ROLES, OPEN, Road  # noqa: E402

TILES = [("Kontrahenci", 0, 0), ("Towary", 0, 1), ("Faktury sprzedaży", 0, 2), ("Zadania", 0, 3),
         ("Faktury niezapłacone", 1, 0), ("Pracownicy", 1, 1), ("Oznacz jako zapłacone", 1, 2)]
EXPLORER = "Przeglądarka baz danych"


class DesktopRoad(Road):
    """The steps of the start desktop and the explorer."""

    def tile(self, caption):
        return self.s.find(self.main, name=caption, role="push button")

    def tab(self, name):
        return self.s.find(self.main, name=name, role="page tab")

    def desktop_first(self):
        tiles = self.s.wait_for(lambda: [self.tile(t) for t, _, _ in TILES]
                                if all(self.tile(t) for t, _, _ in TILES) else None,
                                OPEN, "the seven tiles of the demo pack's desktop")
        area = self.s.find(self.main, name="Pulpit")
        if area is None:
            raise StepFailure('the desktop panel "Pulpit"')
        first = self.s.extents(tiles[0])
        # Cells of equal size inside margins of 20 and insets of 5 and 10: each tile sits where
        # the first one's cell size puts it.
        width, height = first[2] + 10, first[3] + 20
        for node, (caption, row, column) in zip(tiles, TILES):
            x, y, w, h = self.s.extents(node)
            expected = (first[0] + width * column, first[1] + height * row, first[2], first[3])
            if (x, y, w, h) != expected:
                raise StepFailure(f'the tile "{caption}" at {(x, y, w, h)}, not {expected}')
            self.inside_screen(node, f'the tile "{caption}"')

    def click_opens(self):
        self.s.click_node(self.tile("Kontrahenci"))
        self.s.wait_for(lambda: self.tab("Kontrahenci"), OPEN, 'the tab "Kontrahenci"')

    def keys_open(self):
        self.s.key("alt+grave")
        towary = self.s.wait_for(lambda: self.tile("Towary") if self.s.extents(
            self.tile("Towary"))[2] > 0 else None, OPEN, "the desktop shown again by Alt+`")
        self.s.click_node(towary)
        self.s.wait_for(lambda: self.tab("Towary"), OPEN, 'the tab "Towary" opened by a click')

    def manager_pack_chosen(self):
        top = self.s.wait_for(lambda: self.s.find(self.main, name="Zestawy menu",
                                                  role=MENU_ROLES), OPEN,
                              'the menu "Zestawy menu"')
        self.s.click_node(top)
        item = self.s.wait_for(
            lambda: next((n for w in self.s.windows()
                          for n in self.s.find_all(w, name="Kierownik", role=MENU_ROLES)),
                         None), OPEN, 'the pack "Kierownik" in "Zestawy menu"')
        self.s.click_node(item)
        self.s.wait_for(lambda: self.s.find(self.main, name="Narzędzia", role=MENU_ROLES), OPEN,
                        'the menu "Narzędzia" of the pack "Kierownik"')

    def open_explorer(self):
        self.open_menu_entry("Narzędzia", EXPLORER)
        self.s.wait_for(lambda: self.tab(EXPLORER), OPEN, f'the tab "{EXPLORER}"')
        self.explorer_tree = self.s.wait_for(
            lambda: self.s.find(self.main, name="Źródła danych"), OPEN, "the sources' tree")
        self.inside_screen(self.explorer_tree, "the sources' tree")

    def open_menu_entry(self, menu, entry):
        top = self.s.wait_for(lambda: self.s.find(self.main, name=menu, role=MENU_ROLES), OPEN,
                              f'the menu "{menu}"')
        self.s.click_node(top)
        item = self.s.wait_for(
            lambda: next((n for w in self.s.windows()
                          for n in self.s.find_all(w, name=entry, role="menu item")), None),
            OPEN, f'the entry "{entry}"')
        self.s.click_node(item)

    def source_opens(self):
        source = self.s.wait_for(lambda: self.s.find(self.explorer_tree, name="Archiwum zamówień"),
                                 OPEN, 'the source "Archiwum zamówień"')
        self.s.click_node(source)
        self.s.key("Right")
        group = self.s.wait_for(lambda: self.s.find(self.explorer_tree, name="tabele"), OPEN,
                                'the node "tabele"')
        self.s.click_node(group)
        self.s.key("Right")
        self.s.wait_for(lambda: self.s.find(self.explorer_tree, name="orders"), OPEN,
                        'the table "orders"')
        if self.s.find(self.explorer_tree, name="orders_rel") is not None:
            raise StepFailure('"orders_rel" shown while SYS is up')

    def run_sql(self):
        editor = self.s.find(self.main, name="Zapytanie SQL")
        if editor is None:
            raise StepFailure("the SQL editor")
        self.s.click_node(editor)
        self.s.type_text("SELECT id, customer FROM orders")
        # The completion list offers the table names; Escape closes it as a user would.
        self.s.key("Escape")
        before = len(self.s.server_log_lines('"run_sql_query"'))
        self.s.click_node(self.s.find(self.main, name="Wykonaj SQL", role="push button"))
        self.s.wait_for_log('"run_sql_query"', OPEN, "the query at the demo server", after=before)

        def customers():
            for grid in self.grids(self.main):
                rows, _ = self.rows(grid, {"customer"})
                names = [row.get("customer", "") for row in rows]
                if "Kawiarnia Lumen Anna Wróbel" in names:
                    return names
            return None

        names = self.s.wait_for(customers, OPEN, "the result grid showing the archive's orders")
        if len(names) != 4:
            raise StepFailure(f"the result grid shows {names}, not the four orders")
        self.s.click_node(self.s.find(self.main, name="Komunikaty", role="page tab")
                          or self.s.find(self.main, name="Komunikaty"))
        log = self.s.find(self.main, name="Komunikaty", role="text")
        text = self.s.text(log) if log is not None else ""
        if "Zapytanie zwróciło 4 wierszy" not in (text or ""):
            raise StepFailure(f'"Komunikaty" without the query\'s row count: {text!r}')


def desktop(s):
    r = DesktopRoad(s)
    return [
        ("the login window appears", r.login_window_appears),
        ("the company of full access is picked and admin's login typed", r.type_admin_login),
        ("Zaloguj signs in as admin and shows the main window", r.sign_in),
        ("the desktop comes first with its tiles in their cells", r.desktop_first),
        ("a click on a tile opens its window", r.click_opens),
        ("Alt+` shows the desktop again and a tile opens the goods", r.keys_open),
        ("Zestawy menu > Kierownik shows Narzędzia", r.manager_pack_chosen),
        ("Narzędzia > Przeglądarka baz danych opens the explorer", r.open_explorer),
        ("the archive source opens to its tables", r.source_opens),
        ("Wykonaj SQL fills the grid and logs the query", r.run_sql),
        ("the main window closes and LOGOUT reaches the server", r.close_main_window),
    ]


if __name__ == "__main__":
    sys.exit(main({"desktop": desktop}))
