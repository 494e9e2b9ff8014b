#!/usr/bin/python3
"""An invoice's attached scan, driven through X input and read through the accessibility tree
and the screen's pixels, against a demo server that carries file parts.

  files  sign in as demo; "Sprzedaż > Faktury sprzedaży"; the keys walk the grid to the invoice
         of Pub O'Brien (net 340,00), Enter opens it; the tab "Skan" shows its delivery note's
         PDF fetched from the server (the page is not blank) with "Załącz plik" and "Odepnij
         plik" inside the window and apart; "Odepnij plik" asks first and "Nie", reached by
         keys, keeps the file; "Załącz plik", reached by Tab and pressed by Space, with a path
         typed into the file dialog sends the
         file as a new file row, shows it, removes the source and disables "Anuluj"; "Zapisz"
         stores it; the invoice's row shows the new file's name under "Skan dokumentu", and
         the invoice opened again shows it from the cache without a download; with its copy
         gone from the cache the invoice, opened again, fetches the scan slowly (the demo
         server sends files at 256 KiB/s here), and "Przerwij" on the
         progress panel logs the transfer out at the server, leaves no part of the file in the
         cache and says the file is missing; the window and the program go on as before
"""

import json
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from guilayer import StepFailure, main  # noqa: E402
from road import OPEN, SAVE, Road, demo_on_invoices  # noqa: E402

CONTRACTOR = "Pub O'Brien Sp. z o.o."
NET = "340,00"
# The scanned invoice: the third of the company (its number follows the year it was seeded in).
SCANNED_ID = (2000 << 32) + 3
SCAN_COLUMN = "Skan dokumentu"
UNLINK_QUESTION = "Czy chcesz odpiąć załączony do dokumentu plik PDF ?"
SEED = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools",
                    "demo-server", "seed", "34_files.sql")
# The next delivery note, scanned to be attached: the seeded scan's bytes under a new name, made
# as large as a scan at a high resolution by a comment after them (the end of the file, which a
# reader reads first, is repeated after it).
NEW_SCAN = "WZ-15-12-2026.pdf"
SCAN_PADDING = 3 * 1024 * 1024
# Files leave the demo server this slowly, so that a download can be cancelled.
FILE_RATE_KIB = 256
os.environ["VIEWER_DEMO_FILE_RATE"] = str(FILE_RATE_KIB)


def logged_json(line, mark):
    """The JSON of a logged request (" Q: ") or answer (" A: "), without the note on its file
    part that may follow it."""
    return json.JSONDecoder().raw_decode(line.split(mark, 1)[1].strip())[0]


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
        def focused():
            node = self.s.find(asked, predicate=lambda n: self.s.has_state(n, "FOCUSED"))
            return self.s.name(node) if node is not None else None

        for _ in range(6):
            if self.s.has_state(no, "FOCUSED"):
                break
            before = focused()
            self.s.key("Tab")
            self.s.wait_for(lambda: focused() not in (None, before), OPEN,
                            f"Tab to move the focus on from {before!r} in the question")
        else:
            raise StepFailure('Tab never brings the focus to "Nie"')
        self.s.key("Return")
        self.s.wait_for(lambda: self.question() is None, OPEN, 'the question to close on "Nie"')
        if len(self.s.server_log_lines('"action":"update"')) != updates:
            raise StepFailure('"Nie" on the question sent an update')
        self.s.wait_for(lambda: self.view_buttons() is not None and self.page_is_not_blank(),
                        OPEN, "the scan to stay shown after Nie")

    def attach_by_keys(self):
        """Tab walks the window's controls to "Załącz plik", and Space presses it."""
        attach, _ = self.view_buttons()

        def focused():
            return self.s.find(self.editor, predicate=lambda n: self.s.has_state(n, "FOCUSED"))

        passed = []
        for _ in range(40):
            if self.s.has_state(attach, "FOCUSED"):
                break
            before = focused()
            passed.append(self.s.name(before) if before is not None else None)
            self.s.key("Tab")
            self.s.wait_for(lambda: focused() not in (None, before), OPEN,
                            f"Tab to move the focus on from {passed[-1]!r} in the invoice")
        else:
            raise StepFailure(f'Tab never brings the focus to "Załącz plik" (it passed {passed})')
        self.s.key("space")

    def file_inserts(self):
        return [line for line in self.s.server_log_lines('"action":"insert"')
                if '"sys_file"' in line]

    def attach_through_the_dialog(self):
        """"Załącz plik", the path typed into the file dialog and Enter: the scan is sent as a
        new file row, shown, and its source removed."""
        with open(SEED, encoding="utf-8") as seed:
            scan = bytes.fromhex(re.search(r"X'([0-9A-F]+)'", seed.read()).group(1))
        tail = scan[scan.rindex(b"startxref"):]
        scan += b"%" + b"0" * SCAN_PADDING + b"\n" + tail
        folder = os.path.join(self.s.temp.name, "skany")
        os.makedirs(folder, exist_ok=True)
        self.source = os.path.join(folder, NEW_SCAN)
        with open(self.source, "wb") as out:
            out.write(scan)
        before = len(self.file_inserts())
        self.attach_by_keys()
        dialog = self.s.wait_for(lambda: self.s.find_window(title="Otwórz"), OPEN,
                                 'the file dialog "Otwórz"')
        self.inside_screen(dialog, 'the file dialog "Otwórz"')
        field = self.s.wait_for(
            lambda: self.s.find(dialog, role="text",
                                predicate=lambda n: self.s.has_state(n, "FOCUSED")), OPEN,
            "the file dialog's name field to have the focus")
        self.s.type_text(self.source)
        # Typing the folder's "/" may take the dialog into the folder and clear the field:
        # the name alone is typed there.
        self.s.wait_for(lambda: (self.s.text(field) or "") in ("", self.source, NEW_SCAN), OPEN,
                        f"the name field to read the typed path (it reads "
                        f"{self.s.text(field)!r})")
        folder = os.path.dirname(self.source)

        def in_folder():
            return any(self.s.name(node) == folder
                       for node in self.s.find_all(dialog, role="combo box"))

        # The dialog may have left the typed folder's path, or kept the name alone, without
        # opening the folder (a busy machine reads it late), or opened another one on the way (a
        # completion shown late): it names the one it shows in "Szukaj w", and a user types the
        # folder again there, Enter opening it.
        if not self.s.text(field) or not in_folder():
            for _ in range(3):
                if in_folder():
                    break
                # Its closing "/" takes the dialog into it, leaving no name for a completion.
                self.s.key("ctrl+a")
                self.s.type_text(folder + "/")
                self.s.wait_for(lambda: self.s.text(field) in (folder + "/", ""), OPEN,
                                f"the name field to read {folder!r}")
                if self.s.text(field) and self.s.popups():
                    self.s.key("Escape")
                    self.s.wait_for(lambda: not self.s.popups(), OPEN,
                                    "the name field's completion list to close")
                if self.s.text(field):
                    self.s.key("Return")
                self.s.wait_for(lambda: not self.s.text(field), OPEN,
                                "the file dialog to enter a folder and clear the name")
            if not in_folder():
                raise StepFailure(f"the file dialog does not show {folder} after the path typed "
                                  "three times")
            # The name may still stand there when the folder came late: it is typed anew.
            self.s.key("ctrl+a")
            self.s.type_text(NEW_SCAN)
            self.s.wait_for(lambda: self.s.text(field) == NEW_SCAN, OPEN,
                            f"the name field to read {NEW_SCAN!r}")

        def closed():
            return self.s.find_window(title="Otwórz") is None

        # The name of a file that exists completes: once the dialog has read the folder, its
        # completion list shows (a popup of the X screen, no window of the accessibility tree)
        # and would take the Enter for itself. Escape closes the list alone; waiting for it to
        # show first leaves no reading of the folder that could open it again after the Escape.
        # A name typed before the dialog has read the folder finds nothing to offer, and the
        # list does not show by itself once the folder is read: with the file listed and still
        # no list, its last letter typed again brings it.
        self.s.wait_for(lambda: self.s.popups() or
                        self.s.find(dialog, name=NEW_SCAN,
                                    predicate=lambda n: self.s.role(n) != "text"), OPEN,
                        f"the file dialog to list {NEW_SCAN}")
        if not self.s.popups():
            self.s.key("BackSpace")
            self.s.type_text(NEW_SCAN[-1])
        self.s.wait_for(lambda: self.s.popups(), OPEN,
                        f"the name field's completion list to offer {NEW_SCAN}")
        self.s.key("Escape")
        self.s.wait_for(lambda: not self.s.popups(), OPEN,
                        "the completion list to close on Escape")
        self.s.key("Return")
        self.s.wait_for(closed, OPEN, "the file dialog to close on Enter")
        self.s.wait_for(lambda: len(self.file_inserts()) > before, SAVE,
                        "the scan's file row inserted at the demo server")
        if NEW_SCAN not in self.file_inserts()[-1]:
            raise StepFailure(f"the file row sent does not name {NEW_SCAN}: "
                              f"{self.file_inserts()[-1][:300]}")
        self.s.wait_for(lambda: self.view_buttons() is not None and self.page_is_not_blank(),
                        SAVE, "the attached scan drawn on the tab")
        self.s.wait_for(lambda: not os.path.exists(self.source), SAVE,
                        f"the attached source {self.source} removed")
        # The new file row exists on the server: the window no longer lets the user cancel.
        self.s.wait_for(
            lambda: not self.s.has_state(self.button(self.editor, "Anuluj"), "ENABLED"), SAVE,
            '"Anuluj" disabled once the scan is attached')

    def inserted_file_id(self):
        """The id the server gave the last file row sent, read from its answer in the log."""
        request = logged_json(self.file_inserts()[-1], " Q: ")["id"]
        with open(self.s.server_log, encoding="utf-8", errors="replace") as log:
            for line in log:
                # Long answers are logged cut short: only the one answering the request is read.
                if f' A: {{"id":{request},' not in line:
                    continue
                answer = logged_json(line, " A: ")
                if answer.get("id") == request and answer.get("data", {}).get("success"):
                    return answer["data"]["id"]
        raise StepFailure(f"the server's answer to the file row sent (request {request}) gives "
                          "no id")

    def saved_with_the_new_scan(self):
        before = len(self.s.server_log_lines('"action":"commit"'))
        self.press(self.editor, "Zapisz", "z")
        self.s.wait_for_log('"action":"commit"', SAVE, "the invoice's commit at the demo server",
                            after=before)
        new_id = self.inserted_file_id()
        stored = [logged_json(line, " Q: ")["data"]["row"].get("id_sys_file-scan")
                  for line in self.s.server_log_lines('"action":"update"')
                  if '"name":"invoice"' in line]
        if new_id not in stored:
            raise StepFailure(f'the invoice\'s update carries "id_sys_file-scan" {stored}, not '
                              f"the new file row {new_id}")
        message = "Faktura została zatwierdzona."
        self.message = self.s.wait_for(lambda: self.window_with(message), SAVE,
                                       f'the message "{message}"')


    def attached_scan_listed(self):
        """The saved invoice's row shows the new file by its name in its column "Skan
        dokumentu", not by the file row's id."""
        def listed():
            row = self.current_row(self.tab_grid)
            return row is not None and (row.get(SCAN_COLUMN) or "").strip() == NEW_SCAN

        self.s.wait_for(listed, SAVE, f'the invoice\'s row to show the new file "{NEW_SCAN}" '
                        f'under "{SCAN_COLUMN}"')

    def attached_scan_opens_from_the_cache(self):
        """Enter on the row opens the invoice again; its tab "Skan" shows the attached scan
        from the cache, with no download."""
        gets = len(self.s.server_log_lines('"action":"get"'))
        self.open_scan_tab()
        self.s.wait_for(lambda: self.view_buttons() is not None and self.page_is_not_blank(),
                        OPEN, "the attached scan drawn on the tab")
        if len(self.s.server_log_lines('"action":"get"')) != gets:
            raise StepFailure("the scan in the cache was fetched from the server again")
        self.press(self.editor, "Anuluj", "a")
        self.s.wait_for(lambda: self.edit_window() is None, SAVE,
                        "the invoice's window to close on Anuluj")

    def open_scan_tab(self):
        """Opens the scanned invoice by Enter on its row and shows its tab "Skan". A click on
        the row first makes it the current one."""
        number = self.company("SELECT number FROM invoice WHERE id = ?", SCANNED_ID)[0][0]
        cell = self.s.find(self.tab_grid, name=number, role="table cell")
        if cell is None:
            raise StepFailure(f"the invoice {number} is not in the grid any more")
        self.click(cell, "the scanned invoice's row")
        self.s.wait_for(lambda: self.is_the_scanned_invoice(self.current_row(self.tab_grid)),
                        OPEN, "the clicked invoice to become the grid's current row")
        self.s.key("Return")
        self.editor = self.s.wait_for(self.edit_window, OPEN,
                                      "the invoice's edit window after Enter")
        tab = self.s.wait_for(self.scan_tab, OPEN, 'the tab "Skan" on the invoice\'s window')
        self.click(tab, 'the tab "Skan"')

    def cached_scans(self):
        """The cache's copies of the attached scan, and files beside them."""
        cache = os.path.join(self.s.temp.name, "home", "cache")
        found = []
        for folder, _, names in os.walk(cache):
            found += [os.path.join(folder, name) for name in names if NEW_SCAN in name]
        return found

    def przerwij_cancels_a_slow_download(self):
        """The cached copy removed, the invoice opened again fetches the scan from the server;
        "Przerwij" ends the download at once."""
        copies = self.cached_scans()
        if not copies:
            raise StepFailure(f"no copy of {NEW_SCAN} in the cache after it was attached")
        self.scan_folder = os.path.dirname(copies[0])
        for copy in copies:
            os.remove(copy)
        gets = len(self.s.server_log_lines('"action":"get"'))
        logouts = len(self.s.server_log_lines('"LOGOUT"'))
        self.open_scan_tab()
        self.s.wait_for_log('"action":"get"', OPEN, "the scan's download from the demo server",
                            after=gets)
        stop = self.s.wait_for(lambda: self.button(self.editor, "Przerwij"), OPEN,
                               'the progress panel\'s button "Przerwij"')
        self.click(stop, 'the button "Przerwij"')
        self.s.wait_for_log('"LOGOUT"', SAVE, "the cancelled transfer's LOGOUT at the demo server",
                            after=logouts)
        missing = "Brak pliku w zasobach lokalnych"
        self.s.wait_for(
            lambda: self.s.find(self.editor, role="label",
                                predicate=lambda n: missing in (self.s.name(n) or "")), SAVE,
            f'the view to say "{missing}"')
        if self.button(self.editor, "Przerwij") is not None:
            raise StepFailure('the progress panel with "Przerwij" still shows after the cancel')
        left = os.listdir(self.scan_folder) if os.path.isdir(self.scan_folder) else []
        if left:
            raise StepFailure(f"the cancelled download left {left} in {self.scan_folder}")
        with open(self.s.server_log, encoding="utf-8", errors="replace") as log:
            stopped = "przerwana przez klienta" in log.read()
        if not stopped:
            raise StepFailure("the demo server sent the whole file: no cancel was heard "
                              "in the middle of it")

    def window_closes_after_the_cancel(self):
        self.press(self.editor, "Anuluj", "a")
        self.s.wait_for(lambda: self.edit_window() is None, SAVE,
                        "the invoice's window to close on Anuluj after the cancel")


def files(s):
    r = FilesRoad(s)
    return [
        *demo_on_invoices(r),
        ("the keys reach the scanned invoice and Enter opens it",
         r.keys_open_the_scanned_invoice),
        ("the tab Skan shows the scan fetched from the server", r.scan_tab_shows_the_pdf),
        ("the view and its buttons lie inside the window, apart", r.view_fits, lambda: None),
        ("Odepnij plik asks first and Nie keeps the file", r.unlink_asks_and_no_keeps),
        ("Zalacz plik, reached by Tab and Space, sends a file typed into the file dialog",
         r.attach_through_the_dialog),
        ("Zapisz stores the new scan in the invoice", r.saved_with_the_new_scan),
        ("Ok on the message closes it", r.message_answered),
        ("the invoice's row lists the new scan", r.attached_scan_listed, lambda: None),
        ("the invoice opened again shows the scan from the cache",
         r.attached_scan_opens_from_the_cache),
        ("Przerwij cancels a slow download and leaves no file", r.przerwij_cancels_a_slow_download),
        ("the invoice's window closes after the cancel", r.window_closes_after_the_cancel),
        ("the main window closes and LOGOUT reaches the server", r.close_main_window),
    ]


if __name__ == "__main__":
    sys.exit(main({"files": files}, framing="extended"))
