#!/usr/bin/python3
"""The start desktop and the SQL explorer, driven through X input and read through the
accessibility tree.

  desktop  sign in as admin; the pack "Pracownik" shows its desktop as the first tab, the tiles
           in their cells of the 4 x 3 grid; a click on "Kontrahenci" opens the contractors'
           tab; Alt+` shows the desktop again with a tile focused, the arrows move among the
           tiles and Enter on "Towary" opens the goods' tab;
           Ctrl+G on a contractor's cell of the invoices opens their rows grouped by
           contractor in a tab of their own, the columns captioned and as wide as the
           invoices show them, one line per contractor with its count, and no select sent;
           "Zestawy menu > Standardowy" (the system's pack 2:2) shows its four tiles and the
           about tile across the first two cells of the third row; "Zestawy menu > Pracownik"
           chosen over that desktop gives the keys to its first tile, and Right moves them on;
           "Zestawy menu > Kierownik" and "Narzędzia > Przeglądarka baz danych" open the
           explorer: the archive source opens to its tables (the system ones left out), a
           SELECT typed and "Wykonaj SQL" fill the result grid, and "Komunikaty" logs it;
           "Zapisz zapytanie" opens the add window of a saved query filled with the editor's SQL
           and saves it under the name typed; "Narzędzia > Zamówienia kontrahenta z archiwum"
           asks its parameter, which reaches the query and leaves only that customer's orders in
           the result's tab; back on the employees' pack, "Dane > Eksport do pliku" of the
           employees' tab asks where to save the file the server sends back (answered by keys),
           the file holds the current employee's row and the server's message closes on "Ok";
           "Dane > Import z pliku" asks for the files, two picked in the folder entered by keys go
           to the server in the dialog's order, and its message counting their lines closes on "Ok";
           "Dane > Przelicz urlopy" fails on the server with "Wyślij zgłoszenie", whose report
           window sends the text and e-mail typed to a stand-in service with an unsigned
           certificate: the client breaks the handshake off, the failure is told, the failure
           dialog is back and a second report keeps the text
"""

import os
import socket
import ssl
import subprocess
import sys
import threading

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from guilayer import StepFailure, main  # noqa: E402
from road import MENU_ROLES, OPEN, SAVE, Road, polish_key  # noqa: E402

TILES = [("Kontrahenci", 0, 0), ("Towary", 0, 1), ("Faktury sprzedaży", 0, 2), ("Zadania", 0, 3),
         ("Faktury niezapłacone", 1, 0), ("Pracownicy", 1, 1), ("Zestawienie faktur", 1, 2)]
EXPLORER = "Przeglądarka baz danych"
QUERY = "Zamówienia kontrahenta z archiwum"
SAVED_QUERY = "Duze zamowienia archiwum"
EXPORTED = "pracownicy.csv"
IMPORTED = [("kadra1.csv", ["name;position", "Ewa Nowak;księgowa"]),
            ("kadra2.csv", ["name;position", "Adam Wiśniewski;magazynier", "Olga Lis;handlowiec"])]
STANDARD_TILES = [("Kontrahenci", 0, 0), ("Towary", 0, 1), ("Faktury sprzedaży", 0, 2),
                  ("Faktury niezapłacone", 1, 0)]
ABOUT = "O programie"
# The packs of "Zestawy menu" by their ids.
PACKS = {"Standardowy": (2 << 32) + 2, "Pracownik": (2000 << 32) + 1,
         "Kierownik": (2000 << 32) + 2}
INVOICES = "Faktury sprzedaży"
GROUPED = "Kontrahent"
COUNTER = "Ilość pozycji"
REPORT = "Wyślij zgłoszenie"
SCREENSHOT = "Wyślij zrzut ekranu"
REPORT_TEXT = "DELETE on the archive refused"
REPORT_EMAIL = "anna.kowalska@example.com"
NOT_SENT = "Nie udało się wysłać zgłoszenia o błędzie."
INVOICES_SELECT = '"action":"select","data":{"name":"invoice"'


class UntrustedService:
    """A stand-in of the maker's service on loopback whose certificate no one signed: it counts
    the handshakes the client broke off and the requests that came through anyway."""

    def __init__(self, folder):
        key, cert = os.path.join(folder, "service.key"), os.path.join(folder, "service.pem")
        subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout",
                        key, "-out", cert, "-subj", "/CN=127.0.0.1", "-days", "1"],
                       check=True, capture_output=True)
        self.context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        self.context.load_cert_chain(cert, key)
        self.listener = socket.create_server(("127.0.0.1", 0))
        self.url = f"https://127.0.0.1:{self.listener.getsockname()[1]}/"
        self.refused = 0
        self.requests = 0
        threading.Thread(target=self.serve, daemon=True).start()

    def serve(self):
        while True:
            try:
                connection, _ = self.listener.accept()
            except OSError:
                return
            with connection:
                connection.settimeout(30)
                try:
                    with self.context.wrap_socket(connection, server_side=True) as tls:
                        if tls.recv(1):
                            self.requests += 1
                except (ssl.SSLError, OSError):
                    self.refused += 1


class DesktopRoad(Road):
    """The steps of the start desktop and the explorer."""

    def tile(self, caption):
        return self.s.find(self.main, name=caption, role="push button")

    def tab(self, name):
        return self.s.find(self.main, name=name, role="page tab")

    def desktop_first(self):
        tiles = self.s.wait_for(lambda: [self.tile(t) for t, _, _ in TILES]
                                if all(self.tile(t) for t, _, _ in TILES) else None,
                                OPEN, "the seven tiles of the demo pack's desktop")
        area = self.s.find(self.main, name="Pulpit")
        if area is None:
            raise StepFailure('the desktop panel "Pulpit"')
        first = self.s.extents(tiles[0])
        # Cells of equal size inside margins of 20 and insets of 5 and 10: each tile sits where
        # the first one's cell size puts it.
        width, height = first[2] + 10, first[3] + 20
        for node, (caption, row, column) in zip(tiles, TILES):
            x, y, w, h = self.s.extents(node)
            expected = (first[0] + width * column, first[1] + height * row, first[2], first[3])
            if (x, y, w, h) != expected:
                raise StepFailure(f'the tile "{caption}" at {(x, y, w, h)}, not {expected}')
            self.inside_screen(node, f'the tile "{caption}"')

    def click_opens(self):
        self.s.click_node(self.tile("Kontrahenci"))
        self.s.wait_for(lambda: self.tab("Kontrahenci"), OPEN, 'the tab "Kontrahenci"')

    def focused_tile(self):
        return next((t for t, _, _ in TILES
                     if self.tile(t) is not None and self.s.has_state(self.tile(t), "FOCUSED")),
                    None)

    def keys_open(self):
        # The contractors' grid had the focus: back on the desktop a tile takes it, so that the
        # keys go on at once; the arrows move in the tiles' grid, never past its edge.
        self.s.key("alt+grave")
        self.s.wait_for(lambda: self.focused_tile() == "Kontrahenci", OPEN,
                        'the desktop shown again by Alt+` with "Kontrahenci" focused')
        for key, tile in [("Down", "Faktury niezapłacone"), ("Right", "Pracownicy"),
                          ("Right", "Zestawienie faktur"), ("Right", "Zestawienie faktur"),
                          ("Up", "Faktury sprzedaży"), ("Right", "Zadania"),
                          ("Down", "Zestawienie faktur"), ("Left", "Pracownicy"),
                          ("Up", "Towary")]:
            self.s.key(key)
            self.s.wait_for(lambda: self.focused_tile() == tile, OPEN,
                            f'"{tile}" focused after {key} (focused: {self.focused_tile()})')
        self.s.key("Return")
        self.s.wait_for(lambda: self.tab("Towary"), OPEN, 'the tab "Towary" opened by Enter')

    def header_cells(self, grid):
        """The grid's column headers as (caption, node), left to right."""
        cells = []
        while len(cells) < grid.get_child_count():
            cell = grid.get_child_at_index(len(cells))
            if cell is None or self.s.role(cell) != "table column header":
                break
            cells.append((self.s.name(cell), cell))
        return cells

    def widths(self, grid):
        return {name: self.s.extents(cell)[2] for name, cell in self.header_cells(grid) if name}

    def group_browse(self):
        self.s.key("alt+grave")
        tile = self.s.wait_for(lambda: self.tile(INVOICES) if self.s.extents(
            self.tile(INVOICES))[2] > 0 else None, OPEN, "the desktop shown again by Alt+`")
        self.s.click_node(tile)
        self.s.wait_for(lambda: self.tab(INVOICES), OPEN, f'the tab "{INVOICES}"')

        def invoices():
            for grid in self.grids(self.main):
                rows, _ = self.rows(grid, {GROUPED})
                if rows and all(row.get(GROUPED) for row in rows):
                    return grid, rows
            return None

        grid, rows = self.s.wait_for(invoices, OPEN, "the invoices' grid with their contractors")
        source = self.widths(grid)
        cells = self.header_cells(grid)
        column = [name for name, _ in cells].index(GROUPED)
        # The first data row's cell of the contractor; the keys then ask for the grouping.
        self.s.click_node(grid.get_child_at_index(len(cells) + column))
        selects = len(self.s.server_log_lines(INVOICES_SELECT))
        self.s.key("ctrl+g")

        def grouped():
            for other in self.grids(self.main):
                names = [name for name, _ in self.header_cells(other) if name]
                if names[:2] == [GROUPED, COUNTER]:
                    return other
            return None

        group = self.s.wait_for(grouped, OPEN, f'the rows grouped by "{GROUPED}" in a tab')
        widths = self.widths(group)
        # Each column the invoices show keeps its caption and its width there.
        for name, width in widths.items():
            if name in source and width != source[name]:
                raise StepFailure(f'the grouped column "{name}" is {width} wide, '
                                  f'not {source[name]} as in the invoices')
        sums = [name for name in widths if name not in (GROUPED, COUNTER)]
        if not sums or any(name not in source for name in sums):
            raise StepFailure(f"the grouped columns {list(widths)} are not the invoices' sums")
        lines, _ = self.rows(group, {GROUPED, COUNTER})
        contractors = [line.get(GROUPED, "") for line in lines]
        # A real company's invoices: the groups shown are the first of one a contractor, each
        # counting that contractor's invoices.
        invoices = dict(self.company(
            "SELECT c.name, count(*) FROM invoice i JOIN contractor c ON c.id = i.id_contractor "
            "GROUP BY c.name"))
        expected = sorted(invoices, key=polish_key)
        if not contractors or contractors != expected[:len(contractors)]:
            raise StepFailure(f"the groups {contractors}, not one per contractor "
                              f"{expected[:len(contractors)]}")
        counts = [int(line.get(COUNTER, "0").replace("\xa0", "").replace(" ", "") or 0)
                  for line in lines]
        if counts != [invoices[name] for name in contractors]:
            raise StepFailure(f"the groups count {counts} invoices, not "
                              f"{[invoices[name] for name in contractors]}")
        # The groups are made of the rows the invoices' tab holds: the server is not asked again.
        if len(self.s.server_log_lines(INVOICES_SELECT)) != selects:
            raise StepFailure("the grouping selected the invoices from the server again")

    def point_at(self, node):
        """Moves the pointer onto the middle of the node, without a click."""
        x, y, w, h = self.s.extents(node)
        # A pointer already there is nudged off and back, so that the menu sees it move.
        for dx in (1, 0):
            self.s.move_pointer(x + w // 2 + dx, y + h // 2)

    def choose_pack(self, pack):
        """"Zestawy menu" opened by a click, the pack's entry clicked. The button goes down only
        once the pointer has made that entry the menu's current one. The program switches the
        pack within the click, the closed menu holding the keyboard until it is done: keys
        pressed meanwhile go to the menu. So the step ends only once the switch is kept at the
        server and the program answers again with the menu gone."""
        top = self.s.wait_for(lambda: self.s.find(self.main, name="Zestawy menu",
                                                  role=MENU_ROLES), OPEN,
                              'the menu "Zestawy menu"')
        self.s.click_node(top)
        item = self.s.wait_for(
            lambda: next((n for w in self.s.windows()
                          for n in self.s.find_all(w, name=pack, role="menu item")),
                         None), OPEN, f'the pack "{pack}" in "Zestawy menu"')

        def current():
            if self.s.has_state(item, "FOCUSED"):
                return True
            self.point_at(item)
            return False

        self.s.wait_for(current, OPEN, f'the entry "{pack}" to be the current one under the '
                        "pointer")
        before = len(self.s.server_log_lines('"sys_workstation"'))
        self.s.click_menu_item(item, "the menu's entry")
        kept = f'"value":{PACKS[pack]}'
        self.s.wait_for(lambda: any(kept in line for line in
                                    self.s.server_log_lines('"sys_workstation"')[before:]),
                        SAVE, f'the pack "{pack}" kept as the user\'s choice')
        self.s.wait_for(lambda: not [w for w in self.s.windows()
                                     if w != self.main and self.s.find(w, name=pack)], OPEN,
                        f'the program to answer with "Zestawy menu" closed after "{pack}"')

    def about_tile(self):
        self.choose_pack("Standardowy")
        self.s.key("alt+grave")

        def shown():
            about = self.s.find(self.main, name=ABOUT)
            if about is None or self.s.extents(about)[2] <= 0 or self.tile("Zadania"):
                return None
            tiles = [self.tile(caption) for caption, _, _ in STANDARD_TILES]
            return (about, tiles) if all(tiles) else None

        about, tiles = self.s.wait_for(shown, OPEN, "the standard pack's desktop with the about "
                                       "tile")
        first = self.s.extents(tiles[0])
        width, height = first[2] + 10, first[3] + 20
        for node, (caption, row, column) in zip(tiles, STANDARD_TILES):
            expected = (first[0] + width * column, first[1] + height * row, first[2], first[3])
            if tuple(self.s.extents(node)) != expected:
                raise StepFailure(f'the tile "{caption}" at {self.s.extents(node)}, '
                                  f'not {expected}')
        # The third row's first two cells, less the insets of one tile.
        expected = (first[0], first[1] + 2 * height, 2 * width - 10, first[3])
        if tuple(self.s.extents(about)) != expected:
            raise StepFailure(f"the about tile at {self.s.extents(about)}, not {expected}")
        self.inside_screen(about, "the about tile")

    def pack_over_desktop_keeps_keys(self):
        """The pack's new tiles replace the one that held the keys: the first of them takes
        the keys, so the arrows work the desktop at once."""
        self.choose_pack("Pracownik")
        self.s.wait_for(lambda: self.tile("Zadania") is not None and
                        self.focused_tile() == "Kontrahenci", OPEN,
                        'the pack "Pracownik" shown with "Kontrahenci" focused')
        self.s.key("Right")
        self.s.wait_for(lambda: self.focused_tile() == "Towary", OPEN,
                        '"Towary" focused after Right')

    def new_window(self, *known):
        for window in self.s.windows():
            if window not in known and window != self.main:
                return window
        return None

    def export_saves_file(self):
        # Back to the employees' pack, whose desktop offers them.
        self.choose_pack("Pracownik")
        self.s.key("alt+grave")
        tile = self.s.wait_for(lambda: self.tile("Pracownicy") if self.s.extents(
            self.tile("Pracownicy"))[2] > 0 else None, OPEN, "the desktop shown again by Alt+`")
        self.s.click_node(tile)
        self.s.wait_for(lambda: self.tab("Pracownicy"), OPEN, 'the tab "Pracownicy"')
        self.s.wait_for(lambda: self.button(self.main, "Dane"), OPEN,
                        'the drop-down "Dane" on the employees\' action panel')
        # The file actions are offered by the drop-down "Dane": its arrow opens the list.
        x, y, w, h = self.s.extents(self.button(self.main, "Dane"))
        self.s.click(x + w - 8, y + h // 2)
        # The list is no window of the accessibility tree: its second entry, after "Import z
        # pliku", is chosen by keys.
        self.s.key("Down")
        self.s.key("Down")
        folder = os.path.join(self.s.temp.name, "eksport")
        os.makedirs(folder, exist_ok=True)
        target = os.path.join(folder, EXPORTED)
        before = len(self.s.server_log_lines('"file_export_command"'))
        self.s.key("Return")
        self.s.wait_for_log('"file_export_command"', OPEN, "the export at the demo server",
                            after=before)
        dialog = self.s.wait_for(lambda: self.new_window(), OPEN,
                                 "the window asking where to save the exported file")
        # The proposed name is the definition's.
        names = self.s.wait_for(
            lambda: [node for node in self.s.find_all(dialog, role="text")
                     if (self.s.text(node) or "").endswith(".csv")], OPEN,
            f'the save window to propose "{EXPORTED}"')
        self.save_as(dialog, names[0], target)
        self.s.wait_for(lambda: os.path.exists(target), SAVE, f"{target} saved")
        with open(target, encoding="utf-8") as file:
            lines = file.read().splitlines()
        if len(lines) < 2 or "name" not in lines[0].split(";"):
            raise StepFailure(f"the saved file is not the employees' CSV: {lines[:3]}")
        if not any("Jan Kowalski" in line for line in lines[1:]):
            raise StepFailure(f"the saved file lacks the current employee: {lines}")
        # The server's word on the export closes with its "Ok".
        told = self.s.wait_for(lambda: self.window_with("Wyeksportowano wierszy: 1."), OPEN,
                               'the message "Wyeksportowano wierszy: 1."')
        self.s.click_node(self.button(told, "Ok"))
        self.s.wait_for(lambda: self.window_with("Wyeksportowano wierszy: 1.") is None, OPEN,
                        'the message to close on "Ok"')

    def popups(self):
        return self.s.popups()

    def import_sends_both_files(self):
        # Two files of employees to import, in a folder of their own.
        folder = os.path.join(self.s.temp.name, "import")
        os.makedirs(folder, exist_ok=True)
        for name, lines in IMPORTED:
            with open(os.path.join(folder, name), "w", encoding="utf-8") as file:
                file.write("".join(line + "\n" for line in lines))
        x, y, w, h = self.s.extents(self.button(self.main, "Dane"))
        self.s.click(x + w - 8, y + h // 2)
        # "Import z pliku" is the list's first entry.
        self.s.key("Down")
        self.s.key("Return")
        dialog = self.s.wait_for(lambda: self.new_window(), OPEN,
                                 "the window asking for the files to import")
        self.inside_screen(dialog, "the import's open window")
        names = self.s.wait_for(
            lambda: [node for node in self.s.find_all(dialog, role="text")
                     if (self.s.text(node) or "").endswith(".csv")], OPEN,
            'the open window to propose the definition\'s "pracownicy.csv"')
        name = names[0]
        self.click(name, "the file name's editor")
        self.s.wait_for(lambda: self.s.has_state(name, "FOCUSED"), OPEN,
                        "the file name's editor to take the focus on a click")
        # The folder first: Enter on a folder's path opens it. A completion list shown late, or
        # the dialog's list selecting a folder on the way, may open another folder: the window
        # names the one it shows in "Szukaj w", and a user types the path again there.
        def in_folder():
            return any(self.s.name(node) == folder
                       for node in self.s.find_all(dialog, role="combo box"))

        for _ in range(3):
            if in_folder():
                break
            self.s.key("ctrl+a")
            self.s.type_text(folder)
            self.s.wait_for(lambda: self.s.text(name) == folder, OPEN,
                            f"the file name's editor to read {folder!r}")
            # The folder's own name completes it, so its list stays open and would take the
            # Enter: Escape closes it.
            if self.popups():
                self.s.key("Escape")
                self.s.wait_for(lambda: not self.popups(), OPEN,
                                "the file name's completion list to close")
            self.s.key("Return")
            self.s.wait_for(lambda: not self.s.text(name), OPEN,
                            "the open window to enter a folder and clear the name")
        if not in_folder():
            raise StepFailure(f"the open window does not show {folder} after the path typed "
                              "three times")
        # Both files picked in the folder's list: the first by a click, the second added by
        # Shift+Down; the name's editor then lists them in quotes, in the dialog's order.
        names = [file for file, _ in IMPORTED]
        cells = self.s.wait_for(
            lambda: [cell for cell in (self.s.find(dialog, name=file, role="table cell")
                                       for file in names) if cell] or None
            if all(self.s.find(dialog, name=file, role="table cell") for file in names) else None,
            OPEN, f"{names} listed in the folder")
        # The name's completion list opens on the emptied name; it is no window of the
        # accessibility tree and would take the click for itself: Escape closes it.
        if self.popups():
            self.s.key("Escape")
            self.s.wait_for(lambda: not self.popups(), OPEN, "the completion list to close")
        self.click(cells[0], f"{names[0]} in the list")
        self.s.wait_for(lambda: self.s.has_state(cells[0], "SELECTED"), OPEN,
                        f"{names[0]} selected by the click")
        self.s.key("shift+Down")

        def listed():
            text = self.s.text(name) or ""
            chosen = [part for part in text.split('"') if part.strip()]
            return chosen if sorted(chosen) == sorted(names) else None

        chosen = self.s.wait_for(listed, OPEN, f"the file name's editor to list {names}")
        before = len(self.s.server_log_lines('"file_import_command"'))
        # Qt's own dialog speaks Polish.
        self.s.click_node(self.button(dialog, "Otwórz") or self.button(dialog, "Open"))
        self.s.wait_for(lambda: dialog not in self.s.windows(), OPEN,
                        "the open window to close on Open")
        self.s.wait_for_log('"file_import_command"', SAVE, "the import at the demo server",
                            after=before)
        sent = self.s.server_log_lines('"file_import_command"')[before:][0]
        places = [sent.find("/" + file) for file in chosen]
        if min(places) < 0 or places != sorted(places):
            raise StepFailure(f"the import did not send {chosen} in that order: {sent[:400]}")
        rows = sum(len(lines) for _, lines in IMPORTED)
        message = f"Zaimportowano pliki: 2 (wierszy: {rows})."
        told = self.s.wait_for(lambda: self.window_with(message), OPEN, f'the message "{message}"')
        self.s.click_node(self.button(told, "Ok"))
        self.s.wait_for(lambda: self.window_with(message) is None, OPEN,
                        'the message to close on "Ok"')

    def manager_pack_chosen(self):
        self.choose_pack("Kierownik")
        self.s.wait_for(lambda: self.s.find(self.main, name="Narzędzia", role=MENU_ROLES), OPEN,
                        'the menu "Narzędzia" of the pack "Kierownik"')

    def open_explorer(self):
        self.open_menu_entry("Narzędzia", EXPLORER)
        self.s.wait_for(lambda: self.tab(EXPLORER), OPEN, f'the tab "{EXPLORER}"')
        self.explorer_tree = self.s.wait_for(
            lambda: self.s.find(self.main, name="Źródła danych"), OPEN, "the sources' tree")
        self.inside_screen(self.explorer_tree, "the sources' tree")

    def source_opens(self):
        source = self.s.wait_for(lambda: self.s.find(self.explorer_tree, name="Archiwum zamówień"),
                                 OPEN, 'the source "Archiwum zamówień"')
        self.s.click_node(source)
        self.s.key("Right")
        group = self.s.wait_for(lambda: self.s.find(self.explorer_tree, name="tabele"), OPEN,
                                'the node "tabele"')
        self.s.click_node(group)
        self.s.key("Right")
        self.s.wait_for(lambda: self.s.find(self.explorer_tree, name="orders"), OPEN,
                        'the table "orders"')
        if self.s.find(self.explorer_tree, name="orders_rel") is not None:
            raise StepFailure('"orders_rel" shown while SYS is up')

    def run_sql(self):
        editor = self.s.find(self.main, name="Zapytanie SQL")
        if editor is None:
            raise StepFailure("the SQL editor")
        self.s.click_node(editor)
        self.s.type_text("SELECT id, customer FROM orders")
        # The completion list offers the table names; Escape closes it as a user would.
        self.s.key("Escape")
        before = len(self.s.server_log_lines('"run_sql_query"'))
        self.s.click_node(self.s.find(self.main, name="Wykonaj SQL", role="push button"))
        self.s.wait_for_log('"run_sql_query"', OPEN, "the query at the demo server", after=before)

        def customers():
            for grid in self.grids(self.main):
                rows, _ = self.rows(grid, {"customer"})
                names = [row.get("customer", "") for row in rows]
                if "Kawiarnia Lumen Anna Wróbel" in names:
                    return names
            return None

        names = self.s.wait_for(customers, OPEN, "the result grid showing the archive's orders")
        if len(names) != 4:
            raise StepFailure(f"the result grid shows {names}, not the four orders")
        self.s.click_node(self.s.find(self.main, name="Komunikaty", role="page tab")
                          or self.s.find(self.main, name="Komunikaty"))
        log = self.s.find(self.main, name="Komunikaty", role="text")
        text = self.s.text(log) if log is not None else ""
        if "Zapytanie zwróciło 4 wierszy" not in (text or ""):
            raise StepFailure(f'"Komunikaty" without the query\'s row count: {text!r}')

    def save_query(self):
        button = self.button(self.main, "Zapisz zapytanie")
        if button is None:
            raise StepFailure('the explorer has no button "Zapisz zapytanie"')
        self.inside_screen(button, 'the button "Zapisz zapytanie"')
        self.s.click_node(button)
        window = self.s.wait_for(self.edit_window, OPEN, "the add window of a saved query")
        self.inside_screen(window, "the add window of a saved query")
        self.focus_field(window, "Nazwa")
        self.s.type_text(SAVED_QUERY)
        before = len(self.s.server_log_lines('"insert"'))
        self.press(window, "Zapisz", "z")
        self.s.wait_for(lambda: self.edit_window() is None, SAVE,
                        'the add window to close after "Zapisz"')
        self.s.wait_for_log('"insert"', SAVE, "the saved query at the demo server", after=before)
        inserts = self.s.server_log_lines('"insert"')[before:]
        if not any(SAVED_QUERY in line and "SELECT id, customer FROM orders" in line
                   for line in inserts):
            raise StepFailure(f"the insert does not carry the name and the SQL: "
                              f"{inserts[-1][:400] if inserts else ''}")

    def report_fails_over_untrusted_tls(self):
        # "Przelicz urlopy", the third entry of the employees' "Dane", fails on the server.
        x, y, w, h = self.s.extents(self.button(self.main, "Dane"))
        self.s.click(x + w - 8, y + h // 2)
        for _ in range(3):
            self.s.key("Down")
        before = len(self.s.server_log_lines('"Przelicz urlopy"'))
        self.s.key("Return")
        self.s.wait_for_log('"Przelicz urlopy"', OPEN, "the command at the demo server",
                            after=before)

        def failure_dialog():
            for window in self.s.windows():
                if window != self.main and self.button(window, REPORT):
                    return window
            return None

        failure = self.s.wait_for(failure_dialog, OPEN,
                                  f'the command\'s failure offering "{REPORT}"')
        self.inside_screen(failure, "the failure dialog")
        self.s.click_node(self.button(failure, REPORT))
        report = self.s.wait_for(lambda: self.window_with(SCREENSHOT), OPEN,
                                 "the report window")
        self.inside_screen(report, "the report window")
        fields = sorted(self.s.find_all(report, role="text"),
                        key=lambda node: self.s.extents(node)[3])
        if len(fields) < 2:
            raise StepFailure("the report window lacks its text or its e-mail")
        email, memo = fields[0], fields[-1]
        self.click(memo, "the report's text")
        self.s.key("ctrl+a")
        self.s.type_text(REPORT_TEXT)
        self.s.wait_for(lambda: self.s.text(memo) == REPORT_TEXT, OPEN,
                        "the report's text as typed")
        self.click(email, "the report's e-mail")
        self.s.key("ctrl+a")
        self.s.type_text(REPORT_EMAIL)
        self.s.wait_for(lambda: self.s.text(email) == REPORT_EMAIL, OPEN,
                        "the report's e-mail as typed")
        self.s.click_node(self.button(report, "Wyślij"))
        told = self.s.wait_for(lambda: self.window_with(NOT_SENT), SAVE,
                               f'the message "{NOT_SENT}"')
        if self.service.refused < 1 or self.service.requests:
            raise StepFailure(f"the service saw {self.service.refused} broken handshakes and "
                              f"{self.service.requests} requests, not a refused certificate")
        if report in self.s.windows():
            raise StepFailure("the report window stays open over the failure")
        self.s.click_node(self.button(told, "OK") or self.button(told, "Ok"))
        self.s.wait_for(lambda: self.window_with(NOT_SENT) is None, OPEN,
                        "the message to close")
        # Hidden for the screen grab, the failure dialog is back, its report not marked sent:
        # a second report opens the window again with the text kept.
        failure = self.s.wait_for(failure_dialog, OPEN, "the failure dialog shown again")
        self.s.click_node(self.button(failure, REPORT))
        report = self.s.wait_for(lambda: self.window_with(SCREENSHOT), OPEN,
                                 "the report window again")
        self.s.wait_for(lambda: REPORT_TEXT in [self.s.text(node) for node in
                                                self.s.find_all(report, role="text")],
                        OPEN, "the report's text kept from the failed attempt")
        self.active(report, "the report window")
        self.s.key("Escape")
        self.s.wait_for(lambda: self.window_with(SCREENSHOT) is None, OPEN,
                        "the report window to close on Escape")
        self.active(self.s.wait_for(failure_dialog, OPEN, "the failure dialog"),
                    "the failure dialog")
        self.s.key("Escape")
        self.s.wait_for(lambda: failure_dialog() is None, OPEN,
                        "the failure dialog to close on Escape")

    def stored_query_parameter(self):
        before = len(self.s.server_log_lines('"run_stored_sql_query"'))
        self.open_menu_entry("Narzędzia", QUERY)
        form = self.s.wait_for(lambda: self.new_window(), OPEN,
                               f'the parameter window of "{QUERY}"')
        self.inside_screen(form, "the parameter window")
        self.focus_field(form, "Kontrahent")
        self.s.type_text("Piekarnia")
        confirm = self.button(form, "Wykonaj") or self.button(form, "Filtruj")
        if confirm is None:
            raise StepFailure("the parameter window has no confirming button")
        self.s.click_node(confirm)
        self.s.wait_for_log('"run_stored_sql_query"', OPEN, "the stored query at the demo server",
                            after=before)
        sent = self.s.server_log_lines('"run_stored_sql_query"')[before:]
        if not any('"kontrahent":"Piekarnia"' in line for line in sent):
            raise StepFailure(f"the query went without its parameter: {sent[-1][:400]}")
        self.s.wait_for(lambda: self.tab(QUERY), OPEN, f'the tab "{QUERY}"')

        def customers():
            for grid in self.grids(self.main):
                rows, _ = self.rows(grid, {"customer"})
                names = [row.get("customer", "") for row in rows]
                if "Piekarnia Złoty Kłos s.c." in names:
                    return names
            return None

        names = self.s.wait_for(customers, OPEN, "the result's grid showing the bakery's order")
        if names != ["Piekarnia Złoty Kłos s.c."]:
            raise StepFailure(f"the result shows {names}, not the one order of the customer")


def desktop(s):
    r = DesktopRoad(s)
    # Reports go to the stand-in, never to the maker's service.
    r.service = UntrustedService(s.temp.name)
    os.environ["VIEWER_SERVICE_URL"] = r.service.url
    return [
        ("the login window appears", r.login_window_appears),
        ("the company of full access is picked and admin's login typed", r.type_admin_login),
        ("Zaloguj signs in as admin and shows the main window", r.sign_in),
        ("the desktop comes first with its tiles in their cells", r.desktop_first),
        ("a click on a tile opens its window", r.click_opens),
        ("Alt+` focuses a tile, the arrows reach Towary and Enter opens it", r.keys_open),
        ("Ctrl+G groups the invoices by contractor in the columns they show", r.group_browse),
        ("Zestawy menu > Standardowy shows the about tile in the third row", r.about_tile),
        ("Zestawy menu > Pracownik over the desktop gives its first tile the keys",
         r.pack_over_desktop_keeps_keys),
        ("Zestawy menu > Kierownik shows Narzędzia", r.manager_pack_chosen),
        ("Narzędzia > Przeglądarka baz danych opens the explorer", r.open_explorer),
        ("the archive source opens to its tables", r.source_opens),
        ("Wykonaj SQL fills the grid and logs the query", r.run_sql),
        ("Zapisz zapytanie saves the editor's SQL under the name typed", r.save_query),
        ("a stored query's parameter narrows its result", r.stored_query_parameter),
        ("Eksport do pliku saves the returned file where the keys say", r.export_saves_file),
        ("Import z pliku sends the two files chosen in the open window", r.import_sends_both_files),
        ("a report over an untrusted certificate fails and keeps its text",
         r.report_fails_over_untrusted_tls),
        ("the main window closes and LOGOUT reaches the server", r.close_main_window),
    ]


if __name__ == "__main__":
    sys.exit(main({"desktop": desktop}, framing="extended"))
