#!/usr/bin/python3
"""The goods groups as a tree, driven through X input and read through the accessibility tree.

  trees  sign in as demo; "Kartoteki > Grupy towarowe" opens as a tab whose tree shows the
         company's top groups closed (a real company's groups are too many to open fully);
         Right opens "Towary handlowe" with its groups, Left closes it and Right opens it
         again; "herb" typed keeps the tea groups with their path without a select reaching
         the server, and Escape brings the groups back as they were open; a group gone to by
         Down among the matches stays current after Escape, and one the groups as they were
         open hide gives way to the line the search began on; Delete on "Herbaty",
         its question answered "Tak", is refused with "Nie można usunąć aktualnego wiersza
         gdyż posiada on wiersze podrzędne" and no delete reaches the server
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from guilayer import StepFailure, main  # noqa: E402
from road import OPEN, Road, polish_key  # noqa: E402

TAB = "Grupy towarowe"
TRADE = "Towary handlowe"
TEA_GROUPS = ["Towary handlowe", "Herbaty", "Herbaty czarne", "Herbaty owocowe",
              "Herbaty zielone"]
REFUSAL = "Nie można usunąć aktualnego wiersza gdyż posiada on wiersze podrzędne"


class TreeRoad(Road):
    """The steps of the groups' tree."""

    def lines(self):
        """The tree's shown lines, top to bottom, as the screen reader reads its cells."""
        if self.tab_grid is None:
            return []
        names = []
        for index in range(min(self.tab_grid.get_child_count(), 200)):
            cell = self.tab_grid.get_child_at_index(index)
            if cell is None:
                break
            name = (self.s.name(cell) or "").strip()
            x, y, w, h = self.s.extents(cell)
            if name and w > 0 and h > 0:
                names.append(name)
        return names

    def current_line(self):
        """The name of the tree's current (selected) line; None while none is."""
        for index in range(min(self.tab_grid.get_child_count(), 200)):
            cell = self.tab_grid.get_child_at_index(index)
            if cell is not None and self.s.has_state(cell, "SELECTED"):
                return (self.s.name(cell) or "").strip()
        return None

    def line(self, name):
        for index in range(min(self.tab_grid.get_child_count(), 200)):
            cell = self.tab_grid.get_child_at_index(index)
            if cell is not None and (self.s.name(cell) or "").strip() == name:
                return cell
        return None

    def group_lines(self, opened=()):
        """The lines the tree shows with the named groups open: the groups of the company's
        database, siblings by name."""
        children = {}
        for group, name, parent in self.company(
                "SELECT id, name, id_goods_group FROM goods_group"):
            children.setdefault(parent, []).append((name, group))
        lines = []

        def walk(parent):
            for name, group in sorted(children.get(parent, []), key=lambda c: polish_key(c[0])):
                lines.append(name)
                if name in opened:
                    walk(group)
        walk(None)
        return lines

    def shows(self, wanted, what):
        self.s.wait_for(lambda: self.lines() == wanted or None, OPEN, what)

    def open_groups(self):
        self.open_from_menu("Kartoteki", "Grupy towarowe", TAB)
        self.inside_screen(self.tab_grid, "the tree of the goods groups")

    def shows_top_groups(self):
        self.top = self.group_lines()
        if len(self.top) < 7:
            raise StepFailure(f"the demo company has {len(self.top)} top groups; a real "
                              "company's tree is too large to open fully")
        self.shows(self.top, "the tree showing the top groups closed, siblings by name")

    def keys_open_and_close(self):
        self.opened = self.group_lines([TRADE])
        self.s.click_node(self.line(TRADE))
        self.s.key("Right")
        self.shows(self.opened, f'Right opening "{TRADE}"')
        self.s.key("Left")
        self.shows(self.top, f'Left closing "{TRADE}"')
        self.s.key("Right")
        self.shows(self.opened, f'Right opening "{TRADE}" again')

    def search_keeps_paths(self):
        selects = len(self.s.server_log_lines('"select"'))
        self.s.type_text("herb")
        self.shows(TEA_GROUPS, '"herb" keeping the tea groups with their path')
        self.s.key("Escape")
        self.shows(self.opened, "Escape bringing the groups back, open as before")
        # The tree filters the rows it holds; a select would have come before what it shows.
        if len(self.s.server_log_lines('"select"')) != selects:
            raise StepFailure("the tree's search asked the server for rows")

    def search_left_keeps_the_line(self):
        """The lines change under the current one as a search starts and ends: the line stays
        on its group, or on the one the search began on when the tree as it was hides it."""
        def on(name, what):
            self.s.wait_for(lambda: self.current_line() == name or None, OPEN, what)

        # The group opened by Right is current: the search began on it.
        on(TRADE, f'"{TRADE}" current after the first search')
        for downs, kept in ((1, "Herbaty"), (2, "Herbaty")):
            self.s.type_text("herb")
            self.shows(TEA_GROUPS, '"herb" keeping the tea groups with their path')
            start = self.current_line()
            went = TEA_GROUPS[TEA_GROUPS.index(start) + downs]
            for _ in range(downs):
                self.s.key("Down")
            on(went, f'Down {downs} times going from "{start}" to "{went}"')
            self.s.key("Escape")
            self.shows(self.opened, "Escape bringing the groups back, open as before")
            on(kept, f'"{kept}" current after Escape left a search on "{went}"')

    def delete_refused(self):
        deletes = len(self.s.server_log_lines('"action":"delete"'))
        self.s.click_node(self.line("Herbaty"))
        self.s.key("Delete")
        # The delete question comes first; "Tak" reaches the tree's refusal.
        question = self.s.wait_for(lambda: self.window_with(self.DELETE_QUESTION), OPEN,
                                   f'the question "{self.DELETE_QUESTION}"')
        self.s.click_node(self.button(question, "Tak"))
        message = self.s.wait_for(lambda: self.window_with(REFUSAL), OPEN, f'"{REFUSAL}"')
        self.inside_screen(message, "the refusal")
        self.s.key("Return")
        self.s.wait_for(lambda: self.window_with(REFUSAL) is None or None, OPEN,
                        "the refusal to close")
        if len(self.s.server_log_lines('"action":"delete"')) != deletes:
            raise StepFailure('a delete reached the server although "Herbaty" holds groups')
        self.shows(self.opened, "the groups still shown")


def trees(s):
    r = TreeRoad(s)
    return [
        ("the login window appears", r.login_window_appears),
        ("the demo company fills in its user", r.demo_company_fills_in_the_user,
         r.type_demo_login),
        ("Zaloguj signs in as demo and shows the main window", r.sign_in),
        ("Kartoteki > Grupy towarowe opens the tree as a tab", r.open_groups),
        ("the tree shows the top groups closed", r.shows_top_groups),
        ("Right and Left open and close the current group", r.keys_open_and_close),
        ("a search keeps the matches with their path", r.search_keeps_paths),
        ("a search left by Escape keeps the line gone to, or the one it began on",
         r.search_left_keeps_the_line),
        ("a group holding groups is not deleted", r.delete_refused),
        ("the main window closes and LOGOUT reaches the server", r.close_main_window),
    ]


if __name__ == "__main__":
    sys.exit(main({"trees": trees}))
