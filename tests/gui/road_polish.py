#!/usr/bin/python3
"""A new user's keys and eyes over windows of the day, through the real program.

  polish  admin's login typed and Enter in "Hasło" signs in; "Kartoteki > Kontrahenci" opened
          by Alt and arrows takes Insert at once (a new contractor's window, closed by
          "Anuluj"); "lipą sp." typed over its grid searches as typed, Escape empties the
          search; "Kartoteki > Kontrahenci": text
          typed into the search box, Ctrl+A selects all of it and what is typed next replaces
          it; "Supplies" searched leaves "Nordic Supplies AB", which renamed and saved asks
          whether to edit it again naming the search text ("szukany tekst: Supplies"), "Nie"
          closes it with the row current; "Kartoteki > Towary": a click on a tea of "Herbaty" beside
          the groups' tree gives the goods' grid the keys, Down moving its current row to the
          next good while the tree keeps "Herbaty"; "Sprzedaż > Zestawienie faktur" asks
          "Ustawienia raportu", whose "od" and "do" show their whole dates and whose captions
          "Grupuj" and "Wstaw wiersze z sumami" stand centred 3 px over the first box of their
          columns; the pack "Kierownik", marked in "Zestawy menu" as the pack in use (the desktop's
          tab goes with the employees' pack, whose desktop it was);
          "Narzędzia > Przeglądarka baz danych": its editor holds the keyboard as it opens, its
          buttons show pictures, not letters, SQL typed and F5 run the query, whose amounts read
          the Polish way ("3 180,50"); F5 over the completion list of a table name closes the
          list and brings the rows in front of "Komunikaty"; "Terminarz > Edycja kadrowa dnia" outside the worker-type company
          opens read-only ("Edycja kadrowa w dniu  - tylko do odczytu"), a digit typed into a
          cell changes nothing and Escape closes it without a question
"""

import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from guilayer import StepFailure, main  # noqa: E402
from road import MENU_ROLES, OPEN, SAVE, SIGN_IN  # noqa: E402
from road_actions import TEA, ActionsRoad  # noqa: E402
from road_desktop import DesktopRoad  # noqa: E402

SEARCHED = "lip"
# A contractor's name as a clerk types it over the grid.
TYPED_OVER_GRID = "lipą sp."
REPLACED = "zi"
SQL = "SELECT id, customer, amount FROM orders WHERE amount > 3000"
# The same orders, the text ending on a word the editor completes to the archive's tables.
SQL_ENDING_ON_TABLE = ("WITH ord AS (SELECT id, customer, amount FROM orders WHERE amount > 3000) "
                       "SELECT * FROM ord")
# 3180.5 in the archive, as the Polish locale writes an amount (a no-break space apart).
AMOUNT = "3\u00a0180,50"
DAY_TITLE = "Edycja kadrowa w dniu  - tylko do odczytu"
# The search text that leaves one contractor, and that contractor renamed out of it.
NORDIC = "Nordic Supplies AB"
NORDIC_SEARCH = "Supplies"
NORDIC_RENAMED = "Nordic Trade AB"
HIDDEN_QUESTION = ("Edytowana pozycja będzie niewidoczna gdyż nie spełnia poniższych warunków "
                   "wyszukiwania:")
REPORT_FORM = "Ustawienia raportu"


class PolishRoad(DesktopRoad, ActionsRoad):
    """The steps of the keys a Polish office worker expects."""

    def enter_in_password_signs_in(self):
        """The password was typed last: Enter in its field signs in, as in every login."""
        password = self.login_field("Hasło")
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

    def contractors_by_keys_take_insert(self):
        """Signed in by keys, the clerk keeps to them: the menu by Alt and arrows opens
        "Kontrahenci", whose grid has the keys at once, so that Insert opens a new contractor's
        window; "Anuluj" closes it unsaved."""
        self.menu_entry_by_alt("Kartoteki", "Kontrahenci")
        self.tab_opened("Kontrahenci")
        self.s.key("Insert")
        window = self.s.wait_for(lambda: self.window_with_field("NIP"), OPEN,
                                 "a new contractor's window after Insert on the tab opened by keys")
        self.click(self.button(window, "Anuluj"), '"Anuluj" of the new contractor')
        self.s.wait_for(lambda: self.window_with_field("NIP") is None, OPEN,
                        "the new contractor's window closed by \"Anuluj\"")

    def typing_over_the_grid_searches_as_typed(self):
        """Keys typed over the contractors' grid reach the search box as typed, Polish letters
        and signs too (the box read "lip sp" for "lipą sp."); Escape empties it."""
        self.click(self.first_data_cell(self.tab_grid), "the contractors' first row")
        self.s.type_text(TYPED_OVER_GRID)
        box = self.search_box()
        try:
            self.s.wait_for(lambda: self.s.text(box) == TYPED_OVER_GRID, OPEN,
                            f"the search box to read {TYPED_OVER_GRID!r}")
        except StepFailure as failure:
            raise StepFailure(f"{failure} (it reads {self.s.text(box)!r})") from None
        wanted = self.contractors_named(TYPED_OVER_GRID)
        if not wanted:
            raise StepFailure(f"no contractor of the demo company holds {TYPED_OVER_GRID!r}")
        self.s.wait_for(lambda: sorted(self.contractor_grid_names()) == sorted(wanted), OPEN,
                        f"the grid to show the contractors named {wanted}")
        self.s.key("Escape")
        self.s.wait_for(lambda: not self.s.text(box), OPEN, "Escape to empty the search box")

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

    def contractor_grid_names(self):
        rows, _ = self.rows(self.tab_grid, {"Nazwa"})
        return [row.get("Nazwa", "") for row in rows]

    def hidden_question(self):
        return self.window_with(HIDDEN_QUESTION)

    def search_text_named_in_the_question(self):
        """A row renamed out of the search text asks whether to edit it again, naming the text
        it no longer holds; "Nie" closes the window and leaves the row current."""
        box = self.search_box()
        self.click(box, "the search box")
        self.s.wait_for(lambda: self.s.has_state(box, "FOCUSED"), OPEN,
                        "the search box to take the focus on a click")
        self.s.type_text(NORDIC_SEARCH)
        self.s.wait_for(lambda: self.contractor_grid_names() == [NORDIC], OPEN,
                        f'the search {NORDIC_SEARCH!r} to leave "{NORDIC}" alone (the grid reads '
                        f"{self.contractor_grid_names()})")
        self.s.click_node(self.first_data_cell(self.tab_grid))
        self.s.wait_for(lambda: (self.current_row(self.tab_grid) or {}).get("Nazwa") == NORDIC,
                        OPEN, f'"{NORDIC}" to become the grid\'s current row')
        self.s.key("Return")
        editor = self.s.wait_for(self.edit_window, OPEN, f'the window of "{NORDIC}" after Enter')
        edit = self.focus_field(editor, "Nazwa")
        self.s.key("ctrl+a")
        self.s.type_text(NORDIC_RENAMED)
        self.s.wait_for(lambda: self.s.text(edit) == NORDIC_RENAMED, OPEN,
                        f'"Nazwa" to read {NORDIC_RENAMED!r} (it reads {self.s.text(edit)!r})')
        before = len(self.s.server_log_lines('"action":"update"'))
        self.press(editor, "Zapisz", "z")
        question = self.s.wait_for(self.hidden_question, SAVE,
                                   f'the question "{HIDDEN_QUESTION}" after saving')
        self.s.wait_for_log('"action":"update"', SAVE, "the update at the demo server",
                            after=before)
        texts = [self.s.text(n) or "" for n in self.s.find_all(
            question, predicate=lambda n: self.s.role(n) in ("label", "text"))]
        asked = next((t for t in texts if HIDDEN_QUESTION in t), "")
        if "szukany tekst: " + NORDIC_SEARCH not in asked:
            raise StepFailure(f'the question does not name the search text "{NORDIC_SEARCH}": '
                              f"{asked!r}")
        no = self.button(question, "Nie")
        if no is None:
            raise StepFailure('the question has no button "Nie"')
        self.s.click_node(no)
        self.s.wait_for(lambda: self.hidden_question() is None and self.edit_window() is None,
                        OPEN, "the question and the edit window to close after Nie")
        # Answered "Nie", the row stays the grid's current row until the rows are filtered again.
        self.s.wait_for(
            lambda: (self.current_row(self.tab_grid) or {}).get("Nazwa") == NORDIC_RENAMED,
            OPEN, f'"{NORDIC_RENAMED}" shown as the grid\'s current row after Nie')
        self.click(box, "the search box")
        self.s.wait_for(lambda: self.s.has_state(box, "FOCUSED"), OPEN,
                        "the search box to take the focus again")
        self.s.key("ctrl+a")
        self.s.key("BackSpace")
        self.s.wait_for(lambda: NORDIC_RENAMED in self.contractor_grid_names() or
                        len(self.contractor_grid_names()) > 1, OPEN,
                        "the contractors back once the search box is emptied")

    # On a small screen the goods' grid shows its first columns only: it is told by "Kod", the
    # groups' tree by its name.
    def goods_grid(self):
        for grid in self.grids(self.main):
            if self.s.find(grid, name="Kod", role="table column header") and \
                    self.tea_cell(grid):
                return grid
        return None

    def group_line(self, name):
        tree = self.s.find(self.main, name="Grupy towarowe", role="table")
        if tree is None:
            return None
        for index in range(min(tree.get_child_count(), 200)):
            cell = tree.get_child_at_index(index)
            if cell is not None and (self.s.name(cell) or "").strip() == name:
                return cell
        return None

    def goods_grid_takes_the_keys(self):
        """A click on a good beside the groups' tree gives the goods' grid the keys: Down moves
        its current row to the next good, and the tree keeps its group."""
        self.tea_current()
        rows, current = self.rows(self.goods, {"Nazwa"})
        if current is None or current + 1 >= len(rows):
            raise StepFailure(f'no good shown under "{TEA}" to move to')
        following = rows[current + 1]["Nazwa"]
        self.s.key("Down")
        try:
            self.s.wait_for(
                lambda: (self.current_row(self.goods) or {}).get("Nazwa") == following, OPEN,
                f'Down to make "{following}", the good under "{TEA}", the current row')
        except StepFailure as failure:
            raise StepFailure(f"{failure} (it is {self.current_row(self.goods)})") from None
        teas = self.group_line("Herbaty")
        if teas is None or not self.s.has_state(teas, "SELECTED"):
            raise StepFailure('the groups\' tree left "Herbaty" on Down in the goods\' grid')

    def open_report_form(self):
        self.open_menu_entry("Sprzedaż", "Zestawienie faktur")
        self.form = self.s.wait_for(self.report_form, OPEN, f'"{REPORT_FORM}"')
        self.inside_screen(self.form, f'"{REPORT_FORM}"')

    def dates_shown_whole(self):
        """"od" and "do" show their whole dates: every character lies inside its field."""
        extents = self.s.Atspi.Text.get_character_extents
        for caption in ("od", "do"):
            field = self.s.wait_for(
                lambda: self.s.find(self.form, name=caption, role=("text", "entry")), OPEN,
                f'the date "{caption}" of "Data wystawienia"')
            text = self.s.text(field) or ""
            if re.fullmatch(r"\d{4}-\d{2}-\d{2}", text) is None:
                raise StepFailure(f'"{caption}" reads {text!r}, not a whole date')
            x, y, w, h = self.s.extents(field)
            for index in (0, len(text) - 1):
                char = extents(field, index, self.s.Atspi.CoordType.SCREEN)
                if char.width <= 0 or char.x < x or char.x + char.width > x + w:
                    raise StepFailure(
                        f'"{caption}" cuts {text[index]!r} of {text!r}: the character at '
                        f"{char.x} size {char.width}, the field at {x} size {w}")

    def captions_over_their_boxes(self):
        """"Grupuj" and "Wstaw wiersze z sumami" stand right over the first box of their
        columns: centred on the box's square (3 px in, 11 px wide), 3 px above it."""
        boxes = [b for b in self.s.find_all(self.form, role="check box")
                 if self.s.extents(b)[2] > 0]
        columns = sorted({self.s.extents(b)[0] for b in boxes})
        if len(columns) != 2:
            raise StepFailure(f"the form's boxes stand in {len(columns)} columns, not the two of "
                              f"grouping and sums: {[self.s.extents(b) for b in boxes]}")
        for caption, left in (("Grupuj", columns[0]), ("Wstaw wiersze z sumami", columns[1])):
            label = self.s.find(self.form, name=caption, role="label")
            if label is None:
                raise StepFailure(f'the form has no caption "{caption}"')
            first = min((b for b in boxes if self.s.extents(b)[0] == left),
                        key=lambda b: self.s.extents(b)[1])
            bx, by, _, _ = self.s.extents(first)
            lx, ly, lw, lh = self.s.extents(label)
            wanted = (bx + 3 + 11 // 2 - lw // 2, by - 3 - lh)
            if (lx, ly) != wanted:
                raise StepFailure(f'"{caption}" stands at {lx},{ly} size {lw} x {lh}, not at '
                                  f"{wanted[0]},{wanted[1]} over its first box at {bx},{by}")

    def report_form_cancelled(self):
        self.s.click_node(self.button(self.form, "Anuluj"))
        self.s.wait_for(lambda: self.report_form() is None, OPEN, f'"{REPORT_FORM}" to close')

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

    def explorer_editor_has_the_keys(self):
        editor = self.s.find(self.main, name="Zapytanie SQL")
        if editor is None:
            raise StepFailure("the SQL editor")
        self.s.wait_for(lambda: self.s.has_state(editor, "FOCUSED"), OPEN,
                        "the SQL editor holding the keyboard as the explorer opens")

    def order_amounts(self):
        """The amounts of the three orders over 3000 as a shown result grid reads them."""
        for grid in self.grids(self.main):
            if not self.s.has_state(grid, "SHOWING") or self.s.extents(grid)[2] <= 0:
                continue
            rows, _ = self.rows(grid, {"amount"})
            shown = [row.get("amount", "") for row in rows]
            if len([a for a in shown if a]) == 3:
                return shown
        return None

    def completion_list(self):
        return next((w for w in self.s.windows() if self.s.role(w) == "list"
                     and self.s.find(w, name="orders_rel") is not None), None)

    def f5_over_completion_shows_the_rows(self):
        """F5 typed while the completion list offers a table runs the query, closes the list and
        brings the rows in front of the messages looked at last."""
        messages = self.s.find(self.main, name="Komunikaty", role="page tab")
        rows = self.s.find(self.main, name="Wynik", role="page tab")
        if messages is None or rows is None:
            raise StepFailure('the explorer has no tabs "Wynik" and "Komunikaty"')
        self.s.click_node(messages)
        self.s.wait_for(lambda: self.s.has_state(messages, "SELECTED"), OPEN,
                        '"Komunikaty" in front after a click')
        self.click(self.s.find(self.main, name="Zapytanie SQL"), "the SQL editor")
        self.s.key("ctrl+a")
        self.s.type_text(SQL_ENDING_ON_TABLE)
        self.s.wait_for(self.completion_list, OPEN, 'the completion list offering "orders_rel"')
        before = len(self.s.server_log_lines('"run_sql_query"'))
        self.s.key("F5")
        self.s.wait_for_log('"run_sql_query"', OPEN, "the query at the demo server after F5",
                            after=before)
        self.s.wait_for(lambda: self.completion_list() is None, OPEN,
                        "the completion list closed by F5")
        self.s.wait_for(lambda: self.s.has_state(rows, "SELECTED") and self.order_amounts(), OPEN,
                        '"Wynik" in front with the three orders')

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
        ("Kartoteki > Kontrahenci opened by keys takes Insert at once",
         r.contractors_by_keys_take_insert),
        ("letters and signs typed over the grid search as typed",
         r.typing_over_the_grid_searches_as_typed),
        ("Kartoteki > Kontrahenci opens as a tab", r.open_contractors),
        ("Ctrl+A in the search box selects its text", r.ctrl_a_selects_the_search_text),
        ("a row renamed out of the search text is asked about, naming the text",
         r.search_text_named_in_the_question),
        ("Kartoteki > Towary shows the teas beside the groups' tree", r.open_goods),
        ("a click in the goods' grid gives it the keys: Down moves its row",
         r.goods_grid_takes_the_keys),
        ("Sprzedaż > Zestawienie faktur asks its settings", r.open_report_form),
        ("od and do show their whole dates", r.dates_shown_whole, lambda: None),
        ("Grupuj and Wstaw wiersze z sumami stand over their boxes",
         r.captions_over_their_boxes, lambda: None),
        ("Anuluj closes the report settings", r.report_form_cancelled),
        ("Zestawy menu > Kierownik shows Narzędzia", r.manager_pack_chosen),
        ("Zestawy menu marks Kierownik, the pack in use", r.pack_in_use_marked),
        ("Narzędzia > Przeglądarka baz danych opens the explorer", r.open_explorer),
        ("the explorer's title goes on with its session", r.explorer_caption_whole),
        ("the explorer's editor holds the keyboard as it opens", r.explorer_editor_has_the_keys,
         lambda: None),
        ("the explorer's buttons show pictures", r.explorer_buttons_show_pictures),
        ("F5 runs the query and its amounts read the Polish way", r.f5_runs_the_query),
        ("F5 over the completion list closes it and shows the rows in front",
         r.f5_over_completion_shows_the_rows),
        ("the read-only day takes no typing and closes without asking",
         r.read_only_day_takes_no_typing),
        ("the main window closes and LOGOUT reaches the server", r.close_main_window),
    ]


if __name__ == "__main__":
    sys.exit(main({"polish": polish}, framing="extended"))
