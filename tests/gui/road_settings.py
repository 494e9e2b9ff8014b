#!/usr/bin/python3
"""The invoices' sums by contractor, their sales by period and the column chooser left by
Escape, driven through X input and read through the accessibility tree.

  settings  sign in as demo; "Sprzedaż > Faktury sprzedaży": "Dane > Sprzedaż wg kontrahentów"
            opens a window of the invoices beside their sums by contractor, whose lines name the
            contractors (not their numbers), one line each; "Sprzedaż > Sprzedaż w okresach"
            asks "Ustawienia raportu" with a "Przedział czasowy": "Tydzień" typed and taken by
            Enter, "Filtruj" counts the rows with that grain (the viewer speaks the second
            protocol level) and the report asks its rows by week and shows each invoice's net
            value in its ISO week's column alone, weeks in order; "Kartoteki > Kontrahenci" as a
            tab; "Menadżer kolumn" of the header's menu opens the column chooser, and "Usuń <-"
            on "Miejscowość" takes the column off the grid at once; Escape closes the chooser
            and the grid shows the column again where it stood; sorted by "Nazwa" and closed,
            the tab writes the browse settings with the column list as it was before
"""

import datetime
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from guilayer import StepFailure, main  # noqa: E402
from road import OPEN, Road, polish_key  # noqa: E402

CONTRACTORS = "Kontrahenci"
CHOOSER = "Kontrahenci - ustawienia kolumn"
COLUMN = "Miejscowość"
FIELD = "city"
# The chosen columns' list names each column after its register.
CHOSEN = "Kontrahenci." + COLUMN
COLUMN_LIST = re.compile(r'column_list\\*":\[([^\]]*)\]')
GROUP_SALES = "Sprzedaż wg kontrahentów"
GROUPED = "Kontrahent"
PERIOD_SALES = "Sprzedaż w okresach"
SETTINGS_FORM = "Ustawienia raportu"
GRAIN = "Przedział czasowy"
# The week grain, its constant's id and caption: two weeks of invoices fall in two or three
# weeks, whose columns are titled "tydz. 50 2026" (ISO weeks).
WEEK_GRAIN = ("134", "Tydzień")
ISSUED = "Data wystawienia"
NET = "Wartość netto"
COUNT_REQUEST = '"select_count":"1"'


class SettingsRoad(Road):
    """The steps of the column chooser and of the group component."""

    def headers(self, grid):
        names = []
        while len(names) < grid.get_child_count():
            cell = grid.get_child_at_index(len(names))
            if cell is None or self.s.role(cell) != "table column header":
                break
            names.append(self.s.name(cell))
        return names

    def chooser(self):
        return self.s.find_window(title=CHOOSER)

    def shows_column(self, shown, what):
        self.s.wait_for(lambda: (COLUMN in self.headers(self.tab_grid)) == shown or None, OPEN,
                        what)

    def chooser_removes_column(self):
        self.shows_column(True, f'the column "{COLUMN}" in the contractors\' grid')
        self.settings_before = len(self.s.server_log_lines("column_list"))
        self.shown_before = [name for name in self.headers(self.tab_grid) if name]
        # The header's menu is a popup of the X screen that the accessibility tree does not
        # show: it lists "Sortuj", "Ukryj kolumnę", "Menadżer kolumn", "Przywróć domyślne".
        x, y, w, h = self.s.extents(self.header(COLUMN))
        before = len(self.s.popups())
        self.s.click(x + w // 2, y + h // 2, button=3)
        self.s.wait_for(lambda: len(self.s.popups()) > before, OPEN,
                        f'the menu of a right click on the header "{COLUMN}"')
        for _ in range(3):
            self.s.key("Down")
        self.s.key("Return")
        chooser = self.s.wait_for(self.chooser, OPEN, f'the window "{CHOOSER}"')
        self.inside_screen(chooser, "the column chooser")
        chosen = self.s.wait_for(
            lambda: self.s.find(self.chooser(), name=CHOSEN, role="list item"), OPEN,
            f'"{CHOSEN}" among the chosen columns')
        self.click(chosen, f'the chosen column "{CHOSEN}"')
        self.s.wait_for(lambda: self.s.has_state(chosen, "SELECTED") or None, OPEN,
                        f'"{CHOSEN}" selected among the chosen columns')
        self.click(self.button(chooser, "Usuń <-"), 'the button "Usuń <-"')
        # The chooser's changes show on the grid while it is open.
        self.shows_column(False, f'the column "{COLUMN}" taken off the grid by "Usuń <-"')

    def escape_puts_column_back(self):
        self.s.key("Escape")
        self.s.wait_for(lambda: self.chooser() is None or None, OPEN,
                        "the column chooser to close on Escape")
        self.s.wait_for(
            lambda: [name for name in self.headers(self.tab_grid) if name] == self.shown_before
            or None, OPEN, f'the column "{COLUMN}" back on the grid where it stood, after Escape')

    def names_sorted(self):
        names = [row.get("Nazwa", "") for row in self.rows(self.tab_grid, {"Nazwa"})[0]]
        return len(names) > 1 and names == sorted(names, key=polish_key)

    def closing_keeps_column(self):
        # Settings the same as the saved ones are not written again: the sort by "Nazwa" makes
        # the next save one that is.
        if self.names_sorted():
            raise StepFailure("the contractors' names are shown in order before any sort")
        self.s.click_node(self.header("Nazwa"))
        self.s.wait_for(self.names_sorted, OPEN, 'the contractors sorted by "Nazwa"')
        tab = next((n for n in self.s.find_all(self.main, role="page tab")
                    if self.s.name(n).startswith(CONTRACTORS)), None)
        if tab is None:
            raise StepFailure(f'no tab "{CONTRACTORS}" on the main window')
        x, y, w, h = self.s.extents(tab)
        self.s.click(x + w // 2, y + h // 2, button=2)
        written = self.s.wait_for(
            lambda: self.s.server_log_lines("column_list")[self.settings_before:] or None, OPEN,
            "the browse settings written on closing the tab")
        # The columns as the grid showed them before the chooser opened, by their fields.
        fields = dict(self.company("SELECT title, fieldname FROM sys_field "
                                   "WHERE id_sys_option = 1001"))
        missing = [name for name in self.shown_before if name not in fields]
        if missing:
            raise StepFailure(f"the contractors' grid shows columns {missing} that are no "
                              "fields of the register")
        old = [fields[name] for name in self.shown_before]
        # Every write since the chooser opened, the one on closing last, lists them as they were.
        for line in written:
            # The settings travel as a JSON text inside the request: their quotes escaped.
            listed = COLUMN_LIST.search(line)
            columns = re.findall(r"[a-z_]+", listed.group(1)) if listed else []
            if columns != old:
                raise StepFailure(f"the browse settings written list the columns {columns}, "
                                  f"not {old} as they were before the chooser left by Escape")
        if "column_to_sort" not in written[-1]:
            raise StepFailure("the browse settings written on closing hold no sort")

    def sums_window(self):
        return self.s.find_window(title=GROUP_SALES)

    def open_group_sales(self):
        self.open_invoices()
        self.row_menu_entry("Dane", GROUP_SALES)
        window = self.s.wait_for(self.sums_window, OPEN, f'the window "{GROUP_SALES}"')
        self.inside_screen(window, f'the window "{GROUP_SALES}"')

    def group_lines_named(self):
        titles = dict(self.company(
            "SELECT fieldname, title FROM sys_field WHERE id_sys_option = 1004 "
            "AND fieldname IN ('amount_net', 'amount_gross')"))
        wanted = [GROUPED, titles.get("amount_net"), titles.get("amount_gross")]

        def lines():
            for grid in self.grids(self.sums_window()):
                if [name for name in self.headers(grid) if name] == wanted:
                    rows, _ = self.rows(grid, {GROUPED})
                    if rows:
                        return [row.get(GROUPED, "") for row in rows]
            return None

        shown = self.s.wait_for(lines, OPEN, f"the sums' lines under the columns {wanted}")
        names = {name for name, in self.company("SELECT name FROM contractor")}
        ids = {str(key) for key, in self.company("SELECT id FROM contractor")}
        if any(text in ids or text not in names for text in shown):
            raise StepFailure(f"the sums' lines show {shown}, not the contractors' names")
        if len(set(shown)) != len(shown):
            raise StepFailure(f"the sums' lines show a contractor twice: {shown}")
        if not self.s.close_window(GROUP_SALES):
            raise StepFailure(f'no shown X window is titled "{GROUP_SALES}"')
        self.s.wait_for(lambda: self.sums_window() is None or None, OPEN,
                        f'the window "{GROUP_SALES}" to close')

    def settings_form(self):
        """The report's settings: a window titled as the form, with "Filtruj"."""
        for window in self.s.windows():
            if self.s.find(window, role="menu bar"):
                continue
            if self.button(window, "Filtruj") and self.s.find(window, name=SETTINGS_FORM):
                return window
        return None

    def open_period_sales(self):
        self.log_before = len(self.s.server_log_lines('"name":"invoice"'))
        self.open_menu_entry("Sprzedaż", PERIOD_SALES)
        form = self.s.wait_for(self.settings_form, OPEN,
                               f'"{SETTINGS_FORM}" with "Filtruj" before the report opens')
        self.inside_screen(form, f'"{SETTINGS_FORM}"')
        if self.field(form, GRAIN) is None:
            raise StepFailure(f'"{SETTINGS_FORM}" of the report has no editor "{GRAIN}"')

    def grain_chosen(self):
        form = self.settings_form()
        grain, caption = WEEK_GRAIN
        field = self.focus_field(form, GRAIN)
        if (self.s.text(field) or "") == caption:
            raise StepFailure(f'"{GRAIN}" reads "{caption}" before it was chosen')
        self.s.type_text(caption[:3])

        def listed():
            for window in self.s.windows():
                if window in (self.main, form):
                    continue
                for grid in self.grids(window):
                    if any(row.get("Nazwa") == caption or caption in row.values()
                           for row in self.rows(grid)[0]):
                        return window
            return None

        self.s.wait_for(listed, OPEN, f'the list under "{GRAIN}" to offer "{caption}"')
        self.s.key("Return")
        self.s.wait_for(lambda: (self.s.text(field) or "") == caption and listed() is None,
                        OPEN, f'"{GRAIN}" to read "{caption}" and its list to close after Enter')
        self.counts_before = len(self.s.server_log_lines(COUNT_REQUEST))
        self.click(self.button(form, "Filtruj"), 'the button "Filtruj"')
        self.s.wait_for(lambda: self.settings_form() is None, OPEN,
                        f'"{SETTINGS_FORM}" to close on "Filtruj"')
        # The rows the report would read are counted first, with the grain the form shows.
        counts = [line for line in self.s.server_log_lines(COUNT_REQUEST)[self.counts_before:]
                  if '"name":"invoice"' in line]
        if not counts:
            raise StepFailure('no row count of the invoices reached the server on "Filtruj"')
        for line in counts:
            if f'"grain_type":"{grain}"' not in line:
                raise StepFailure(f'the row count asked on "Filtruj" does not carry the chosen '
                                  f'grain "{grain}": {line}')

    def periods_follow_grain(self):
        grain, _ = WEEK_GRAIN
        selects = self.s.wait_for(
            lambda: [line for line in self.s.server_log_lines('"name":"invoice"')[self.log_before:]
                     if COUNT_REQUEST not in line and '"pivot"' in line] or None, OPEN,
            "the report's rows asked with its pivot")
        if any(f'"grain_type":"{grain}"' not in line for line in selects):
            raise StepFailure(f'the report\'s rows were asked without the grain "{grain}": '
                              f"{selects}")

        def tab_grid():
            tab = self.s.find(self.main, name=PERIOD_SALES, role="page tab")
            if tab is None or not self.s.has_state(tab, "SELECTED"):
                return None
            for grid in self.grids(self.main):
                if ISSUED in self.headers(grid) and self.first_data_cell(grid):
                    return grid
            return None

        grid = self.s.wait_for(tab_grid, OPEN, f'the tab "{PERIOD_SALES}" showing its rows')

        def week_of(text):
            # The grid shows a date as yyyy-mm-dd.
            try:
                year, week, _ = datetime.date.fromisoformat(text).isocalendar()
            except ValueError:
                return None
            return f"tydz. {week} {year}"

        def weeks_shown():
            headers = [name for name in self.headers(grid) if name]
            periods = [name for name in headers if re.fullmatch(r"tydz\. \d+ \d{4}", name)]
            rows = self.rows(grid, {ISSUED, NET, *periods})[0]
            return (periods, rows) if periods and rows else None

        periods, rows = self.s.wait_for(weeks_shown, OPEN,
                                        "the report's columns of weeks beside its rows")
        wanted = {week_of(row.get(ISSUED, "")) for row in rows}
        if None in wanted or set(periods) != wanted:
            raise StepFailure(f"the report shows the week columns {periods} for rows issued "
                              f"in {sorted(w for w in wanted if w)}")
        # Weeks in time order, each row's net value in its own week's column alone.
        if periods != sorted(periods, key=lambda p: (p.split()[2], int(p.split()[1]))):
            raise StepFailure(f"the report's week columns are not in time order: {periods}")
        for row in rows:
            own = week_of(row[ISSUED])
            if row.get(own) != row.get(NET) or any(row.get(p) for p in periods if p != own):
                raise StepFailure(f"a row's net value does not stand in its week's column "
                                  f"alone: {row}")


def settings(s):
    # The report's rows are counted before they are read only by a server of the second
    # protocol level.
    s.viewer_switches = ["-new_protocol"]
    r = SettingsRoad(s)
    return [
        ("the login window appears", r.login_window_appears),
        ("the demo company fills in its user", r.demo_company_fills_in_the_user,
         r.type_demo_login),
        ("Zaloguj signs in as demo and shows the main window", r.sign_in),
        ("Dane > Sprzedaz wg kontrahentow of the invoices opens their sums",
         r.open_group_sales),
        ("the sums' lines name the contractors, one line each", r.group_lines_named),
        ("Sprzedaz > Sprzedaz w okresach asks its settings with a time grain",
         r.open_period_sales),
        ("the week chosen as the grain is carried by the row count of Filtruj",
         r.grain_chosen),
        ("the report's rows are asked by week and shown in one column per week",
         r.periods_follow_grain),
        ("Kartoteki > Kontrahenci opens as a tab", r.open_contractors),
        ("Menadzer kolumn of the header opens the chooser; Usun takes Miejscowosc off the grid",
         r.chooser_removes_column),
        ("Escape closes the chooser and the grid shows Miejscowosc again where it stood",
         r.escape_puts_column_back),
        ("the tab closed after a sort writes the settings with the column list as it was",
         r.closing_keeps_column),
        ("the main window closes and LOGOUT reaches the server", r.close_main_window),
    ]


if __name__ == "__main__":
    sys.exit(main({"settings": settings}))
