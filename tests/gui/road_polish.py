#!/usr/bin/python3
"""A new user's keys and eyes over windows of the day, through the real program.

  polish  admin's login typed and Enter in "Hasło" signs in; "Kartoteki > Kontrahenci": text
          typed into the search box, Ctrl+A selects all of it and what is typed next replaces
          it; the pack "Kierownik", marked in "Zestawy menu" as the pack in use (the desktop's
          tab goes with the employees' pack, whose desktop it was);
          "Narzędzia > Przeglądarka baz danych": its buttons show
          pictures, not letters, SQL typed and F5 run the query, whose amounts read the Polish
          way ("3 180,50"); "Terminarz > Edycja kadrowa dnia" outside the worker-type company
          opens read-only ("Edycja kadrowa w dniu  - tylko do odczytu"), a digit typed into a
          cell changes nothing and Escape closes it without a question
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from guilayer import StepFailure, main  # noqa: E402
from road import MENU_ROLES, OPEN, SIGN_IN  # noqa: E402
from road_desktop import EXPLORER, DesktopRoad  # noqa: E402

SEARCHED = "lip"
REPLACED = "zi"
SQL = "SELECT id, customer, amount FROM orders WHERE amount > 3000"
# 3180.5 in the archive, as the Polish locale writes an amount (a no-break space apart).
AMOUNT = "3\u00a0180,50"
DAY_TITLE = "Edycja kadrowa w dniu  - tylko do odczytu"


class PolishRoad(DesktopRoad):
    """The steps of the keys a Polish office worker expects."""

    def enter_in_password_signs_in(self):
        """The password was typed last: Enter in its field signs in, as in every login."""
        password = self.field(self.login, "Hasło")
        if password is None:
            raise StepFailure('no editor named "Hasło" in "Logowanie"')
        self.s.wait_for(lambda: self.s.has_state(password, "FOCUSED"), OPEN,
                        '"Hasło" to keep the focus after the typing')
        before = len(self.s.server_log_lines('"LOGIN"'))
        self.s.key("Return")
        self.s.wait_for_log('"LOGIN"', SIGN_IN,
                            "the LOGIN request at the demo server after Enter in \"Hasło\"",
                            after=before)

        def main_window():
            for window in self.s.windows():
                if self.s.find(window, role="menu bar") and self.s.find(
                        window, name="Kartoteki", role=("menu", "menu item")):
                    return window
            return None

        self.main = self.s.wait_for(main_window, SIGN_IN,
                                    'the main window with its menu "Kartoteki"')

    def sign_in_by_button(self):
        """The way round an Enter that did not sign in: "Zaloguj" clicked."""
        if self.main is None:
            self.sign_in()

    def open_contractors(self):
        self.open_from_menu("Kartoteki", "Kontrahenci", "Kontrahenci")

    def search_box(self):
        box = self.s.find(self.main, name="Szukaj", role=("text", "entry"))
        if box is None:
            raise StepFailure('no search box "Szukaj" on the browse\'s action panel')
        return box

    def ctrl_a_selects_the_search_text(self):
        box = self.search_box()
        self.click(box, "the search box")
        self.s.wait_for(lambda: self.s.has_state(box, "FOCUSED"), OPEN,
                        "the search box to take the focus on a click")
        self.s.type_text(SEARCHED)
        self.s.wait_for(lambda: self.s.text(box) == SEARCHED, OPEN,
                        f"the search box to read {SEARCHED!r}")
        self.s.key("ctrl+a")
        self.s.type_text(REPLACED)
        try:
            self.s.wait_for(lambda: self.s.text(box) == REPLACED, OPEN,
                            f"Ctrl+A to select the box's text, so that {REPLACED!r} replaces it")
        except StepFailure as failure:
            raise StepFailure(f"{failure} (it reads {self.s.text(box)!r})") from None
        self.s.key("ctrl+a")
        self.s.key("BackSpace")
        self.s.wait_for(lambda: not self.s.text(box), OPEN, "the search box emptied")

    def explorer_caption_whole(self):
        """The title "Przeglądarka baz danych - " goes on with the session's number."""
        title = self.s.find(self.main, name="Przeglądarka baz danych - ", role="label")
        session = self.s.find(self.main, role="label",
                              predicate=lambda n: (self.s.name(n) or "").startswith("sesja nr "))
        if title is None or session is None:
            raise StepFailure("the explorer's title and its session number are not both shown")
        tx, ty, tw, th = self.s.extents(title)
        sx, sy, sw, sh = self.s.extents(session)
        if sw <= 0 or sx < tx + tw or sy > ty + th or sy + sh < ty:
            raise StepFailure(f"the session number at {sx},{sy} size {sw} x {sh} does not follow "
                              f"the title at {tx},{ty} size {tw} x {th}")

    def explorer_buttons_show_pictures(self):
        for name in ("Wykonaj SQL", "Odśwież żródła danych", "Zapisz zapytanie"):
            button = self.button(self.main, name)
            if button is None:
                raise StepFailure(f'the explorer has no button "{name}"')
            self.inside_screen(button, f'the button "{name}"')
            x, y, w, h = self.s.extents(button)
            # A picture is drawn in white on the dark bar.
            white = sum(1 for px in range(x + 2, x + w - 2) for py in range(y + 2, y + h - 2)
                        if min(self.pixel(px, py)) >= 0xD0)
            if white < 12:
                raise StepFailure(f'the button "{name}" shows no picture ({white} white points)')

    def f5_runs_the_query(self):
        editor = self.s.find(self.main, name="Zapytanie SQL")
        if editor is None:
            raise StepFailure("the SQL editor")
        self.click(editor, "the SQL editor")
        self.s.type_text(SQL)
        # The completion list offers the table names; Escape closes it as a user would.
        self.s.key("Escape")
        before = len(self.s.server_log_lines('"run_sql_query"'))
        self.s.key("F5")
        self.s.wait_for_log('"run_sql_query"', OPEN, "the query at the demo server after F5",
                            after=before)

        def amounts():
            for grid in self.grids(self.main):
                rows, _ = self.rows(grid, {"amount"})
                shown = [row.get("amount", "") for row in rows]
                if len([a for a in shown if a]) == 3:
                    return shown
            return None

        shown = self.s.wait_for(amounts, OPEN, "the result grid showing three orders' amounts")
        if AMOUNT not in shown:
            raise StepFailure(f"the amounts read {shown}, not the Polish {AMOUNT!r} among them")

    def pack_in_use_marked(self):
        """"Zestawy menu" marks the pack chosen, and that one alone."""
        top = self.s.wait_for(lambda: self.s.find(self.main, name="Zestawy menu",
                                                  role=MENU_ROLES), OPEN,
                              'the menu "Zestawy menu"')
        self.s.click_node(top)

        def entries():
            found = {}
            for window in self.s.windows():
                for pack in ("Standardowy", "Pracownik", "Kierownik"):
                    node = self.s.find(window, name=pack, role="menu item")
                    if node is not None:
                        found[pack] = self.s.has_state(node, "CHECKED")
            return found if len(found) == 3 else None

        marks = self.s.wait_for(entries, OPEN, 'the three packs in "Zestawy menu"')
        self.s.key("Escape")
        self.s.wait_for(lambda: entries() is None, OPEN, '"Zestawy menu" closed by Escape')
        if marks != {"Standardowy": False, "Pracownik": False, "Kierownik": True}:
            raise StepFailure(f'"Zestawy menu" marks {marks}, not "Kierownik" alone')
        # The managers' pack has no desktop: its tab went with the employees' pack.
        if self.s.find(self.main, name="Pulpit", role="page tab") is not None:
            raise StepFailure('the desktop\'s tab "Pulpit" stayed with a pack without a desktop')

    def read_only_day_takes_no_typing(self):
        self.open_menu_entry("Terminarz", "Edycja kadrowa dnia")
        day = self.s.wait_for(lambda: self.s.find_window(title=DAY_TITLE), OPEN,
                              f'the read-only window "{DAY_TITLE}"')
        if self.button(day, "Zapisz") is not None:
            raise StepFailure('the read-only day offers "Zapisz"')
        tables = [t for t in self.s.find_all(day, role="table") if self.s.children(t)]
        cells = [c for t in tables for c in self.s.children(t)
                 if self.s.role(c) == "table cell" and self.s.extents(c)[2] > 0]
        before = sorted(self.s.name(c) or "" for c in cells)
        if not cells:
            raise StepFailure("the day shows no cells")
        # The first cell right of a worker's name.
        names = [c for c in cells if (self.s.name(c) or "").strip()]
        target = None
        if names:
            nx, ny, nw, nh = self.s.extents(names[0])
            target = next((c for c in cells if self.s.extents(c)[0] >= nx + nw
                           and abs(self.s.extents(c)[1] - ny) < nh), None)
        if target is None:
            raise StepFailure("no cell beside a worker's name to type into")
        self.click(target, "a cell of the day")
        self.s.type_text("3")
        self.s.key("Return")
        after = sorted(self.s.name(c) or "" for t in tables for c in self.s.children(t)
                       if self.s.role(c) == "table cell" and self.s.extents(c)[2] > 0)
        if "03:00" in after and "03:00" not in before:
            raise StepFailure("the read-only day took the typed hours")
        self.s.key("Escape")
        self.s.wait_for(lambda: self.s.find_window(title=DAY_TITLE) is None, OPEN,
                        "the read-only day to close on Escape without a question")
        if len(self.s.windows()) != 1:
            raise StepFailure("a window stayed after the read-only day closed")


def polish(s):
    r = PolishRoad(s)
    return [
        ("the login window appears", r.login_window_appears),
        ("the company of full access is picked and admin's login typed", r.type_admin_login),
        ("Enter in Hasło signs in and shows the main window", r.enter_in_password_signs_in),
        ("Zaloguj signs in where Enter did not", r.sign_in_by_button),
        ("Kartoteki > Kontrahenci opens as a tab", r.open_contractors),
        ("Ctrl+A in the search box selects its text", r.ctrl_a_selects_the_search_text),
        ("Zestawy menu > Kierownik shows Narzędzia", r.manager_pack_chosen),
        ("Zestawy menu marks Kierownik, the pack in use", r.pack_in_use_marked),
        ("Narzędzia > Przeglądarka baz danych opens the explorer", r.open_explorer),
        ("the explorer's title goes on with its session", r.explorer_caption_whole),
        ("the explorer's buttons show pictures", r.explorer_buttons_show_pictures),
        ("F5 runs the query and its amounts read the Polish way", r.f5_runs_the_query),
        ("the read-only day takes no typing and closes without asking",
         r.read_only_day_takes_no_typing),
        ("the main window closes and LOGOUT reaches the server", r.close_main_window),
    ]


if __name__ == "__main__":
    sys.exit(main({"polish": polish}, framing="extended"))
