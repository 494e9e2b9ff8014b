#!/usr/bin/python3
"""The filter form that a view's conditions open before its window, driven through X input and
read through the accessibility tree.

  filters  sign in as demo; "Sprzedaż > Zestawienie faktur" asks its conditions in "Ustawienia
           raportu" before the window opens, inside the screen, with "Filtruj", "Anuluj" and
           "Zapisz filtr", the keys in its first field (Down and Up move the period of "Data
           wystawienia" and its "od"); "Anuluj" cancels the window (no tab opens); "Zapisz filtr" asks a
           name in "Zapisanie ustawień filtra" and writes the setting with its filters; opened
           again, Alt+Down under "Zapisane ustawienia" lists the form's saved settings and no
           print template, and "Pub O'Brien – listopad" clicked fills the period and the
           contractor ("Anuluj" closes the form); opened again, "O'Brien" typed into "Uwagi" and "Filtruj" send a select whose where text
           carries the remark with its quote doubled, and the tab's grid shows exactly the rows
           the server answered, each of that remark
"""

import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from guilayer import StepFailure, main  # noqa: E402
from road import OPEN, Road  # noqa: E402

MENU = "Sprzedaż"
ENTRY = "Zestawienie faktur"
TAB = "Faktury sprzedaży – zestawienie"
FORM = "Ustawienia raportu"
REMARK = "O'Brien"
SAVE_FORM = "Zapisanie ustawień filtra"
SETTING = "Uwagi pubu"
SAVED = "Zapisane ustawienia"
# A setting saved earlier for this form, and a print template kept among the saved settings.
PUB_SETTING = ("Pub O'Brien – listopad", "2025-11-01", "2025-11-30", "Pub O'Brien Sp. z o.o.")
PRINT_TEMPLATE = "Faktura z numerem rachunku"
# The requests that read the invoices' table.
INVOICES = '"name":"invoice"'


class FilterRoad(Road):
    """The steps of the filter form."""

    def form(self):
        """The filter form: a window titled as the form, with "Filtruj"."""
        for window in self.s.windows():
            if self.s.find(window, role="menu bar"):
                continue
            if self.button(window, "Filtruj") and self.s.find(window, name=FORM):
                return window
        return None

    def no_tab(self):
        return self.s.find(self.main, name=TAB, role="page tab") is None

    def open_entry(self):
        top = self.s.wait_for(lambda: self.s.find(self.main, name=MENU, role=("menu", "menu item")),
                              OPEN, f'the menu "{MENU}"')
        self.s.click_node(top)
        item = self.s.wait_for(
            lambda: next((n for w in self.s.windows()
                          for n in self.s.find_all(w, name=ENTRY, role="menu item")), None),
            OPEN, f'the entry "{ENTRY}" of the menu "{MENU}"')
        self.s.click_menu_item(item, "the menu's entry")
        self.filter_form = self.s.wait_for(self.form, OPEN,
                                           f'"{FORM}" with "Filtruj" before the window opens')

    def form_fits(self):
        self.inside_screen(self.filter_form, f'"{FORM}"')
        for name in ("Filtruj", "Anuluj", "Zapisz filtr"):
            button = self.button(self.filter_form, name)
            if button is None:
                raise StepFailure(f'"{FORM}" has no button "{name}"')
            self.inside_screen(button, f'the button "{name}"')
        for caption in ("Kontrahent", "Uwagi"):
            if self.field(self.filter_form, caption) is None:
                raise StepFailure(f'"{FORM}" has no editor "{caption}"')
        # No caption lies over another (a field without a control once left its caption
        # over the next row's).
        labels = [(self.s.name(n), self.s.extents(n))
                  for n in self.s.find_all(self.filter_form, role="label")
                  if self.s.name(n)]
        for i, (a, (ax, ay, aw, ah)) in enumerate(labels):
            for b, (bx, by, bw, bh) in labels[i + 1:]:
                if ax < bx + bw and bx < ax + aw and ay < by + bh and by < ay + ah:
                    raise StepFailure(f'the captions "{a}" and "{b}" of "{FORM}" overlap')

    def period(self):
        """The period list of "Data wystawienia", the form's first field."""
        return self.s.find(self.filter_form, role="combo box")

    def period_takes_the_keys(self):
        """The form opens with the keyboard in its first field: Down picks the next period, Up
        the first one again, and "od" follows each."""
        period = self.s.wait_for(self.period, OPEN, f'the period list of "{FORM}"')
        start = self.field(self.filter_form, "od")
        if start is None:
            raise StepFailure(f'"{FORM}" has no editor "od"')
        first, first_start = self.s.name(period), self.s.text(start)
        self.s.key("Down")
        self.s.wait_for(lambda: self.s.name(period) != first and self.s.text(start) != first_start,
                        OPEN, f'Down, with no click, to pick the period after "{first}"')
        self.s.key("Up")
        self.s.wait_for(lambda: self.s.name(period) == first and self.s.text(start) == first_start,
                        OPEN, f'Up to pick "{first}" again, "od" back at {first_start}')

    def next_step_clicks(self):
        """The way round a form that took no keys: the next step clicks "Anuluj"."""

    def cancel_cancels_window(self):
        before = len(self.s.server_log_lines(INVOICES))
        self.s.click_node(self.button(self.filter_form, "Anuluj"))
        self.s.wait_for(lambda: self.form() is None, OPEN, f'"{FORM}" to close on "Anuluj"')
        # The window was cancelled: no tab, and its rows were never asked for.
        if not self.no_tab():
            raise StepFailure(f'the tab "{TAB}" opened although the form was cancelled')
        if len(self.s.server_log_lines(INVOICES)) != before:
            raise StepFailure("a select reached the server although the form was cancelled")

    def filter_confirms(self):
        self.open_entry()
        self.focus_field(self.filter_form, "Uwagi")
        self.s.type_text(REMARK)
        notes = self.field(self.filter_form, "Uwagi")
        self.s.wait_for(lambda: (self.s.text(notes) or "") == REMARK, OPEN,
                        f'"Uwagi" to read "{REMARK}"')
        before = len(self.s.server_log_lines("O''Brien"))
        self.s.click_node(self.button(self.filter_form, "Filtruj"))
        self.s.wait_for(lambda: self.form() is None, OPEN, f'"{FORM}" to close on "Filtruj"')
        self.s.wait_for_log("O''Brien", OPEN,
                            "a select whose where text holds the remark with its quote doubled",
                            after=before)

        def selected_tab():
            node = self.s.find(self.main, name=TAB, role="page tab")
            return node if node is not None and self.s.has_state(node, "SELECTED") else None

        self.s.wait_for(selected_tab, OPEN, f'the tab "{TAB}", selected')

    def settings_saved(self):
        """"Zapisz filtr" asks the setting's name in form 43 and saves the form's filters."""
        self.open_entry()
        self.s.click_node(self.button(self.filter_form, "Zapisz filtr"))

        def naming():
            for window in self.s.windows():
                if self.button(window, "Zapisz") and self.s.find(window, name=SAVE_FORM):
                    return window
            return None

        window = self.s.wait_for(naming, OPEN, f'"{SAVE_FORM}" with "Zapisz"')
        self.inside_screen(window, f'"{SAVE_FORM}"')
        self.focus_field(window, "Nazwa")
        self.s.type_text(SETTING)
        before = len(self.s.server_log_lines(SETTING))
        self.s.click_node(self.button(window, "Zapisz"))
        self.s.wait_for_log(SETTING, OPEN, f'the setting "{SETTING}" written at the demo server',
                            after=before)
        written = self.s.server_log_lines(SETTING)[-1]
        if '"filters":[' not in written and '\\"filters\\":[' not in written:
            raise StepFailure(f'the saved setting holds no "filters": {written}')
        self.s.wait_for(lambda: naming() is None, OPEN, f'"{SAVE_FORM}" to close')
        if self.form() is None:
            raise StepFailure(f'"{FORM}" closed when the setting was saved')
        self.s.click_node(self.button(self.filter_form, "Anuluj"))
        self.s.wait_for(lambda: self.form() is None, OPEN, f'"{FORM}" to close on "Anuluj"')

    def saved_setting_chosen(self):
        """Alt+Down under "Zapisane ustawienia" lists the settings saved for this form, no print
        template; one clicked fills the form with its period and contractor, and "Anuluj"
        closes the form."""
        name, start, end, contractor = PUB_SETTING
        self.open_entry()
        self.focus_field(self.filter_form, SAVED)
        self.s.key("alt+Down")
        entry = self.s.wait_for(lambda: self.choice(name), OPEN,
                                f'"{name}" in the list that Alt+Down drops under "{SAVED}"')
        if self.choice(PRINT_TEMPLATE) is not None:
            raise StepFailure(f'the list under "{SAVED}" offers the print template '
                              f'"{PRINT_TEMPLATE}"')
        self.s.click_node(entry)
        fields = {caption: self.field(self.filter_form, caption)
                  for caption in ("od", "do", "Kontrahent")}
        wanted = {"od": start, "do": end, "Kontrahent": contractor}
        self.s.wait_for(lambda: all(self.s.text(fields[c]) == wanted[c] for c in wanted), OPEN,
                        f'the form filled by "{name}": {wanted}')
        self.s.click_node(self.button(self.filter_form, "Anuluj"))
        self.s.wait_for(lambda: self.form() is None, OPEN, f'"{FORM}" to close on "Anuluj"')

    def answered_rows(self):
        """The ids of the rows the demo server answered to the filtered select."""
        asked = json.loads(self.s.server_log_lines("O''Brien")[-1].split(" Q: ", 1)[1],
                           strict=False)
        with open(self.s.server_log, encoding="utf-8", errors="replace") as log:
            for line in log:
                text = line.split(" A: ", 1)[1] if " A: " in line else ""
                if not text.startswith('{"id":%d,' % asked["id"]):
                    continue
                answer = json.loads(text, strict=False)
                if answer.get("id") == asked["id"]:
                    return [key for key in answer.get("data", {}) if key.isdigit()]
        raise StepFailure("the demo server's answer to the filtered select is not in its log")

    def grid_shows_filtered_rows(self):
        def grid():
            for table in self.grids(self.main):
                for index in range(min(table.get_child_count(), 60)):
                    cell = table.get_child_at_index(index)
                    if cell is None or self.s.role(cell) != "table column header":
                        break
                    if self.s.name(cell) == "Uwagi":
                        return table
            return None

        answered = self.answered_rows()
        if not answered:
            raise StepFailure(f'the demo server found no invoice remarked "{REMARK}" in the '
                              "default period (its seed holds one of yesterday)")
        table = self.s.wait_for(grid, OPEN, f'the grid of "{TAB}"')
        rows = self.s.wait_for(lambda: self.rows(table, {"Numer", "Uwagi"})[0] or None, OPEN,
                               f'the grid of "{TAB}" showing its rows')
        others = [row for row in rows if row.get("Uwagi") != REMARK]
        if others:
            raise StepFailure(f'the grid shows rows whose "Uwagi" is not "{REMARK}": {others}')
        if len(rows) != len(answered):
            raise StepFailure(f"the grid shows {len(rows)} rows, the server answered "
                              f"{len(answered)}")


def filters(s):
    r = FilterRoad(s)
    return [
        ("the login window appears", r.login_window_appears),
        ("the demo company fills in its user", r.demo_company_fills_in_the_user,
         r.type_demo_login),
        ("Zaloguj signs in as demo and shows the main window", r.sign_in),
        ("Sprzedaz > Zestawienie faktur asks its conditions first", r.open_entry),
        ("the form lies inside the screen with its buttons and fields", r.form_fits,
         lambda: None),
        ("the form takes the keys at once: Down and Up move its period", r.period_takes_the_keys,
         r.next_step_clicks),
        ("Anuluj cancels the window", r.cancel_cancels_window),
        ("Zapisz filtr saves the settings through form 43", r.settings_saved),
        ("a setting chosen under Zapisane ustawienia fills the form", r.saved_setting_chosen),
        ("the remark typed and Filtruj send the filtered select", r.filter_confirms),
        ("the grid shows only the filtered rows", r.grid_shows_filtered_rows),
        ("the main window closes and LOGOUT reaches the server", r.close_main_window),
    ]


if __name__ == "__main__":
    sys.exit(main({"filters": filters}))
