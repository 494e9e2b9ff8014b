#!/usr/bin/python3
"""An invoice's attached scan, driven through X input and read through the accessibility tree
and the screen's pixels, against a demo server that carries file parts.

  files  sign in as demo; "Sprzedaż > Faktury sprzedaży"; the keys walk the grid to the invoice
         of Pub O'Brien (net 340,00), Enter opens it; the tab "Skan" shows its delivery note's
         PDF fetched from the server (the page is not blank) with "Załącz plik" and "Odepnij
         plik" inside the window and apart; "Odepnij plik" asks first and "Nie", reached by
         keys, keeps the file; "Anuluj" closes the window
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from guilayer import StepFailure, main  # noqa: E402
from road import OPEN, SAVE, Road  # noqa: E402

CONTRACTOR = "Pub O'Brien Sp. z o.o."
NET = "340,00"
UNLINK_QUESTION = "Czy chcesz odpiąć załączony do dokumentu plik PDF ?"
SCAN_NAME = "WZ-14-12-2026.pdf"


def plain(text):
    """A figure as shown, without the group separators of any kind."""
    return "".join((text or "").split()).replace("\u00a0", "").replace("\u202f", "")


class FilesRoad(Road):
    """The steps of an invoice's attached scan."""

    def is_the_scanned_invoice(self, row):
        return row is not None and row.get("Kontrahent") == CONTRACTOR and \
            plain(row.get("Wartość netto")) == NET

    def keys_open_the_scanned_invoice(self):
        cell = self.first_data_cell(self.tab_grid)
        self.s.click_node(cell)
        self.s.wait_for(lambda: self.current_row(self.tab_grid), OPEN,
                        "the clicked invoice to become the grid's current row")
        self.s.key("Home")
        seen = []
        for _ in range(40):
            row = self.current_row(self.tab_grid)
            if self.is_the_scanned_invoice(row):
                break
            seen.append(row)
            before = row
            self.s.key("Down")
            self.s.wait_for(lambda: self.current_row(self.tab_grid) != before, OPEN,
                            "Down to move to the next invoice")
        else:
            raise StepFailure(f"Down never reaches the invoice of {CONTRACTOR} worth {NET} net; "
                              f"rows seen: {seen[:8]}")
        self.s.key("Return")
        self.editor = self.s.wait_for(self.edit_window, OPEN,
                                      "the invoice's edit window after Enter")

    def view_buttons(self):
        attach = self.button(self.editor, "Załącz plik")
        unlink = self.button(self.editor, "Odepnij plik")
        return (attach, unlink) if attach is not None and unlink is not None else None

    def scan_tab(self):
        """The tab "Skan", its caption numbered as the window numbers its tabs ("3. Skan")."""
        return self.s.find(self.editor, role="page tab",
                           predicate=lambda n: self.s.name(n).split(". ", 1)[-1] == "Skan")

    def scan_tab_shows_the_pdf(self):
        tab = self.s.wait_for(self.scan_tab, OPEN, 'the tab "Skan" on the invoice\'s window')
        self.click(tab, 'the tab "Skan"')
        self.s.wait_for(lambda: self.s.has_state(tab, "SELECTED"), OPEN,
                        'the tab "Skan" to be selected')
        self.s.wait_for(self.view_buttons, OPEN,
                        '"Załącz plik" and "Odepnij plik" on the tab "Skan"')
        # The view fetches the scan as the window opens, before its tab is shown.
        self.s.wait_for_log('"id":"file","action":"get"', OPEN,
                            "the scan's download from the demo server")

        def page_drawn():
            shown = self.s.find(self.editor, role="label",
                                predicate=lambda n: "Błąd" in (self.s.name(n) or "")
                                or "Brak" in (self.s.name(n) or ""))
            if shown is not None:
                raise StepFailure(f"the view says {self.s.name(shown)!r} instead of the PDF")
            return self.page_is_not_blank()

        self.s.wait_for(page_drawn, OPEN, "the scan's page drawn on the tab")

    def view_area(self):
        """The part of the window below the tab row and the view's buttons, above "Anuluj",
        left of the page's scroll bar."""
        tab = self.scan_tab()
        attach, unlink = self.view_buttons()
        cancel = self.button(self.editor, "Anuluj")
        if cancel is None:
            raise StepFailure('the invoice\'s window has no button "Anuluj" showing')
        wx, _, ww, _ = self.s.extents(self.editor)
        top = max(sum(self.s.extents(node)[1::2]) for node in (tab, attach, unlink)) + 8
        bottom = self.s.extents(cancel)[1] - 8
        return wx + 8, top, ww - 48, bottom - top

    def page_is_not_blank(self):
        """The scan's page: white paper, the grey band of its title (0.85 grey: 217) and the
        dark print of its text."""
        from Xlib import X
        x, y, w, h = self.view_area()
        if w < 50 or h < 50:
            raise StepFailure(f"the view's area is {w} x {h}")
        image = self.s.x.screen().root.get_image(x, y, w, h, X.ZPixmap, 0xFFFFFFFF)
        data = image.data
        paper = band = dark = 0
        for index in range(0, len(data) - 3, 4 * 3):
            blue, green, red = data[index], data[index + 1], data[index + 2]
            if max(red, green, blue) - min(red, green, blue) > 6:
                continue
            if red == 255:
                paper += 1
            elif 214 <= red <= 220:
                band += 1
            elif red < 100:
                dark += 1
        return paper > 2000 and band > 300 and dark > 30

    def view_fits(self):
        self.inside_screen(self.editor, "the invoice's window")
        wx, wy, ww, wh = self.s.extents(self.editor)
        boxes = []
        for button in self.view_buttons():
            name = self.s.name(button)
            self.inside_screen(button, f'the button "{name}"')
            x, y, w, h = self.s.extents(button)
            if x < wx or y < wy or x + w > wx + ww or y + h > wy + wh:
                raise StepFailure(f'"{name}" at {x},{y} size {w} x {h} lies outside its window '
                                  f"at {wx},{wy} size {ww} x {wh}")
            boxes.append((name, x, y, w, h))
        (a, ax, ay, aw, ah), (b, bx, by, bw, bh) = boxes
        if ax < bx + bw and bx < ax + aw and ay < by + bh and by < ay + ah:
            raise StepFailure(f'"{a}" at {ax},{ay} size {aw} x {ah} overlaps "{b}" at {bx},{by} '
                              f"size {bw} x {bh}")

    def question(self):
        for window in self.s.windows():
            if window == self.editor or window == self.main:
                continue
            for node in self.s.walk(window):
                if self.s.role(node) in ("label", "text") and \
                        UNLINK_QUESTION in (self.s.text(node) or self.s.name(node) or ""):
                    return window
        return None

    def unlink_asks_and_no_keeps(self):
        _, unlink = self.view_buttons()
        updates = len(self.s.server_log_lines('"action":"update"'))
        self.click(unlink, 'the button "Odepnij plik"')
        asked = self.s.wait_for(self.question, OPEN,
                                f'the question "{UNLINK_QUESTION}"')
        no = self.button(asked, "Nie")
        if no is None:
            raise StepFailure('the question has no button "Nie"')
        for _ in range(6):
            if self.s.has_state(no, "FOCUSED"):
                break
            self.s.key("Tab")
            self.s.wait_for(lambda: self.question() is not None, OPEN, "the question to stay")
        else:
            raise StepFailure('Tab never brings the focus to "Nie"')
        self.s.key("Return")
        self.s.wait_for(lambda: self.question() is None, OPEN, 'the question to close on "Nie"')
        if len(self.s.server_log_lines('"action":"update"')) != updates:
            raise StepFailure('"Nie" on the question sent an update')
        self.s.wait_for(lambda: self.view_buttons() is not None and self.page_is_not_blank(),
                        OPEN, "the scan to stay shown after Nie")

    def cancel_closes(self):
        self.press(self.editor, "Anuluj", "a")
        self.s.wait_for(lambda: self.edit_window() is None, SAVE,
                        'the invoice\'s window to close after "Anuluj"')


def files(s):
    r = FilesRoad(s)
    return [
        ("the login window appears", r.login_window_appears),
        ("the demo company fills in its user", r.demo_company_fills_in_the_user,
         r.type_demo_login),
        ("Zaloguj signs in as demo and shows the main window", r.sign_in),
        ("Sprzedaz > Faktury sprzedazy opens as a tab", r.open_invoices),
        ("the keys reach the scanned invoice and Enter opens it",
         r.keys_open_the_scanned_invoice),
        ("the tab Skan shows the scan fetched from the server", r.scan_tab_shows_the_pdf),
        ("the view and its buttons lie inside the window, apart", r.view_fits, lambda: None),
        ("Odepnij plik asks first and Nie keeps the file", r.unlink_asks_and_no_keeps),
        ("Anuluj closes the invoice's window", r.cancel_closes),
        ("the main window closes and LOGOUT reaches the server", r.close_main_window),
    ]


if __name__ == "__main__":
    sys.exit(main({"files": files}, framing="extended"))
