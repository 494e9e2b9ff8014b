#!/usr/bin/python3
"""The action panel over a docked browse, driven by keys and clicks.

  panels       sign in as admin to the full-access company; "Faktury sprzedaży" shows its
               category buttons Dodaj, Popraw, Usuń, Pokaż, Drukuj, Wykonaj, Dane and Serwis in
               that order; Enter, Insert and F3 open the edit window, Delete and F4 ask before
               deleting; F7 runs "Oznacz jako zapłacone" on the current invoice, which names
               the invoice and asks first ("Nie" sends nothing), and after "Tak" shows the
               server's answer; the buttons Popraw, Dodaj and Usuń open and ask as their keys
               do; as a question or message closes, the keys go back to the grid with no click
               between (Down moves its current row, F7, Delete and F4 work again); a narrowed
               window folds the advanced buttons into "Pozostałe opcje", whose menu opens under
               it
  panels-demo  sign in as demo; the invoices' panel offers no service actions
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from guilayer import StepFailure, WIDTH, HEIGHT, main  # noqa: E402
from road import OPEN, SAVE, Road, demo_on_invoices  # noqa: E402

CATEGORIES = ("Dodaj", "Popraw", "Usuń", "Pokaż", "Drukuj", "Wykonaj", "Filtr", "Dane",
              "Ustawienia", "Serwis")
INVOICE_BUTTONS = ["Dodaj", "Popraw", "Usuń", "Pokaż", "Drukuj", "Wykonaj", "Dane", "Serwis"]
OVERFLOW = "Pozostałe opcje"
PAID = "Faktury oznaczono jako zapłacone."
# The question before an invoice is marked paid, which cannot be undone.
PAID_QUESTION = "zostanie oznaczona jako zapłacona. Tej zmiany nie można cofnąć."
# What only a command's request carries: the rows it runs on.
COMMAND_ROWS = '"_sys_id_row":['


class PanelRoad(Road):

    def panel_buttons(self):
        """The category buttons of the topmost panel of the main window (the invoices'; the
        lines of the invoice have a panel of their own under it), left to right."""
        found = []
        for node in self.s.find_all(self.main, role="push button"):
            name = self.s.name(node)
            if name in CATEGORIES:
                x, y, w, h = self.s.extents(node)
                if w > 0 and h > 0:
                    found.append((x, y, name, node))
        if not found:
            return []
        top = min(y for _, y, _, _ in found)
        return [(name, node) for x, y, name, node in sorted(found, key=lambda f: f[0])
                if y == top]

    def overflow_button(self):
        """The topmost "Pozostałe opcje" showing."""
        shown = [n for n in self.s.find_all(self.main, name=OVERFLOW, role="push button")
                 if self.s.extents(n)[2] > 0]
        return min(shown, key=lambda n: self.s.extents(n)[1]) if shown else None

    def shown_names(self):
        return [name for name, _ in self.panel_buttons()]

    def panel_button(self, name):
        return next((node for shown, node in self.panel_buttons() if shown == name), None)

    # -- the steps -----------------------------------------------------------------------------

    def admin_signs_in(self):
        self.type_admin_login()
        self.sign_in()

    def invoice_panel_shows_its_categories(self):
        def all_shown():
            return self.shown_names() == INVOICE_BUTTONS

        try:
            self.s.wait_for(all_shown, OPEN, "the invoices' category buttons "
                            + ", ".join(INVOICE_BUTTONS))
        except StepFailure as failure:
            raise StepFailure(f"{failure} (shown: {self.shown_names()})") from None
        self.inside_screen(self.panel_button("Serwis"), 'the button "Serwis"')

    def demo_panel_offers_no_service(self):
        self.s.wait_for(lambda: "Dodaj" in self.shown_names(), OPEN,
                        "the invoices' category buttons")
        if "Serwis" in self.shown_names():
            raise StepFailure(f"the demo user is offered service actions: {self.shown_names()}")

    def pick_first_row(self):
        cell = self.first_data_cell(self.tab_grid)
        self.s.click_node(cell)
        self.s.wait_for(lambda: self.current_row(self.tab_grid), OPEN,
                        "the clicked row to become the grid's current row")

    def closes_with_anuluj(self, how):
        editor = self.s.wait_for(self.edit_window, OPEN, f'an edit window after {how}')
        cancel = self.button(editor, "Anuluj")
        if cancel is None:
            raise StepFailure(f'the edit window opened by {how} has no "Anuluj"')
        self.s.click_node(cancel)
        self.s.wait_for(lambda: self.edit_window() is None, OPEN,
                        f'the edit window opened by {how} to close after "Anuluj"')

    def key_opens_edit_window(self, key):
        def step():
            self.pick_first_row()
            self.s.key(key)
            self.closes_with_anuluj(key)
        return step

    def key_asks_before_delete(self, key):
        def step():
            self.before_delete()
            self.s.key(key)
            self.no_keeps_the_row(key)
            self.keys_reach_the_grid(f"the question of {key}", key)
        return step

    def keys_reach_the_grid(self, closed, again=None):
        """The keys go back to the grid as the window over it closes, with no click between:
        Down (Up on the last row) moves the grid's current row; the window's own keys work too,
        so the key that asked (again) asks once more, and "Nie" keeps the row."""
        rows, before = self.rows(self.tab_grid)
        if before is None:
            raise StepFailure(f"the grid has no current row after {closed} closed")
        key, wanted = ("Down", before + 1) if before + 1 < len(rows) else ("Up", before - 1)
        self.s.key(key)
        self.s.wait_for(lambda: self.rows(self.tab_grid)[1] == wanted, OPEN,
                        f"{key} after {closed} closed to move the grid's current row from "
                        f"row {before + 1} to row {wanted + 1} without a click")
        if again is not None:
            self.s.key(again)
            self.no_keeps_the_row(f"{again} pressed again after {closed} closed, with no click")

    def paid_question(self, number):
        """F7 asks before marking the current invoice paid, naming it; the question's window."""
        self.s.key("F7")
        question = self.s.wait_for(lambda: self.window_with(PAID_QUESTION), OPEN,
                                   f'the question "… {PAID_QUESTION}" after F7')
        named = f"Faktura {number} ("
        if not self.s.find(question, predicate=lambda n: named in (self.s.text(n) or "")):
            raise StepFailure(f'the question before marking the invoice paid does not name '
                              f'"{named}…"')
        return question

    def answer_paid_question(self, question, name):
        button = self.button(question, name)
        if button is None:
            raise StepFailure(f'the question before marking the invoice paid has no "{name}"')
        self.s.click_node(button)
        self.s.wait_for(lambda: self.window_with(PAID_QUESTION) is None, OPEN,
                        f'the question to close after "{name}"')

    def pick_unpaid_invoice(self):
        """From the first row, Down moves to the first invoice not paid yet; its number."""
        self.pick_first_row()
        for _ in range(len(self.rows(self.tab_grid, ("Numer",))[0])):
            row = self.current_row(self.tab_grid) or {}
            if row.get("Numer") and row.get("Zapłacona") != "Tak":
                return row["Numer"]
            self.s.key("Down")
            self.s.wait_for(lambda: (self.current_row(self.tab_grid) or {}).get("Numer")
                            not in (None, row.get("Numer")), OPEN,
                            f'Down to move the current row from the invoice {row.get("Numer")}')
        raise StepFailure('no shown invoice reads as not paid ("Zapłacona")')

    def f7_marks_the_invoice_paid(self):
        """F7 runs the invoices' command on the current row. It cannot be undone, so it names
        the invoice and asks first: "Nie" sends nothing; asked again, "Tak" sends the request
        with the row, the server's answer is shown and "OK" closes it."""
        number = self.pick_unpaid_invoice()
        before = len(self.s.server_log_lines(COMMAND_ROWS))
        self.answer_paid_question(self.paid_question(number), "Nie")
        # The same question again, by F7 with no click between, closes the first run: had "Nie"
        # sent the command, its request would stand in the log before it.
        question = self.paid_question(number)
        if len(self.s.server_log_lines(COMMAND_ROWS)) != before:
            raise StepFailure('"Nie" on the question sent the command "Oznacz jako zapłacone"')
        self.answer_paid_question(question, "Tak")
        self.s.wait_for_log(COMMAND_ROWS, OPEN, 'the command "Oznacz jako zapłacone" with the '
                            "invoice's id to reach the server after Tak", after=before)
        message = self.s.wait_for(lambda: self.window_with(PAID), OPEN, f'the message "{PAID}"')
        ok = self.button(message, "OK") or self.button(message, "Ok")
        if ok is None:
            raise StepFailure(f'the message "{PAID}" has no button "OK"')
        self.s.click_node(ok)
        self.s.wait_for(lambda: self.window_with(PAID) is None, OPEN,
                        f'the message "{PAID}" to close after "OK"')
        if self.window_with("Brak akcji o ID"):
            raise StepFailure("F7 also reported the command action as unknown")
        # The command reads the invoices again: the grid is done once the invoice reads as paid.
        self.s.wait_for(lambda: any(row.get("Numer") == number and row.get("Zapłacona") == "Tak"
                                    for row in self.rows(self.tab_grid, ("Numer", "Zapłacona"))[0]),
                        SAVE, f'the invoice "{number}" to read as paid ("Zapłacona") in the grid')
        self.keys_reach_the_grid(f'the message "{PAID}"')

    def button_opens_edit_window(self, name):
        def step():
            self.pick_first_row()
            self.click(self.panel_button(name), f'the button "{name}"')
            self.closes_with_anuluj(f'the button "{name}"')
        return step

    def button_asks_before_delete(self):
        self.before_delete()
        self.click(self.panel_button("Usuń"), 'the button "Usuń"')
        self.no_keeps_the_row('the button "Usuń"')
        self.keys_reach_the_grid('the question of the button "Usuń"', "Delete")

    def resize_main(self, width):
        """Resizes the main window as a user dragging its edge would (no window manager here)."""
        title = self.s.name(self.main)
        from Xlib import X
        net_name = self.s.x.intern_atom("_NET_WM_NAME")
        utf8 = self.s.x.intern_atom("UTF8_STRING")
        for window in self.s.x.screen().root.query_tree().children:
            try:
                if window.get_attributes().map_state != X.IsViewable:
                    continue
                prop = window.get_full_property(net_name, utf8)
                name = prop.value.decode("utf-8") if prop else window.get_wm_name()
            except Exception:
                continue
            if name == title:
                window.configure(x=0, y=0, width=width, height=HEIGHT)
                self.s.x.sync()
                return
        raise StepFailure(f"no shown X window is titled {title!r}")

    def narrowing_folds_the_panel(self):
        x, _, w, _ = self.s.extents(self.panel_button("Drukuj"))
        wx = self.s.extents(self.main)[0]
        # Room for the modify and presentation buttons and the search box (130 pixels at the
        # right end), not for the advanced ones.
        width = x + w - wx + 60 + 130
        self.resize_main(width)

        def folded():
            names = self.shown_names()
            return names == INVOICE_BUTTONS[:5] and self.overflow_button() is not None

        try:
            self.s.wait_for(folded, OPEN, f"the advanced buttons to fold into \"{OVERFLOW}\" "
                            f"in a main window {width} pixels wide")
        except StepFailure as failure:
            raise StepFailure(f"{failure} (shown: {self.shown_names()})") from None
        overflow = self.overflow_button()
        bx, by, bw, bh = self.s.extents(overflow)
        before = self.mapped_windows()
        self.click(overflow, f'the button "{OVERFLOW}"')

        # The toolkit keeps its popup menus out of the accessibility tree: the menu is seen as
        # the X window that opens at the button's lower left corner (what it lists is checked
        # by the panel's own tests).
        def menu_opened():
            for window, (x, y, w, h) in self.mapped_windows().items():
                if window not in before and abs(x - bx) <= 8 and abs(y - (by + bh)) <= 8 \
                        and w > 40 and h > 40:
                    return window
            return None

        self.s.wait_for(menu_opened, OPEN, f'the menu of "{OVERFLOW}" to open under it')
        self.s.key("Escape")
        self.s.wait_for(lambda: menu_opened() is None, OPEN, "the menu to close on Escape")

    def mapped_windows(self):
        """The shown top-level X windows by id, with their geometry on the screen."""
        return dict(self.s.mapped_windows())

    def widening_shows_everything(self):
        self.resize_main(WIDTH)
        self.s.wait_for(lambda: self.shown_names() == INVOICE_BUTTONS, OPEN,
                        "every category button again in the full-width window")


def panels(s):
    r = PanelRoad(s)
    return [
        ("the login window appears", r.login_window_appears),
        ("admin signs in to the full-access company", r.admin_signs_in),
        ("Sprzedaz > Faktury sprzedazy opens as a tab", r.open_invoices),
        ("the panel shows the invoices' categories in order", r.invoice_panel_shows_its_categories,
         lambda: None),
        ("Enter opens the edit window", r.key_opens_edit_window("Return"), r.no_edit_window_left),
        ("Insert opens a new row's window", r.key_opens_edit_window("Insert"),
         r.no_edit_window_left),
        ("F3 opens the edit window", r.key_opens_edit_window("F3"), r.no_edit_window_left),
        ("F2 opens a new row's window", r.key_opens_edit_window("F2"), r.no_edit_window_left),
        ("Delete asks first and Nie keeps the row, the keys back in the grid",
         r.key_asks_before_delete("Delete"),
         lambda: None),
        ("F4 asks first and Nie keeps the row, the keys back in the grid",
         r.key_asks_before_delete("F4"), lambda: None),
        ("F7 asks before marking the invoice paid, Tak marks it and the answer is shown, "
         "the keys back in the grid",
         r.f7_marks_the_invoice_paid),
        ("the button Popraw opens the edit window", r.button_opens_edit_window("Popraw"),
         r.no_edit_window_left),
        ("the button Dodaj opens a new row's window", r.button_opens_edit_window("Dodaj"),
         r.no_edit_window_left),
        ("the button Usun asks first and Nie keeps the row, the keys back in the grid",
         r.button_asks_before_delete,
         lambda: None),
        ("a narrowed window folds the panel into its overflow menu", r.narrowing_folds_the_panel,
         lambda: None),
        ("the full width shows every button again", r.widening_shows_everything, lambda: None),
        ("the main window closes and LOGOUT reaches the server", r.close_main_window),
    ]


def panels_demo(s):
    r = PanelRoad(s)
    return [
        *demo_on_invoices(r),
        ("the demo user is offered no service actions", r.demo_panel_offers_no_service),
        ("the main window closes and LOGOUT reaches the server", r.close_main_window),
    ]


if __name__ == "__main__":
    # As the run command starts it: the invoice with a scan opened by "Popraw" fetches its file.
    sys.exit(main({"panels": panels, "panels-demo": panels_demo}, framing="extended"))
