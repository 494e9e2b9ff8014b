#!/usr/bin/python3
"""A goods item's packaging, a sub-table laid out field by field that the goods' form does not
place, through the real program.

  actions   sign in as demo; "Kartoteki > Towary" as a tab, the goods of the group "Herbaty"
            beside the groups' tree (Right on "Towary handlowe" shows it); a click on "Herbata czarna liściasta 100 g" and Enter
            open its window; Alt+2 shows its tab "2. Pozostałe", where the
            packaging's fields stand one by one with the values of its only row; a changed
            "Masa brutto (g)" and "Zapisz" write the goods item with its packaging as an array
            of one row without an id; F7 ("Wykonaj") opens "Kalkulator ceny sprzedaży",
            whose script works the sale prices out from a typed purchase price, markup and VAT
            rate: the price the focus lands on reads and paints with its decimal comma, and
            Home and a digit in a price it filled put the digit in front; the calculator closes
            writing nothing; "Kartoteki > Kontrahenci (podgląd)", whose
            browse hides editing, offers no "Popraw", and Enter and a double click show a
            contractor read-only: no "Zapisz", "Nazwa" not open to typing
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from guilayer import StepFailure, main  # noqa: E402
from road import OPEN, SAVE, Road  # noqa: E402

TEA = "Herbata czarna liściasta 100 g"
# The packaging of the tea as the demo company holds it.
PACKAGING = {"Długość opakowania (mm)": "120", "Szerokość opakowania (mm)": "70",
             "Wysokość opakowania (mm)": "160", "Masa brutto (g)": "135"}
OTHERS = "2. Pozostałe"


class ActionsRoad(Road):
    """The steps of a record's fields that no form places."""

    def goods_grid(self):
        for grid in self.grids(self.main):
            if self.s.find(grid, name="Jednostka", role="table column header") and \
                    self.tea_cell(grid):
                return grid
        return None

    def tea_cell(self, grid):
        for index in range(min(grid.get_child_count(), 400)):
            cell = grid.get_child_at_index(index)
            if cell is not None and self.s.role(cell) == "table cell" and \
                    self.s.name(cell) == TEA:
                return cell
        return None

    def group_line(self, name):
        """The line of the groups' tree beside the goods that reads as the name."""
        for grid in self.grids(self.main):
            if self.s.find(grid, name="Jednostka", role="table column header"):
                continue
            for index in range(min(grid.get_child_count(), 200)):
                cell = grid.get_child_at_index(index)
                if cell is not None and (self.s.name(cell) or "").strip() == name:
                    return cell
        return None

    def open_goods(self):
        """The goods beside their groups: the tea is one of the goods of "Herbaty"."""
        self.open_from_menu("Kartoteki", "Towary", "Towary")
        # A real company's tree shows its top groups closed: Right opens the teas' one.
        trade = self.s.wait_for(lambda: self.group_line("Towary handlowe"), OPEN,
                                'the group "Towary handlowe" in the tree beside the goods')
        self.click(trade, 'the group "Towary handlowe"')
        self.s.key("Right")
        teas = self.s.wait_for(lambda: self.group_line("Herbaty"), OPEN,
                               'the group "Herbaty" shown by Right on "Towary handlowe"')
        self.click(teas, 'the group "Herbaty"')
        self.goods = self.s.wait_for(self.goods_grid, OPEN,
                                     f'the goods of "Herbaty" showing "{TEA}"')

    def tea_current(self):
        self.click(self.tea_cell(self.goods), f'the goods item "{TEA}"')
        self.s.wait_for(lambda: (self.current_row(self.goods) or {}).get("Nazwa") == TEA, OPEN,
                        f'"{TEA}" to become the grid\'s current row')

    def tea_opens(self):
        """A click on the tea gives the goods' grid the keyboard: Enter edits the tea, not the
        group of the tree beside it."""
        self.tea_current()
        self.s.key("Return")
        self.editor = self.s.wait_for(self.edit_window, OPEN,
                                      f'the window of "{TEA}" with "Zapisz" after a click and '
                                      "Enter")

    def tea_opens_by_popraw(self):
        """The way round: the goods' own "Popraw" (the panel right of the groups' one)."""
        if self.edit_window() is not None:
            self.s.key("Escape")
        self.tea_current()
        gx = self.s.extents(self.goods)[0]
        edit = next((b for b in self.s.find_all(self.main, name="Popraw", role="push button")
                     if self.s.extents(b)[0] >= gx and self.s.extents(b)[2] > 0), None)
        if edit is None:
            raise StepFailure('the goods\' panel shows no button "Popraw"')
        self.click(edit, 'the goods\' "Popraw"')
        self.editor = self.s.wait_for(self.edit_window, OPEN,
                                      f'the window of "{TEA}" with "Zapisz" after "Popraw"')

    def preview_window(self):
        """A window other than the main one whose "Nazwa" shows the tea and takes no typing."""
        for window in self.s.windows():
            if window == self.main or self.s.find(window, role="menu bar"):
                continue
            edit = self.field(window, "Nazwa")
            if edit is not None and (self.s.text(edit) or "") == TEA:
                return window, edit
        return None

    def f5_shows_read_only(self):
        self.tea_current()
        self.s.key("F5")
        window, edit = self.s.wait_for(self.preview_window, OPEN,
                                       f'the window of "{TEA}" shown by F5 ("Pokaż")')
        if self.s.has_state(edit, "EDITABLE") and not self.s.has_state(edit, "READ_ONLY"):
            raise StepFailure(f'F5 shows "{TEA}" with "Nazwa" open to typing')
        self.s.key("Escape")
        self.s.wait_for(lambda: self.preview_window() is None, OPEN,
                        f'the read-only window of "{TEA}" to close on Escape without a question')

    def no_preview_left(self):
        if self.preview_window() is not None:
            raise StepFailure("the read-only window is still open")

    def others_tab(self):
        node = self.s.find(self.editor, name=OTHERS, role="page tab")
        return node if node is not None and self.s.has_state(node, "SELECTED") else None

    def others_by_keys(self):
        if self.s.find(self.editor, name=OTHERS, role="page tab") is None:
            raise StepFailure(f'the goods item\'s window has no tab "{OTHERS}"')
        self.s.key("alt+2")
        self.s.wait_for(self.others_tab, OPEN, f'the tab "{OTHERS}" in front after Alt+2')

    def others_by_click(self):
        """The way round a tab that Alt+2 did not bring to the front: a click on it."""
        tab = self.s.find(self.editor, name=OTHERS, role="page tab")
        if tab is None:
            raise StepFailure(f'the goods item\'s window has no tab "{OTHERS}"')
        self.click(tab, f'the tab "{OTHERS}"')
        self.s.wait_for(self.others_tab, OPEN, f'the tab "{OTHERS}" in front after a click')

    def packaging_shown(self):
        for caption, wanted in PACKAGING.items():
            edit = self.s.wait_for(lambda: self.field(self.editor, caption), OPEN,
                                   f'the field "{caption}" on "{OTHERS}"')
            self.s.wait_for(lambda: (self.s.text(edit) or "").strip() == wanted, OPEN,
                            f'the field "{caption}" to read {wanted!r} (it reads '
                            f'{self.s.text(edit)!r})')
        if self.field(self.editor, "Opakowanie") is not None:
            raise StepFailure('the packaging stands as one field "Opakowanie" beside its own '
                              "fields")

    def packaging_saved(self):
        caption = "Masa brutto (g)"
        edit = self.focus_field(self.editor, caption)
        self.s.key("End")
        for _ in PACKAGING[caption]:
            self.s.key("BackSpace")
        self.s.type_text("140")
        self.s.wait_for(lambda: (self.s.text(edit) or "").strip() == "140", OPEN,
                        f'the field "{caption}" to read "140" (it reads {self.s.text(edit)!r})')
        goods_update = '"action":"update","data":{"name":"goods"'
        before = len(self.s.server_log_lines(goods_update))
        self.press(self.editor, "Zapisz", "z")
        self.s.wait_for(lambda: self.edit_window() is None, SAVE,
                        'the goods item\'s window to close after "Zapisz"')
        self.s.wait_for_log(goods_update, SAVE, "the goods item's update at the demo server",
                            after=before)
        update = self.s.server_log_lines(goods_update)[-1]
        start = update.find('"packaging":[{')
        if start < 0:
            raise StepFailure(f'the update carries no "packaging" array: {update[:400]}')
        rows = update[start:update.find("]", start) + 1]
        if '"id"' in rows or rows.count("{") != 1 or '"gross_weight_g":' not in rows or \
                "140" not in rows or '"length_mm":' not in rows:
            raise StepFailure(f"the update does not write the packaging's one row, without an "
                              f'id, with "gross_weight_g" 140 and its length kept: {rows}')


class CalculatorSteps:
    """The goods' price calculator: a form of its own that writes nothing."""

    CALCULATOR = "Kalkulator ceny sprzedaży"
    TYPED = (("Cena zakupu netto", "37,60"), ("Narzut (%)", "30"), ("Stawka VAT (%)", "23"))
    PRICES = {"Cena sprzedaży netto": "48,88", "Cena sprzedaży brutto": "60,12"}

    def calculator_window(self):
        for window in self.s.windows():
            if window != self.main and self.field(window, "Cena sprzedaży brutto") is not None:
                return window
        return None

    def calculator_opens(self):
        """F7 runs the first action of "Wykonaj", which the goods' half-wide panel folds away."""
        self.tea_current()
        self.s.key("F7")
        self.calculator = self.s.wait_for(self.calculator_window, OPEN,
                                          f'the window of "{self.CALCULATOR}" after F7')
        self.inside_screen(self.calculator, f'the window of "{self.CALCULATOR}"')

    def calculator_works_the_prices_out(self):
        scripts = len(self.s.server_log_lines('"script"'))
        for caption, text in self.TYPED:
            edit = self.focus_field(self.calculator, caption)
            self.s.type_text(text)
            self.s.wait_for(lambda: (self.s.text(edit) or "").strip() == text, OPEN,
                            f'the field "{caption}" to read {text!r}')
            self.s.key("Tab")
        for caption, wanted in self.PRICES.items():
            edit = self.field(self.calculator, caption)
            self.s.wait_for(lambda: wanted in (self.s.text(edit) or ""), OPEN,
                            f'the field "{caption}" to read {wanted} (it reads '
                            f'{self.s.text(edit)!r})')
        if len(self.s.server_log_lines('"script"')) == scripts:
            raise StepFailure("the prices were worked out without the form's script")

    def focused_price_reads_polish(self):
        """Tab from the VAT rate has the script fill the prices and puts the focus on one: that
        price reads out, and paints, with its decimal comma before the focus leaves it."""
        edits = {caption: self.field(self.calculator, caption) for caption in self.PRICES}
        focused = [caption for caption, edit in edits.items()
                   if edit is not None and self.s.has_state(edit, "FOCUSED")]
        if not focused:
            raise StepFailure("neither sale price has the focus after Tab from the VAT rate")
        caption = focused[0]
        edit = edits[caption]
        wanted = self.PRICES[caption]
        self.s.wait_for(lambda: (self.s.text(edit) or "").strip() == wanted, OPEN,
                        f'the focused "{caption}" to read {wanted} (it reads '
                        f"{self.s.text(edit)!r})")
        # Tab selected the text; End takes the selection off, so the digits paint dark.
        self.s.key("End")
        mark = self.s.wait_for(lambda: self.decimal_mark(edit), OPEN,
                               f'the digits of the focused "{caption}" painted unselected')
        if mark != "comma":
            raise StepFailure(f'the focused "{caption}" paints its decimal separator as a '
                              f"{mark}, not a comma")
        if not self.s.has_state(edit, "FOCUSED"):
            raise StepFailure(f'"{caption}" lost the focus while it was read')

    def home_goes_to_the_start_of_a_filled_price(self):
        """A price in thousands that the script fills as a click moves the focus to it: Home and
        a digit put the digit in front, as in a text the user typed."""
        purchase = self.focus_field(self.calculator, "Cena zakupu netto")
        self.s.key("End")
        self.s.key("shift+Home")
        self.s.type_text("1000")
        self.s.wait_for(lambda: (self.s.text(purchase) or "").strip() == "1000", OPEN,
                        '"Cena zakupu netto" to read 1000')
        net = self.focus_field(self.calculator, "Cena sprzedaży netto")

        def reads(wanted):
            return (self.s.text(net) or "").replace("\xa0", " ").strip() == wanted

        self.s.wait_for(lambda: reads("1 300,00"), OPEN,
                        f'"Cena sprzedaży netto" to read 1 300,00 (it reads '
                        f"{self.s.text(net)!r})")
        self.s.key("Home")
        self.s.type_text("2")
        self.s.wait_for(lambda: reads("21 300,00"), OPEN,
                        f'Home and 2 in "Cena sprzedaży netto" to give 21 300,00 (it reads '
                        f"{self.s.text(net)!r})")

    def decimal_mark(self, edit):
        """The low mark between the digits of the edit's painted number: "comma" when it
        reaches below the digits' baseline, "dot" when it does not; None while the edit shows
        no digits on both sides of one such mark."""
        from Xlib import X
        x, y, w, h = self.s.extents(edit)
        data = self.s.x.screen().root.get_image(x, y, w, h, X.ZPixmap, 0xFFFFFFFF).data

        def dark(column, row):
            i = (row * w + column) * 4
            return data[i + 2] * 299 + data[i + 1] * 587 + data[i] * 114 < 100000

        rows = range(1, h - 1)
        inked = [[r for r in rows if dark(c, r)] for c in range(w)]
        # Runs of inked columns: glyphs (the caret is one of them, as high as the line).
        glyphs, start = [], None
        for c in range(w + 1):
            if c < w and inked[c]:
                start = c if start is None else start
            elif start is not None:
                ink = [r for k in range(start, c) for r in inked[k]]
                glyphs.append((c - start, min(ink), max(ink)))
                start = None
        digits = [g for g in glyphs if g[0] >= 4]
        if len(digits) < 2:
            return None
        bottoms = [g[2] for g in digits]
        baseline = max(set(bottoms), key=bottoms.count)
        middle = (min(g[1] for g in digits) + baseline) / 2
        marks = [g for g in glyphs if g[0] < 4 and g[1] > middle]
        if len(marks) != 1:
            return None
        return "comma" if marks[0][2] > baseline else "dot"

    def calculator_closes_writing_nothing(self):
        writes = len(self.s.server_log_lines('"action":"insert"')) + \
            len(self.s.server_log_lines('"action":"update"'))
        self.press(self.calculator, "Zapisz", "z")
        self.s.wait_for(lambda: self.calculator_window() is None, OPEN,
                        f'the window of "{self.CALCULATOR}" to close after "Zapisz"')
        # The close comes after anything the window sent.
        if len(self.s.server_log_lines('"action":"insert"')) + \
                len(self.s.server_log_lines('"action":"update"')) != writes:
            raise StepFailure("the price calculator wrote a row")


class PreviewBrowseSteps:
    """The contractors' browse whose component hides the edit action."""

    TAB = "Kontrahenci (podgląd)"

    def open_preview_browse(self):
        self.open_from_menu("Kartoteki", self.TAB, self.TAB)

        def shown_grid():
            # The goods' tab stays open behind this one: only a grid on the screen counts.
            return next((g for g in self.grids(self.main)
                         if self.s.has_state(g, "SHOWING") and self.first_data_cell(g)), None)

        self.tab_grid = self.s.wait_for(shown_grid, OPEN, f'the grid of "{self.TAB}" on the '
                                        "screen")

    def no_edit_button(self):
        shown = [b for b in self.s.find_all(self.main, name="Popraw", role="push button")
                 if self.s.has_state(b, "SHOWING") and self.s.extents(b)[2] > 0]
        if shown:
            raise StepFailure(f'"{self.TAB}" offers "Popraw" though its browse hides editing')

    def contractor_window(self, name):
        """A window other than the main one whose "Nazwa" shows the contractor."""
        for window in self.s.windows():
            if window == self.main or self.s.find(window, role="menu bar"):
                continue
            edit = self.field(window, "Nazwa")
            if edit is not None and (self.s.text(edit) or "").strip() == name:
                return window, edit
        return None

    def shows_read_only(self, how):
        """The current contractor's window opened by the way given: read-only, closed by
        Escape."""
        row = self.s.wait_for(lambda: self.current_row(self.tab_grid), OPEN,
                              "the clicked contractor to become the grid's current row")
        name = (row.get("Nazwa") or "").strip()
        how()
        window, edit = self.s.wait_for(lambda: self.contractor_window(name), OPEN,
                                       f'the window of "{name}"')
        if self.button(window, "Zapisz") is not None:
            raise StepFailure(f'"{self.TAB}" opens "{name}" with "Zapisz", for editing')
        if self.s.has_state(edit, "EDITABLE") and self.s.has_state(edit, "ENABLED") and \
                not self.s.has_state(edit, "READ_ONLY"):
            raise StepFailure(f'"{self.TAB}" opens "{name}" with "Nazwa" open to typing')
        self.s.key("Escape")
        self.s.wait_for(lambda: self.contractor_window(name) is None, OPEN,
                        f'the read-only window of "{name}" to close on Escape')

    def enter_previews(self):
        self.click(self.first_data_cell(self.tab_grid), f'the first contractor of "{self.TAB}"')
        self.shows_read_only(lambda: self.s.key("Return"))

    def double_click_previews(self):
        cell = self.first_data_cell(self.tab_grid)
        self.click(cell, f'the first contractor of "{self.TAB}"')
        self.shows_read_only(lambda: self.click(cell, "the contractor", double=True))


class ActionsRoadWithPreview(PreviewBrowseSteps, CalculatorSteps, ActionsRoad):
    pass


def actions(s):
    r = ActionsRoadWithPreview(s)
    return [
        ("the login window appears", r.login_window_appears),
        ("the demo company fills in its user", r.demo_company_fills_in_the_user,
         r.type_demo_login),
        ("Zaloguj signs in as demo and shows the main window", r.sign_in),
        ("Kartoteki > Towary opens as a tab with the goods", r.open_goods),
        ("a click on the tea and Enter open the goods item's window", r.tea_opens,
         r.tea_opens_by_popraw),
        ("Alt+2 shows the tab of the fields no form places", r.others_by_keys,
         r.others_by_click),
        ("the packaging's fields show its only row one by one", r.packaging_shown),
        ("Zapisz writes the packaging as one row without an id", r.packaging_saved),
        ("F7 on the goods opens the price calculator", r.calculator_opens),
        ("the calculator's script works the sale prices out", r.calculator_works_the_prices_out),
        ("the focused price the script filled shows its decimal comma",
         r.focused_price_reads_polish),
        ("Home and a digit in a price the script filled go to its start",
         r.home_goes_to_the_start_of_a_filled_price),
        ("Zapisz closes the calculator and writes nothing", r.calculator_closes_writing_nothing),
        ("Kartoteki > Kontrahenci (podgląd) opens as a tab", r.open_preview_browse),
        ("the read-only contractors offer no Popraw", r.no_edit_button),
        ("Enter shows a contractor read-only", r.enter_previews),
        ("a double click shows a contractor read-only", r.double_click_previews),
        ("the main window closes and LOGOUT reaches the server", r.close_main_window),
    ]


if __name__ == "__main__":
    sys.exit(main({"actions": actions}))
