#!/usr/bin/python3
"""Row work in a browse, driven through X input and read through the accessibility tree.

  rowwork   sign in as admin to the company of full access; "Kartoteki > Kontrahenci" as a tab;
            typing into its search box narrows the rows and the row count beside the box;
            Down in the box moves the grid's current row while the box keeps the focus, and
            Enter opens that row; "Dane > Kopiuj wiersze" and "Dane > Wklej wiersze" add a
            copy of a row through its edit window; the copy, marked, goes by "Usuń >
            Usuń zaznaczone" after its question and the summary
"""

import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from guilayer import StepFailure, main  # noqa: E402
from road import OPEN, SAVE  # noqa: E402
from road_predefined import PredefinedRoad  # noqa: E402

COUNT = re.compile(r"^\d+( \(\d+\))?$")
SEARCHED = "lip"
COPY_CODE = "ZIEL2"


class RowWorkRoad(PredefinedRoad):
    """The steps of the search box, the row copies and the delete of marked rows."""

    def search_box(self):
        box = self.s.find(self.main, name="Szukaj", role=("text", "entry"))
        if box is None:
            raise StepFailure('no search box "Szukaj" on the browse\'s action panel')
        return box

    def count_text(self):
        label = self.s.find(self.main, role="label",
                           predicate=lambda n: bool(COUNT.match(self.s.name(n) or "")))
        return self.s.name(label) if label is not None else None

    def shown_names(self):
        rows, _ = self.rows(self.tab_grid, ("Nazwa",))
        return [row.get("Nazwa") for row in rows if row.get("Nazwa")]

    def search_box_shows_the_count(self):
        self.search_box()
        # A real company's contractors: more than the screen shows, all of them counted.
        self.all_rows = self.row_count("contractor")
        self.s.wait_for(lambda: self.count_text() == str(self.all_rows), OPEN,
                        f"the row count beside the search box to read {self.all_rows}")
        shown = len(self.shown_names())
        if not 0 < shown <= self.all_rows:
            raise StepFailure(f"the count reads {self.all_rows}, the grid shows {shown} rows")

    def typing_narrows_the_rows(self):
        box = self.search_box()
        self.click(box, "the search box")
        self.s.wait_for(lambda: self.s.has_state(box, "FOCUSED"), OPEN,
                        "the search box to take the focus on a click")
        self.s.type_text(SEARCHED)

        def narrowed():
            names = self.shown_names()
            count = self.count_text()
            if not names or count is None or int(count.split()[0]) != len(names):
                return None
            return names if len(names) < self.all_rows else None

        names = self.s.wait_for(narrowed, OPEN,
                                f'the grid and the count to narrow to the rows with "{SEARCHED}"')
        if not any("Lip" in name for name in names):
            raise StepFailure(f'the narrowed rows do not hold "Zielarnia Pod Lipą": {names}')
        if self.s.text(box) != SEARCHED:
            raise StepFailure(f"the search box reads {self.s.text(box)!r}, typed {SEARCHED!r}")

    def down_and_enter_reach_the_grid(self):
        box = self.search_box()
        self.s.key("BackSpace")
        self.s.key("BackSpace")
        self.s.key("BackSpace")
        self.s.wait_for(lambda: self.count_text() == str(self.all_rows), OPEN,
                        "every row back after the search text was removed")
        before = self.current_row(self.tab_grid)
        self.s.key("Down")
        self.s.wait_for(lambda: self.current_row(self.tab_grid) not in (None, before), OPEN,
                        "Down in the search box to move the grid's current row")
        if not self.s.has_state(box, "FOCUSED"):
            raise StepFailure("the search box lost the focus on Down")
        wanted = self.current_row(self.tab_grid).get("Nazwa")
        self.s.key("Return")
        self.editor = self.s.wait_for(self.edit_window, OPEN,
                                      "an edit window after Enter in the search box")
        name = self.field(self.editor, "Nazwa")
        if name is None or self.s.text(name) != wanted:
            raise StepFailure(f'the edit window shows {self.s.text(name) if name else None!r}, '
                              f"the grid's current row is {wanted!r}")
        self.press(self.editor, "Anuluj", "a")
        self.s.wait_for(lambda: self.edit_window() is None, OPEN,
                        'the edit window to close on "Anuluj"')

    def copy_and_paste_adds_a_row(self):
        self.copied = self.current_row(self.tab_grid) or {}
        self.row_menu_entry("Dane", "Kopiuj wiersze")
        before = len(self.s.server_log_lines('"action":"insert"'))
        self.row_menu_entry("Dane", "Wklej wiersze")
        # A row with child rows goes in at once: the server's confirmations come first.
        self.editor = self.answer_messages_until(
            self.edit_window, 'the edit window of the pasted row after "Wklej wiersze"')
        code = self.focus_field(self.editor, "Kod")
        self.s.key("ctrl+a")
        self.s.type_text(COPY_CODE)
        self.s.wait_for(lambda: self.s.text(code) == COPY_CODE, OPEN,
                        f'the editor "Kod" to read {COPY_CODE!r}')
        self.press(self.editor, "Zapisz", "z")
        self.answer_messages_until(lambda: self.edit_window() is None,
                                   'the pasted row\'s window to close after "Zapisz"')
        self.s.wait_for_log('"action":"insert"', SAVE, "the pasted row's insert", after=before)

        def shown():
            rows, _ = self.rows(self.tab_grid, ("Kod",))
            return any(row.get("Kod") == COPY_CODE for row in rows)

        self.s.wait_for(shown, SAVE, f"the grid to show the pasted row {COPY_CODE!r}")
        self.s.wait_for(lambda: self.count_text() == str(self.all_rows + 1), SAVE,
                        f"the count to read {self.all_rows + 1}")

    def marked_copy_is_deleted_after_the_question(self):
        rows, _ = self.rows(self.tab_grid, ("Kod",))
        cells = [c for c in self.s.find_all(self.tab_grid, role="table cell")
                 if self.s.name(c) == COPY_CODE]
        if not cells:
            raise StepFailure(f"no cell {COPY_CODE!r} in the grid: {rows}")
        self.s.click_node(cells[0])
        self.s.wait_for(lambda: (self.current_row(self.tab_grid) or {}).get("Kod") == COPY_CODE,
                        OPEN, f"the row {COPY_CODE!r} to become the current row")
        # The mark box at the row's left end, in the grid's selection column.
        gx = self.s.extents(self.tab_grid)[0]
        _, y, _, h = self.s.extents(cells[0])
        self.s.click(gx + 10, y + h // 2)
        self.s.wait_for(lambda: self.count_text() == f"{self.all_rows + 1} (1)", OPEN,
                        f'the count to read "{self.all_rows + 1} (1)" after the row was marked')
        before = len(self.s.server_log_lines('"action":"delete"'))
        self.row_menu_entry("Usuń", "Usuń zaznaczone")
        question = "Chcesz usunąć 1 pozycję. Usunięcie będzie nieodwracalne."
        window = self.s.wait_for(lambda: self.window_with_fragment(question), OPEN,
                                 f'the question "{question}"')
        self.s.click_node(self.button(window, "Tak"))
        summary = self.s.wait_for(lambda: self.window_with_fragment("Usunięto 1 pozycję."),
                                  SAVE, 'the summary "Usunięto 1 pozycję."')
        self.s.wait_for_log('"action":"delete"', SAVE, "the delete at the demo server",
                            after=before)
        ok = self.button(summary, "OK") or self.button(summary, "Ok")
        if ok is None:
            raise StepFailure("the summary has no OK button")
        self.s.click_node(ok)
        self.s.wait_for(lambda: self.count_text() == str(self.all_rows), SAVE,
                        f"the count to read {self.all_rows} again")

    def message_ok(self):
        """The "Ok" of a message window other than the main window; None without one."""
        for window in self.s.windows():
            if window == self.main or self.s.find(window, role="menu bar"):
                continue
            if self.button(window, "Zapisz") is not None:
                continue
            ok = self.button(window, "Ok") or self.button(window, "OK")
            if ok is not None:
                return ok
        return None

    def answer_messages_until(self, done, what):
        """Answers the server's messages with Ok until done() holds."""
        def reached():
            result = done()
            if result:
                return result
            ok = self.message_ok()
            if ok is not None:
                self.s.click_node(ok)
            return None

        return self.s.wait_for(reached, SAVE, what)

    def window_with_fragment(self, fragment):
        def shows(node):
            return fragment in (self.s.name(node) or "") or (
                self.s.role(node) in ("label", "text") and fragment in (self.s.text(node) or ""))

        for window in self.s.windows():
            if window != self.main and self.s.find(window, predicate=shows):
                return window
        return None


def rowwork(s):
    r = RowWorkRoad(s)
    return [
        ("the login window appears", r.login_window_appears),
        ("the company of full access with admin's login", r.type_admin_login),
        ("Zaloguj signs in as admin and shows the main window", r.sign_in),
        ("Kartoteki > Kontrahenci opens as a tab", r.open_contractors),
        ("the search box shows the row count", r.search_box_shows_the_count),
        ("typing narrows the rows and the count", r.typing_narrows_the_rows),
        ("Down and Enter in the box reach the grid", r.down_and_enter_reach_the_grid),
        ("Kopiuj wiersze and Wklej wiersze add a copy", r.copy_and_paste_adds_a_row),
        ("the marked copy goes after the question and the summary",
         r.marked_copy_is_deleted_after_the_question),
        ("the main window closes and LOGOUT reaches the server", r.close_main_window),
    ]


if __name__ == "__main__":
    sys.exit(main({"rowwork": rowwork}))
