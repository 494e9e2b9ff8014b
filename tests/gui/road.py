#!/usr/bin/python3
"""A user's day in the viewer, driven through X input and read through the accessibility tree.

  contractors  sign in as demo; "Kartoteki > Kontrahenci" as a tab; Enter on a row opens the edit
               window inside the screen; a changed "Nazwa" is saved and shown as typed; Insert
               adds a row that the grid shows at once; Delete, and "Usuń" in the row menu of a
               right click, ask before deleting and "Nie" keeps the row
  invoice      "Sprzedaż > Faktury sprzedaży"; an invoice is edited and saved; Ok on "Faktura
               została zatwierdzona."; the program keeps running (closing after the save is
               not checked yet); text typed over "Kontrahent" narrows the list under the field
               to the contractors it names, the list as tall as their rows and right under the
               field, shrinking and growing back as the text changes (by a typed letter or by
               Backspace); Enter takes the contractor the invoice had
  logout       a click on the demo company in the open list of "Firma" picks it; the main
               window closes and the server hears LOGOUT; the program ends cleanly
"""

import contextlib
import json
import os
import re
import sqlite3
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from guilayer import StepFailure, WIDTH, HEIGHT, main  # noqa: E402

# Limits of the waits, in seconds, for a loaded two-core machine running the program under
# AddressSanitizer.
START = 120     # the program's start, the login window
SIGN_IN = 120   # the dictionary loaded, the main window shown
OPEN = 60       # a browse or an edit window opened
SAVE = 60       # a write answered and shown
CLOSE = 60      # the program ends

DEMO_PASSWORD = "plumvixa"
DEMO_COMPANY = "Velmora Demo Sp. z o.o."
# The company of full access; its list entry carries its number.
FULL_COMPANY = "Velmora Demo Sp. z o.o. (pełny dostęp)"
FULL_ENTRY = FULL_COMPANY + "(1002)"
# A menu bar's entry reads as a menu or a menu item, by toolkit.
MENU_ROLES = ("menu", "menu item")
# The row count beside a browse's search box, with the marked rows' count in brackets.
ROW_COUNT = re.compile(r"^\d+( \(\d+\))?$")
# Polish letters sort after their Latin ones, as the program orders names.
POLISH_ORDER = "aąbcćdeęfghijklłmnńoópqrsśtuvwxyzźż"
# An invoice's window: the tab of its lines, the messages after the invoice is written and after
# it is committed, and the issue date the roads type for a new invoice.
LINES_TAB = "2. Pozycje"
INVOICE_SAVED = "Faktura została zapisana."
INVOICE_COMMITTED = "Faktura została zatwierdzona."
ISSUE_DATE = "2026-12-14"
# The demo server's log of the requests writing a new invoice and a new line of one.
INVOICE_INSERT = '"action":"insert","data":{"name":"invoice"}'
LINE_INSERT = '"action":"insert","data":{"name":"invoice_pos"}'
# The print options window of "Drukuj fakturę" and the preview its "Podgląd" shows.
REPORT_FORM = "Ustawienia raportu"
PRINT_OPTIONS = "Faktura VAT"
PRINT_PREVIEW = "Podgląd wydruku"
LIST_PRINT = "Wydruk listy"
PDF_SAVED = "Zapisano plik"


def logged_json(line, mark):
    """The JSON of a request (mark " Q: ") or an answer (" A: ") in the demo server's log."""
    return json.JSONDecoder().raw_decode(line.split(mark, 1)[1].strip())[0]


def polish_key(text):
    """A sort key of a name in Polish alphabetical order, case aside; blanks and marks come
    before letters."""
    return [(1000 + POLISH_ORDER.index(c) if c in POLISH_ORDER else ord(c))
            for c in text.lower()]


def polish_amount(value):
    """An amount as the program shows and prints it: 1 234,56."""
    cents = round(value * 100)
    whole, fraction = divmod(abs(cents), 100)
    return ("-" if cents < 0 else "") + f"{whole:,}".replace(",", " ") + f",{fraction:02d}"


def words(text):
    """The text's words, one blank between them (a no-break space is a blank)."""
    return " ".join(text.replace("\u00a0", " ").split())


class Road:
    """The steps the tests share, over one session."""

    def __init__(self, s):
        self.s = s
        self.main = None
        self.tab_grid = None

    # -- the demo company's data ---------------------------------------------------------------

    def company(self, sql, *args):
        """The rows of a query over the demo server's database as it is now: the figures a
        road expects of a list are those a real company's data gives, not counted by hand."""
        path = os.path.join(self.s.temp.name, "demo.sqlite")
        with contextlib.closing(sqlite3.connect(f"file:{path}?mode=ro", uri=True,
                                                timeout=30)) as db:
            return db.execute(sql, args).fetchall()

    def row_count(self, table, where="1 = 1", *args):
        """How many rows of the table the condition keeps."""
        return self.company(f"SELECT count(*) FROM {table} WHERE {where}", *args)[0][0]

    def shown_count(self):
        """The row count beside the browse's search box ("246", or "247 (1)" with a row
        marked) as its first number; None while there is none."""
        label = self.s.find(self.main, role="label",
                           predicate=lambda n: bool(ROW_COUNT.match(self.s.name(n) or "")))
        return int(self.s.name(label).split()[0]) if label is not None else None

    # -- the gallery ---------------------------------------------------------------------------

    def start_gallery(self, item, title):
        """Starts the gallery beside the viewer showing one item; its window, once showing."""
        gallery = os.path.join(os.path.dirname(self.s.viewer_program), "gallery")
        if not os.path.exists(gallery):
            raise StepFailure(f"no gallery program beside the viewer: {gallery}")
        env = dict(os.environ)
        home = os.path.join(self.s.temp.name, "home")
        os.makedirs(home, exist_ok=True)
        env.update({
            "QT_QPA_PLATFORM": "xcb",
            "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
            "QT_ACCESSIBILITY": "1",
            "HOME": home,
            "XDG_RUNTIME_DIR": self.s.temp.name,
        })
        if env.get("ASAN_OPTIONS"):
            env["ASAN_OPTIONS"] += ":intercept_strndup=0"
        os.chmod(self.s.temp.name, 0o700)
        self.s.env = env
        self.s.viewer = self.s.processes.start(
            "gallery", [gallery, item], env=env, stdout=open(self.s.viewer_log, "wb"),
            stderr=subprocess.STDOUT)
        self.s.wait_for_application(START)
        return self.s.wait_for(lambda: self.s.find_window(title=title), OPEN,
                               f'the gallery\'s window "{title}"')

    def close_gallery_window(self, title):
        """Closes the gallery's window; the gallery ends cleanly."""
        if not self.s.close_window(title):
            raise StepFailure(f'no window "{title}" to close')
        self.ended_cleanly("the gallery")

    def ended_cleanly(self, what="the program"):
        """Waits for the program to end; it ends cleanly."""
        self.s.wait_for(self.s.viewer_ended, CLOSE, f"{what} to end", viewer_must_run=False)
        if not self.s.ended_cleanly():
            raise StepFailure(f"{what} {self.s.describe_end()} (its output: {self.s.viewer_log})")

    def pixel(self, x, y):
        """The screen's colour at a point, as (red, green, blue)."""
        from Xlib import X
        image = self.s.x.screen().root.get_image(int(x), int(y), 1, 1, X.ZPixmap, 0xFFFFFFFF)
        blue, green, red = image.data[0], image.data[1], image.data[2]
        return red, green, blue

    # -- finding -------------------------------------------------------------------------------

    def window_with(self, text):
        """A window showing the text: as a node's name, or in a text view (a message's HTML)."""
        def shows(node):
            if self.s.name(node) == text:
                return True
            return self.s.role(node) in ("label", "text") and text in (self.s.text(node) or "")

        for window in self.s.windows():
            if self.s.find(window, predicate=shows):
                return window
        return None

    def choice(self, name):
        """A shown entry of a list, a menu or a drop-down grid that reads as the name."""
        for window in self.s.windows():
            for node in self.s.walk(window):
                role = self.s.role(node)
                if role in ("list item", "menu item", "table cell") and self.s.name(node) == name:
                    return node
                if role == "table":
                    for index in range(min(node.get_child_count(), 400)):
                        cell = node.get_child_at_index(index)
                        if cell is not None and self.s.name(cell) == name:
                            return cell
        return None

    def button(self, root, name):
        return self.s.find(root, name=name, role="push button")

    def report_form(self):
        """The open "Ustawienia raportu" of a report (the window with "Filtruj"), or None."""
        for window in self.s.windows():
            if self.s.find(window, role="menu bar"):
                continue
            if self.button(window, "Filtruj") and self.s.find(window, name=REPORT_FORM):
                return window
        return None

    def inside_screen(self, node, what):
        x, y, w, h = self.s.extents(node)
        if w <= 0 or h <= 0 or x < 0 or y < 0 or x + w > WIDTH or y + h > HEIGHT:
            raise StepFailure(f"{what} lies at {x},{y} size {w} x {h}, not inside the "
                              f"{WIDTH} x {HEIGHT} screen")

    def grids(self, root):
        return [t for t in self.s.find_all(root, role="table") if self.s.children(t)]

    def rows(self, grid, wanted=None):
        """The grid's shown data rows as {column caption: text} for the wanted columns, and the
        current row's index. The grid's children are its header cells, then its shown rows'
        cells, row by row."""
        count = grid.get_child_count()
        headers = []
        while len(headers) < count:
            cell = grid.get_child_at_index(len(headers))
            if cell is None or self.s.role(cell) != "table column header":
                break
            headers.append(self.s.name(cell))
        if not headers:
            return [], None
        columns = {name: i for i, name in enumerate(headers) if wanted is None or name in wanted}
        rows, current = [], None
        for slot in range(1, count // len(headers)):
            row = {}
            for name, col in columns.items():
                cell = grid.get_child_at_index(slot * len(headers) + col)
                if cell is None:
                    continue
                row[name] = self.s.name(cell)
                if current is None and self.s.has_state(cell, "SELECTED"):
                    current = len(rows)
            if any(row.values()):
                rows.append(row)
        return rows, current

    def header(self, caption, grid=None):
        """The header cell of that caption in the grid (the tab's grid by default); None while
        the grid shows no such column."""
        return next((n for n in self.s.find_all(grid or self.tab_grid, name=caption,
                                                 role="table column header")), None)

    def current_row(self, grid):
        rows, index = self.rows(grid)
        return rows[index] if index is not None else None

    def first_data_cell(self, grid):
        """The first shown cell of the first data row that has a text."""
        count = grid.get_child_count()
        for index in range(count):
            cell = grid.get_child_at_index(index)
            if cell is None or self.s.role(cell) != "table cell":
                continue
            if self.s.name(cell):
                x, y, w, h = self.s.extents(cell)
                if w > 0 and h > 0:
                    return cell
            if index > 60:
                break
        return None

    def edit_window(self):
        """A window with "Zapisz" other than the main window (the one with the menu bar)."""
        for window in self.s.windows():
            if self.s.find(window, role="menu bar"):
                continue
            if self.button(window, "Zapisz"):
                return window
        return None

    def press(self, window, name, accelerator):
        """Clicks the button; one that lies off the screen cannot be clicked, so the user types
        its accelerator instead (the failure to fit is a check of its own)."""
        button = self.button(window, name)
        if button is None:
            raise StepFailure(f'no button "{name}" showing')
        x, y, w, h = self.s.extents(button)
        if 0 <= x + w // 2 < WIDTH and 0 <= y + h // 2 < HEIGHT:
            self.s.click_node(button)
        else:
            self.s.key("alt+" + accelerator)

    def top_window(self, node):
        while True:
            parent = node.get_parent()
            if parent is None or self.s.role(parent) == "application":
                return node
            node = parent

    def click(self, node, what, double=False):
        """Clicks the middle of the node's visible part (within its window and the screen): a
        user cannot click the rest."""
        x, y, w, h = self.s.extents(node)
        wx, wy, ww, wh = self.s.extents(self.top_window(node))
        left, top = max(x, wx, 0), max(y, wy, 0)
        right, bottom = min(x + w, wx + ww, WIDTH), min(y + h, wy + wh, HEIGHT)
        if right - left < 2 or bottom - top < 2:
            raise StepFailure(f"{what} at {x},{y} size {w} x {h} lies outside its window at "
                              f"{wx},{wy} size {ww} x {wh} or off the screen")
        self.s.click((left + right) // 2, (top + bottom) // 2, double=double)

    def save_as(self, dialog, name, target):
        """Types the target's whole path over the save window's proposed name and clicks its
        accepting button until the window closes."""
        # Without a window manager the window may not have the keyboard: a click on its file
        # name gives it, and keys typed before it holds the focus would be lost.
        self.click(name, "the file name's editor")
        self.s.wait_for(lambda: self.s.has_state(name, "FOCUSED"), OPEN,
                        "the file name's editor to take the focus on a click")
        self.s.key("ctrl+a")
        self.s.type_text(target)
        self.s.wait_for(lambda: self.s.text(name) == target, OPEN,
                        f"the file name's editor to read {target!r} as typed "
                        f"(it reads {self.s.text(name)!r})")
        # The target's folder is empty, so the completion list (an X popup, no window of the
        # accessibility tree) closes once the name is typed whole.
        self.s.wait_for(lambda: not self.s.popups(), OPEN, "the file name's completion list to close")
        # Qt's Polish translation names the button "Zachowaj"; it reads "Otwórz" while the
        # dialog's list has the typed path's folder selected, and then it opens that folder
        # instead of saving (the typed name stays): a user presses it again there.
        def accept_button():
            return next(filter(None, (self.button(dialog, name) for name in
                                      ("Zachowaj", "Otwórz", "Save", "Open"))), None)

        folder = os.path.dirname(target)

        def in_folder():
            return any(self.s.name(node) == folder
                       for node in self.s.find_all(dialog, role="combo box"))

        heard = 0
        retried = False
        while heard < 2:
            button = self.s.wait_for(accept_button, OPEN, 'the save window\'s button "Zachowaj"')
            was_in_folder = in_folder()
            self.click(button, 'the save window\'s button "Zachowaj"')
            try:
                self.s.wait_for(lambda: dialog not in self.s.windows() or
                                (not was_in_folder and in_folder()), OPEN,
                                'the save window to close on "Zachowaj" or open the typed folder')
            except StepFailure:
                # A completion list that the folders' late listing opened again takes the click
                # that closes it: once, the window unchanged and the name as typed, the click
                # goes again.
                if retried or self.s.popups() or self.s.text(name) != target:
                    raise
                retried = True
                continue
            heard += 1
            if dialog not in self.s.windows():
                return
        raise StepFailure(f"the save window stays open in {folder} after a second click")

    def active(self, window, what):
        """Waits until the window holds the keyboard and returns it: a key pressed before goes to
        the window that had it, and a modal window throws it away there."""
        self.s.wait_for(lambda: self.s.has_state(window, "ACTIVE"), OPEN,
                        f"{what} to take the keyboard")
        return window

    def focus_field(self, window, caption):
        """Clicks the field's editor and waits until it has the focus."""
        edit = self.field(window, caption)
        if edit is None:
            raise StepFailure(f'no editor named "{caption}" in the window')
        self.click(edit, f'the editor "{caption}"')
        self.s.wait_for(lambda: self.s.has_state(edit, "FOCUSED"), OPEN,
                        f'the editor "{caption}" to take the focus on a click (another '
                        "control covers it?)")
        return edit

    def no_edit_window_left(self):
        if self.edit_window() is not None:
            raise StepFailure("an edit window is still open")

    def double_click_opens(self):
        """The way round a row that Enter did not open: a double click on it."""
        cell = self.s.wait_for(lambda: self.first_data_cell(self.tab_grid), OPEN,
                               "the grid's first row to double-click")
        self.s.click_node(cell, double=True)
        self.editor = self.s.wait_for(self.edit_window, OPEN,
                                      "an edit window after a double click on the row")

    def login_field(self, caption):
        """An editor of "Logowanie", waited for: under load the tree may be between two states
        of the window when a step first looks."""
        return self.s.wait_for(lambda: self.field(self.login, caption), OPEN,
                               f'the editor "{caption}" in "Logowanie"')

    def field(self, window, caption):
        """The editor a screen reader names after the field's caption."""
        return self.s.find(window, name=caption,
                           role=("text", "password text", "entry", "editbar", "scroll pane",
                                 "combo box", "spin button"))

    # -- the steps -----------------------------------------------------------------------------

    def login_window_appears(self):
        self.s.start_viewer()
        self.s.wait_for_application(START)
        window = self.s.wait_for(lambda: self.s.find_window(title="Logowanie"), START,
                                 'the login window "Logowanie"')
        self.s.wait_for(lambda: self.button(window, "Zaloguj"), OPEN,
                        'the button "Zaloguj" in "Logowanie"')
        # The tree may show the window before its fields; later steps look them up at once.
        for caption in ("Firma", "Użytkownik", "Hasło"):
            self.s.wait_for(lambda: self.field(window, caption), OPEN,
                            f'the editor "{caption}" in "Logowanie"')
        self.login = window

    def demo_company_fills_in_the_user(self):
        """The user opens the list of "Firma" from the keyboard, walks down to the demo company
        and takes it with Enter; the company fills in its user."""
        company = self.login_field("Firma")
        user = self.login_field("Użytkownik")
        if self.s.text(company) != DEMO_COMPANY:
            self.focus_field(self.login, "Firma")
            self.s.key("alt+Down")
            entry = self.s.wait_for(lambda: self.choice(DEMO_COMPANY), OPEN,
                                    f'the demo company "{DEMO_COMPANY}" in the list of "Firma"')

            def selected():
                return next((n for w in self.s.windows() for n in self.s.walk(w)
                             if self.s.role(n) == "list item"
                             and self.s.has_state(n, "SELECTED")), None)

            for _ in range(20):
                if self.s.has_state(entry, "SELECTED"):
                    break
                before = selected()
                before = self.s.name(before) if before is not None else None
                self.s.key("Down")
                self.s.wait_for(lambda: (lambda n: n is not None and self.s.name(n) != before)(
                    selected()), OPEN, "Down to move the choice in the list of \"Firma\"")
            else:
                raise StepFailure(f'Down never reaches "{DEMO_COMPANY}" in the list of "Firma"')
            self.s.key("Return")
        try:
            self.s.wait_for(lambda: self.s.text(company) == DEMO_COMPANY
                            and self.s.text(user) == "demo", OPEN,
                            f'"Firma" to read {DEMO_COMPANY!r} and "Użytkownik" "demo"')
        except StepFailure as failure:
            raise StepFailure(f"{failure} (they read {self.s.text(company)!r} and "
                              f"{self.s.text(user)!r})") from None

    def pick_company(self, entry):
        """The list of "Firma" opened by its button and the entry clicked; "Firma"'s editor."""
        company = self.login_field("Firma")
        drop = self.s.find(company, role="push button")
        if drop is None:
            raise StepFailure('"Firma" has no button that opens its list')
        self.click(drop, 'the button of "Firma"')
        item = self.s.wait_for(lambda: self.choice(entry), OPEN,
                               f'the company "{entry}" in the list of "Firma"')
        self.click(item, f'the entry "{entry}"')
        return company

    def click_picks_demo_company(self):
        """The list of "Firma" opened by its button; a click on the demo company takes it."""
        company = self.pick_company(DEMO_COMPANY)
        user = self.login_field("Użytkownik")
        try:
            self.s.wait_for(lambda: self.s.text(company) == DEMO_COMPANY
                            and self.s.text(user) == "demo", OPEN,
                            f'a click on "{DEMO_COMPANY}" in the list to fill in "Firma" and '
                            '"Użytkownik"')
        except StepFailure as failure:
            raise StepFailure(f"{failure} (they read {self.s.text(company)!r} and "
                              f"{self.s.text(user)!r})") from None

    def close_company_list(self):
        """Escape closes the list left open, and only the list."""
        if len(self.s.windows()) > 1:
            self.s.key("Escape")
        self.s.wait_for(lambda: len(self.s.windows()) == 1, OPEN,
                        '"Logowanie" alone on the screen after Escape')

    def type_login(self, user, password):
        for caption, value in (("Użytkownik", user), ("Hasło", password)):
            edit = self.login_field(caption)
            # Escape closes a list left open (and only the list).
            if len(self.s.windows()) > 1:
                self.s.key("Escape")
            self.s.wait_for(lambda: len(self.s.windows()) == 1, OPEN,
                            '"Logowanie" alone on the screen')
            self.click(edit, f'the editor "{caption}"')
            self.s.key("ctrl+a")
            self.s.type_text(value)

    def type_demo_login(self):
        """The way round a demo company that is not offered: the user types the demo login."""
        self.type_login("demo", DEMO_PASSWORD)

    def choose_full_company(self):
        """The company of full access picked from the list of "Firma", unless it reads so."""
        company = self.login_field("Firma")

        def chosen():
            return (self.s.text(company) or "").startswith(FULL_COMPANY)

        if not chosen():
            self.pick_company(FULL_ENTRY)
        self.s.wait_for(chosen, OPEN, f'"Firma" to read {FULL_COMPANY!r} '
                        f'(it reads {self.s.text(company)!r})')

    def type_admin_login(self):
        """The company of full access picked from the list of "Firma", admin's login typed."""
        self.choose_full_company()
        self.type_login("admin", "admin")
        user = self.login_field("Użytkownik")
        self.s.wait_for(lambda: self.s.text(user) == "admin", OPEN, '"Użytkownik" to read "admin"')

    def wrong_password_refused(self):
        """A mistyped password: Enter in "Hasło" asks the server, whose refusal "Uwaga" shows
        until Enter closes it; "Logowanie" is back with "Hasło" holding the keyboard and its text
        selected, so that the right password typed replaces the wrong one."""
        self.focus_field(self.login, "Hasło")
        self.s.key("ctrl+a")
        self.s.type_text("admin1234")
        before = len(self.s.server_log_lines('"LOGIN"'))
        self.s.key("Return")
        self.s.wait_for_log('"LOGIN"', SIGN_IN, "the mistyped password sent to the server",
                            after=before)
        refusal = "Błędna nazwa użytkownika lub hasło."
        warning = self.s.wait_for(lambda: self.window_with(refusal), OPEN,
                                  f'the warning "{refusal}"')
        self.active(warning, "the warning")
        self.s.key("Return")
        self.login = self.s.wait_for(
            lambda: self.window_with(refusal) is None and self.s.find_window(title="Logowanie"),
            OPEN, '"Logowanie" back after Enter on the warning')
        password = self.login_field("Hasło")
        try:
            self.s.wait_for(lambda: self.s.has_state(password, "FOCUSED"), OPEN,
                            '"Hasło" to hold the keyboard again')
        except StepFailure as failure:
            focused = [f"{self.s.role(n)} {self.s.name(n)!r}" for n in self.s.walk(self.login)
                       if self.s.has_state(n, "FOCUSED")]
            raise StepFailure(f"{failure} (focused: {focused})") from None
        # The field reads out nothing; the sign-in that follows tells whether it was replaced.
        self.s.type_text("admin")

    def password_is_not_read_out(self):
        fields = self.s.find_all(self.login, role="password text")
        if not fields:
            roles = sorted({f"{self.s.role(n)} {self.s.name(n)!r}"
                            for n in self.s.walk(self.login)
                            if self.s.role(n) in ("text", "entry", "password text")})
            raise StepFailure("no field of \"Logowanie\" has the password role; its edit fields: "
                              + ", ".join(roles))
        for node in self.s.walk(self.login):
            text = self.s.text(node) or ""
            for said in (self.s.name(node), node.get_description() or "", text):
                if DEMO_PASSWORD in said:
                    raise StepFailure(f"a {self.s.role(node)} of \"Logowanie\" reads out the "
                                      "demo user's password")

    def sign_in(self):
        before = len(self.s.server_log_lines('"LOGIN"'))
        self.s.click_node(self.button(self.login, "Zaloguj"))
        self.s.wait_for_log('"LOGIN"', SIGN_IN, "the LOGIN request at the demo server",
                            after=before)

        def main_window():
            for window in self.s.windows():
                if self.s.find(window, role="menu bar") and self.s.find(
                        window, name="Kartoteki", role=MENU_ROLES):
                    return window
            return None

        self.main = self.s.wait_for(main_window, SIGN_IN,
                                    'the main window with its menu "Kartoteki"')
        self.inside_screen(self.main, "the main window")

    def open_menu_entry(self, menu, entry):
        """Clicks the main menu's menu and then its entry, once the entry's menu is shown."""
        top = self.s.wait_for(lambda: self.s.find(self.main, name=menu, role=MENU_ROLES), OPEN,
                              f'the menu "{menu}"')
        self.s.click_node(top)
        item = self.s.wait_for(
            lambda: next((n for w in self.s.windows()
                          for n in self.s.find_all(w, name=entry, role="menu item")), None),
            OPEN, f'the entry "{entry}" of the menu "{menu}"')
        self.s.click_menu_item(item, "the menu's entry")

    def list_printed_to_pdf(self, target):
        """F6 opens "Wydruk listy", whose "Zapisz PDF" saves the list as target, told saved;
        Escape closes it. The PDF's words."""
        self.s.key("F6")
        options = self.s.wait_for(lambda: self.s.find_window(title=LIST_PRINT), OPEN,
                                  f'the print options "{LIST_PRINT}" after F6')
        self.save_pdf(options, target)
        self.s.wait_for(lambda: os.path.exists(target) and os.path.getsize(target) > 0, SAVE,
                        "the PDF in the road's folder")
        self.pdf_saving_told(PDF_SAVED, [target])
        self.s.key("Escape")
        self.s.wait_for(lambda: self.s.find_window(title=LIST_PRINT) is None, OPEN,
                        f'"{LIST_PRINT}" closed by Escape')
        return words(subprocess.run(["pdftotext", "-layout", target, "-"],
                                    capture_output=True, text=True, check=False).stdout)

    def save_pdf(self, options, target, offered=None):
        """"Zapisz PDF" of a print options window, and the PDF saved as target through the
        window asking where (its proposed name replaced by the typed path); given offered, the
        window must open in that folder."""
        dialog, name = self.save_window(options, offered)
        self.save_as(dialog, name, target)

    def save_window(self, options, offered=None):
        """"Zapisz PDF" of a print options window: the window asking where, opened in the
        offered folder when one is given, and its editor of the proposed name."""
        self.s.click_node(self.button(options, "Zapisz PDF"))

        def file_dialog():
            for window in self.s.windows():
                if window not in (self.main, options) and \
                        self.s.find(window, role="text") is not None:
                    return window
            return None

        dialog = self.s.wait_for(file_dialog, OPEN, "the window asking where to save the PDF")
        names = self.s.wait_for(
            lambda: [node for node in self.s.find_all(dialog, role="text")
                     if (self.s.text(node) or "").endswith(".pdf")], OPEN,
            "the save window to propose a PDF's name")
        if offered is not None:
            # The folder list's combo box names the folder the window shows.
            def folders():
                return [self.s.name(node) for node in self.s.find_all(dialog, role="combo box")]
            try:
                self.s.wait_for(lambda: offered in folders(), OPEN,
                                f"the save window to open in {offered}")
            except StepFailure:
                raise StepFailure(f"the save window opens in {folders()}, not in {offered}")
        return dialog, names[0]

    def open_from_menu(self, menu, entry, tab):
        self.open_menu_entry(menu, entry)
        self.tab_opened(tab)

    def tab_opened(self, tab):
        """The tab selected on the main window and its grid showing rows (self.tab_grid)."""
        def selected_tab():
            node = self.s.find(self.main, name=tab, role="page tab")
            return node if node is not None and self.s.has_state(node, "SELECTED") else None

        self.s.wait_for(selected_tab, OPEN, f'the tab "{tab}" on the main window, selected')

        def grid_with_rows():
            for grid in self.grids(self.main):
                if self.first_data_cell(grid):
                    return grid
            return None

        self.tab_grid = self.s.wait_for(grid_with_rows, OPEN,
                                        f'the grid of "{tab}" showing its rows')

    def bar_menus(self):
        bar = self.s.find(self.main, role="menu bar")
        return [n for n in self.s.children(bar) if self.s.role(n) in MENU_ROLES] if bar else []

    def marked_bar_menu(self):
        """The menu bar's menu marked for the keys, None when none is."""
        return next((self.s.name(n) for n in self.bar_menus() if self.s.has_state(n, "FOCUSED")),
                    None)

    def marked_entry(self):
        """The marked entry of the open menu, None when no menu is open."""
        for popup in self.s.find_all(self.main, role="popup menu"):
            for node in self.s.children(popup):
                if self.s.role(node) in MENU_ROLES and self.s.has_state(node, "FOCUSED"):
                    return self.s.name(node)
        return None

    def bar_menu_colour(self, name):
        """The colour painted just inside the left edge of the menu bar's menu, beside its
        caption."""
        node = next(n for n in self.bar_menus() if self.s.name(n) == name)
        x, y, _, h = self.s.extents(node)
        return self.pixel(x + 2, y + h // 2)

    def menu_entry_by_alt(self, menu, entry):
        """Alt alone marks the menu bar's first menu, Right moves to the menu, Return opens it
        with its first entry marked, Down moves to the entry and Return runs it; each key waits
        for the mark it moves."""
        names = [self.s.name(n) for n in self.bar_menus()]
        if menu not in names:
            raise StepFailure(f'no menu "{menu}" in the menu bar: {names}')
        unmarked = self.bar_menu_colour(names[0])
        self.s.key("Alt_L")
        self.s.wait_for(lambda: self.marked_bar_menu() == names[0], OPEN,
                        f'Alt alone to mark the first menu "{names[0]}"')
        self.s.wait_for(lambda: self.bar_menu_colour(names[0]) != unmarked, OPEN,
                        f'the mark on "{names[0]}" to show on the screen after Alt')
        for name in names[1:names.index(menu) + 1]:
            self.s.key("Right")
            self.s.wait_for(lambda name=name: self.marked_bar_menu() == name, OPEN,
                            f'Right to mark the menu "{name}"')
        self.s.key("Return")
        marked = self.s.wait_for(self.marked_entry, OPEN,
                                 f'Return to open "{menu}" with its first entry marked')
        seen = [marked]
        while marked != entry:
            self.s.key("Down")
            marked = self.s.wait_for(
                lambda: (lambda now: now if now not in (None, seen[-1]) else None)(
                    self.marked_entry()), OPEN, f'Down to move on from "{seen[-1]}"')
            if marked in seen:
                raise StepFailure(f'"{entry}" never marked in "{menu}": {seen}')
            seen.append(marked)
        self.s.key("Return")

    def open_contractors(self):
        self.open_from_menu("Kartoteki", "Kontrahenci", "Kontrahenci")

    def enter_opens_edit_window(self):
        cell = self.first_data_cell(self.tab_grid)
        self.s.click_node(cell)
        self.s.wait_for(lambda: self.current_row(self.tab_grid), OPEN,
                        "the clicked row to become the grid's current row")
        self.edited = dict(self.current_row(self.tab_grid))
        self.s.key("Return")
        self.editor = self.s.wait_for(self.edit_window, OPEN,
                                      'an edit window with "Zapisz" after Enter on a row of '
                                      'the docked "Kontrahenci" tab')

    def edit_window_fits(self):
        self.inside_screen(self.editor, "the edit window")
        for name in ("Zapisz", "Anuluj"):
            button = self.button(self.editor, name)
            if button is None:
                raise StepFailure(f'the edit window has no button "{name}" showing')
            self.inside_screen(button, f'the button "{name}"')
            wx, wy, ww, wh = self.s.extents(self.editor)
            x, y, w, h = self.s.extents(button)
            if x < wx or y < wy or x + w > wx + ww or y + h > wy + wh:
                raise StepFailure(f'"{name}" at {x},{y} lies outside its window at {wx},{wy} '
                                  f'size {ww} x {wh}')

    def name_is_saved_as_typed(self):
        original = self.edited.get("Nazwa")
        if not original:
            raise StepFailure(f'the current row has no "Nazwa" cell: {self.edited}')
        edit = self.field(self.editor, "Nazwa")
        if edit is None:
            raise StepFailure('no editor named "Nazwa" in the edit window')
        shown = self.s.text(edit)
        if shown != original:
            raise StepFailure(f'the editor "Nazwa" shows {shown!r}, the grid showed {original!r}')
        self.focus_field(self.editor, "Nazwa")
        self.s.key("End")
        self.s.type_text(" Test")
        wanted = original + " Test"
        self.s.wait_for(lambda: self.s.text(edit) == wanted, OPEN,
                        f'the editor "Nazwa" to read {wanted!r} '
                        f'(it reads {self.s.text(edit)!r})')
        before = len(self.s.server_log_lines('"action":"update"'))
        self.press(self.editor, "Zapisz", "z")
        self.s.wait_for(lambda: self.edit_window() is None, SAVE,
                        'the edit window to close after "Zapisz"')
        self.s.wait_for_log('"action":"update"', SAVE, "the update at the demo server", after=before)
        updates = self.s.server_log_lines('"action":"update"')[before:]
        # The request may escape letters beyond ASCII; its ASCII end must stand as typed.
        tail = wanted[max((i for i, c in enumerate(wanted, 1) if ord(c) > 127), default=0):]
        if not any(tail in line for line in updates):
            raise StepFailure(f"the update sent to the server does not carry {tail!r}: "
                              f"{updates[-1][:400] if updates else ''}")

        def shown_in_grid():
            rows, _ = self.rows(self.tab_grid, ("Nazwa",))
            return any(row.get("Nazwa") == wanted for row in rows)

        self.s.wait_for(shown_in_grid, SAVE, f'the grid to show "Nazwa" {wanted!r}')

    def insert_adds_row(self):
        cell = self.first_data_cell(self.tab_grid)
        self.s.click_node(cell)
        self.s.key("Insert")
        self.editor = self.s.wait_for(self.edit_window, OPEN,
                                      'an edit window with "Zapisz" after Insert')
        values = {"Kod": "GUI01", "Nazwa": "Nowa Firma Test"}
        for caption, value in values.items():
            edit = self.focus_field(self.editor, caption)
            self.s.type_text(value)
            self.s.wait_for(lambda: self.s.text(edit) == value, OPEN,
                            f'the editor "{caption}" to read {value!r} '
                            f'(it reads {self.s.text(edit)!r})')
        before = len(self.s.server_log_lines('"action":"insert"'))
        self.press(self.editor, "Zapisz", "z")
        self.s.wait_for(lambda: self.edit_window() is None, SAVE,
                        'the new row\'s window to close after "Zapisz"')
        self.s.wait_for_log('"action":"insert"', SAVE, "the insert at the demo server", after=before)

        def shown_in_grid():
            rows, _ = self.rows(self.tab_grid, ("Kod", "Nazwa"))
            return any(row.get("Kod") == values["Kod"] for row in rows)

        self.s.wait_for(shown_in_grid, SAVE,
                        f'the grid to show the new row {values["Kod"]!r} without a refresh')
        rows, _ = self.rows(self.tab_grid, ("Kod", "Nazwa"))
        row = next(r for r in rows if r.get("Kod") == values["Kod"])
        if row.get("Nazwa") != values["Nazwa"]:
            raise StepFailure(f'the new row shows "Nazwa" {row.get("Nazwa")!r}, typed '
                              f'{values["Nazwa"]!r}')

    DELETE_QUESTION = "Czy na pewno chcesz usunąć aktualny wiersz?"

    def no_keeps_the_row(self, how):
        """The delete question is up: "Nie" closes it, nothing is deleted, the rows stay."""
        question = self.s.wait_for(lambda: self.window_with(self.DELETE_QUESTION), OPEN,
                                   f'the question "{self.DELETE_QUESTION}" after {how}')
        no = self.button(question, "Nie")
        if no is None:
            raise StepFailure('the delete question has no button "Nie"')
        self.s.click_node(no)
        self.s.wait_for(lambda: self.window_with(self.DELETE_QUESTION) is None, OPEN,
                        "the delete question to close after Nie")
        if len(self.s.server_log_lines('"action":"delete"')) != self.deletes_before:
            raise StepFailure(f"Nie on the question after {how} deleted a row")
        rows, _ = self.rows(self.tab_grid, ("Kod",))
        if len(rows) != self.rows_before:
            raise StepFailure(f"the grid shows {len(rows)} rows after Nie, {self.rows_before} "
                              "before")

    def before_delete(self):
        cell = self.first_data_cell(self.tab_grid)
        self.s.click_node(cell)
        self.s.wait_for(lambda: self.current_row(self.tab_grid), OPEN,
                        "the clicked row to become the grid's current row")
        self.rows_before = len(self.rows(self.tab_grid, ("Kod",))[0])
        self.deletes_before = len(self.s.server_log_lines('"action":"delete"'))
        return cell

    def delete_asks_first(self):
        self.before_delete()
        self.s.key("Delete")
        self.no_keeps_the_row("Delete")

    def row_menu_offers_delete(self):
        cell = self.before_delete()
        x, y, w, h = self.s.extents(cell)
        self.s.click(x + w // 2, y + h // 2, button=3)

        def item_in(submenu):
            """"Usuń" of the row menu (its categories, "Dodaj" among them) or of its submenu."""
            for window in self.s.windows():
                if window == self.main or bool(self.s.find(window, name="Dodaj")) == submenu:
                    continue
                item = self.s.find(window, name="Usuń")
                if item is not None:
                    return item
            return None

        category = self.s.wait_for(lambda: item_in(False), OPEN,
                                   'the row menu with "Usuń" after a right click')
        # The category opens its submenu, whose entry runs the action.
        entry = self.s.rest_on_menu_item(
            category, 'the submenu of "Usuń" or the delete question',
            lambda: self.window_with(self.DELETE_QUESTION) or item_in(True),
            click_when_nothing_opens=True)
        if self.window_with(self.DELETE_QUESTION) is None:
            self.s.click_menu_item(entry, "the menu's entry")
        self.no_keeps_the_row('"Usuń" in the row menu')

    def row_menu_entry(self, category, entry):
        """Runs the entry of the row menu's category on the grid's first row."""
        cell = self.first_data_cell(self.tab_grid)
        if cell is None:
            raise StepFailure("the grid shows no row to click")
        self.s.click_node(cell)
        self.s.wait_for(lambda: self.current_row(self.tab_grid), OPEN,
                        "the clicked row to become the grid's current row")
        self.pick_from_row_menu(cell, category, entry)

    def pick_from_row_menu(self, cell, category, entry):
        """Opens the row menu on the cell by a right click and runs "category > entry"."""
        x, y, w, h = self.s.extents(cell)
        self.s.click(x + w // 2, y + h // 2, button=3)

        def item(name, outside=None):
            for window in self.s.windows():
                if window == self.main or window == outside:
                    continue
                found = self.s.find(window, name=name)
                if found is not None:
                    return window, found
            return None

        menu, node = self.s.wait_for(lambda: item(category), OPEN,
                                     f'the row menu with "{category}" after a right click')
        # A category runs no action of its own: the pointer resting on it opens its entries.
        _, node = self.s.rest_on_menu_item(
            node, f'the entry "{entry}" of "{category}" under the pointer',
            lambda: item(entry, menu))
        self.s.click_menu_item(node, "the menu's entry")

    def open_invoices(self):
        self.open_from_menu("Sprzedaż", "Faktury sprzedaży", "Faktury sprzedaży")

    def invoice_opens(self):
        cell = self.first_data_cell(self.tab_grid)
        self.s.click_node(cell)
        self.s.wait_for(lambda: self.current_row(self.tab_grid), OPEN,
                        "the clicked invoice to become the grid's current row")
        self.s.click_node(cell, double=True)
        self.editor = self.s.wait_for(self.edit_window, OPEN,
                                      'the invoice\'s edit window after a double click')

    # -- an invoice's windows and its print ----------------------------------------------------

    def window_titled(self, title):
        return next((w for w in self.s.windows() if self.s.name(w) == title), None)

    def cell_named(self, grid, name):
        for index in range(min(grid.get_child_count(), 600)):
            cell = grid.get_child_at_index(index)
            if cell is not None and self.s.name(cell) == name:
                return cell
        return None

    def windows_with_zapisz(self):
        """The windows with "Zapisz" other than the main window (the one with the menu bar)."""
        return [w for w in self.s.windows()
                if not self.s.find(w, role="menu bar") and self.button(w, "Zapisz")]

    def window_with_field(self, caption):
        return next((w for w in self.windows_with_zapisz() if self.field(w, caption) is not None),
                    None)

    def invoice_window(self):
        return self.window_with_field("Kontrahent")

    def line_window(self):
        return self.window_with_field("Towar")

    def answer_message(self, text):
        """Waits for the message and closes it by its "Ok"."""
        message = self.s.wait_for(lambda: self.window_with(text), SAVE, f'the message "{text}"')
        ok = self.button(message, "Ok")
        if ok is None:
            raise StepFailure(f'the message "{text}" has no button "Ok"')
        self.s.click_node(ok)
        self.s.wait_for(lambda: self.window_with(text) is None, SAVE,
                        f'the message "{text}" to close on "Ok"')

    def answer_of(self, request_line):
        """The demo server's answer to a logged request."""
        request = logged_json(request_line, " Q: ")["id"]
        with open(self.s.server_log, encoding="utf-8", errors="replace") as log:
            for line in log:
                if f' A: {{"id":{request},' in line:
                    return logged_json(line, " A: ")
        raise StepFailure(f"no answer to the request {request} in the server's log")

    def insert_opens_new_invoice(self):
        self.s.click_node(self.first_data_cell(self.tab_grid))
        self.s.wait_for(lambda: self.current_row(self.tab_grid), OPEN,
                        "the clicked invoice to become the grid's current row")
        self.s.key("Insert")
        self.editor = self.s.wait_for(self.invoice_window, OPEN,
                                      "a new invoice's window after Insert")

    def issue_date_typed(self):
        edit = self.focus_field(self.editor, "Data wystawienia")
        self.s.key("ctrl+a")
        # The date is taken as its last digit completes it.
        self.s.type_text(ISSUE_DATE)
        self.s.wait_for(lambda: self.s.text(edit) == ISSUE_DATE, OPEN,
                        f'"Data wystawienia" to read "{ISSUE_DATE}"')

    def lines_tab_shown(self):
        tab = self.s.find(self.editor, name=LINES_TAB, role="page tab")
        if tab is None:
            raise StepFailure(f'the invoice\'s window has no tab "{LINES_TAB}"')
        if not self.s.has_state(tab, "SELECTED"):
            self.click(tab, f'the tab "{LINES_TAB}"')
            self.s.wait_for(lambda: self.s.has_state(tab, "SELECTED"), OPEN,
                            f'the tab "{LINES_TAB}" in front after a click')

    def add_line(self, first):
        """"Dodaj" on the invoice's lines opens a new line's window; for the first line of a new
        invoice it writes the invoice first (its lines name it), whose id the server's answer
        gives."""
        self.lines_tab_shown()
        add = self.s.wait_for(lambda: self.button(self.editor, "Dodaj"), OPEN,
                              f'"Dodaj" on the tab "{LINES_TAB}"')
        before = len(self.s.server_log_lines(INVOICE_INSERT))
        self.click(add, '"Dodaj" of the lines')
        if first:
            self.s.wait_for_log(INVOICE_INSERT, SAVE, "the new invoice's insert at the demo "
                                "server before its first line", after=before)
            self.answer_message(INVOICE_SAVED)
            self.invoice_id = self.answer_of(
                self.s.server_log_lines(INVOICE_INSERT)[-1])["data"]["id"]
        self.line = self.s.wait_for(self.line_window, OPEN, "the new line's window")

    def typed_into(self, window, caption, text):
        """The field's text replaced by what is typed, read back as typed."""
        edit = self.focus_field(window, caption)
        self.s.key("ctrl+a")
        self.s.type_text(text)
        self.s.wait_for(lambda: (self.s.text(edit) or "").strip() == text, OPEN,
                        f'"{caption}" to read {text!r} as typed')

    def line_saved(self):
        """"Zapisz" of the line's window: the line's insert reaches the demo server and the window
        closes; the logged insert."""
        before = len(self.s.server_log_lines(LINE_INSERT))
        self.press(self.line, "Zapisz", "z")
        self.s.wait_for_log(LINE_INSERT, SAVE, "the line's insert at the demo server",
                            after=before)
        self.s.wait_for(lambda: self.line_window() is None, SAVE,
                        "the line's window to close after \"Zapisz\"")
        return self.s.server_log_lines(LINE_INSERT)[-1]

    def print_options_by_f6(self):
        """F6 on the grid's current invoice runs its print action (with more than one, the grid
        offers them and Enter takes "Drukuj fakturę"); the print options window."""
        self.s.key("F6")
        found = self.s.wait_for(lambda: self.window_titled(PRINT_OPTIONS) or
                                self.choice("Drukuj fakturę"), OPEN,
                                f'"{PRINT_OPTIONS}" or "Drukuj fakturę" among the print actions '
                                "after F6")
        if self.s.name(found) != PRINT_OPTIONS:
            self.s.key("Return")
        self.options = self.s.wait_for(lambda: self.window_titled(PRINT_OPTIONS), OPEN,
                                       f'the print options window "{PRINT_OPTIONS}"')
        return self.options

    def pdf_saving_told(self, text, paths):
        """The message after "Zapisz PDF" names every saved file by its whole path; "Ok" closes
        it."""
        told = self.s.wait_for(lambda: self.window_with(text), SAVE, f'the message "{text}…"')
        shown = " ".join(f"{self.s.name(node) or ''} {self.s.text(node) or ''}"
                         for node in self.s.walk(told))
        for path in paths:
            if path not in shown:
                raise StepFailure(f'the message "{text}…" does not name {path}: {shown!r}')
        self.s.click_node(self.button(told, "Ok"))
        self.s.wait_for(lambda: self.window_with(text) is None, OPEN,
                        'the message to close on "Ok"')

    def print_preview_shown(self, window, inspect=None, options=None):
        """"Podgląd" of the window shows "Podgląd wydruku" inside the screen with its first page;
        inspect(preview), when given, checks more of it. Escape closes the preview; given the
        print options, the keyboard goes back to them and a second Escape closes them."""
        self.s.click_node(self.button(window, "Podgląd"))
        preview = self.s.wait_for(lambda: self.window_titled(PRINT_PREVIEW), OPEN,
                                  f'"{PRINT_PREVIEW}"')
        self.s.wait_for(lambda: self.s.find(preview, name="Strona 1"), OPEN,
                        f'the first page in "{PRINT_PREVIEW}"')
        self.inside_screen(preview, f'"{PRINT_PREVIEW}"')
        if inspect is not None:
            inspect(preview)
        self.s.key("Escape")
        self.s.wait_for(lambda: self.window_titled(PRINT_PREVIEW) is None, OPEN,
                        f'"{PRINT_PREVIEW}" closed by Escape')
        if options is None:
            return
        self.active(options, f'"{PRINT_OPTIONS}" once the preview closed')
        self.s.key("Escape")
        self.s.wait_for(lambda: self.window_titled(PRINT_OPTIONS) is None, OPEN,
                        f'"{PRINT_OPTIONS}" closed by Escape')

    def contractors_listed(self, typed, names, key=None):
        """Types over "Kontrahent" (or presses the key in it): the list under it shows exactly
        the named contractors, as tall as their rows, right under the field's frame and at its
        left edge."""
        field = self.field(self.editor, "Kontrahent")
        if field is None:
            raise StepFailure('the invoice\'s window has no field "Kontrahent"')
        if key is None:
            self.s.key("ctrl+a")
            self.s.type_text(typed)
        else:
            self.s.key(key)
            self.s.wait_for(lambda: self.s.text(field) == typed, OPEN,
                            f'"Kontrahent" to read {typed!r} after {key}')

        def listed():
            # The list is a window of its own; the invoices' grid shows the names too.
            for window in self.s.windows():
                if window in (self.main, self.editor):
                    continue
                grids = self.grids(window)
                rows = self.rows(grids[0])[0] if grids else []
                if len(rows) != len(names) or \
                        not all(any(name in row.values() for row in rows) for name in names):
                    continue
                return window, grids[0]
            return None

        done = f"{key} left {typed!r}" if key else f"{typed!r} was typed"
        listing, grid = self.s.wait_for(listed, OPEN, f'the list under "Kontrahent" to show '
                                        f'just {", ".join(names)} after {done}')
        fx, fy, fw, fh = self.s.extents(field.get_parent())

        def fitted():
            # The rows fill the list between their grid lines: the first row one line below its
            # top, the last one line above its bottom.
            cells = [self.s.extents(cell) for cell in self.s.find_all(grid, role="table cell")
                     if self.s.name(cell) in names]
            if len(cells) != len(names):
                return False
            x, y, w, h = self.s.extents(listing)
            first = min(cell[1] for cell in cells)
            last = max(cell[1] + cell[3] for cell in cells)
            return x == fx and y == fy + fh and first == y + 1 and last + 1 == y + h

        self.s.wait_for(fitted, OPEN,
                        f'the list of {len(names)} rows right under "Kontrahent" at {fx},'
                        f"{fy + fh} and as tall as its rows")
        return field

    def contractors_named(self, text):
        """The names of the company's contractors that hold the text, in any case."""
        return [name for name, in self.company("SELECT name FROM contractor")
                if text.lower() in name.lower()]

    def typing_narrows_the_contractors(self):
        # The invoice's own contractor; a name of a real company's list holds a few more.
        own, kowalski = "Zielarnia Pod Lipą Sp. z o.o.", "Kowalski i Synowie s.c."
        self.focus_field(self.editor, "Kontrahent")
        few = self.contractors_named("Kowal")
        if not 2 < len(few) < 15:
            raise StepFailure(f'{len(few)} contractors hold "Kowal": a few were meant to')
        self.contractors_listed("Kowal", few)
        self.contractors_listed("Kowals", [kowalski])
        self.contractors_listed("Kowal", few)
        # Backspace widens the list again, as a typed letter narrows it.
        self.contractors_listed("Kowalski", [kowalski])
        self.contractors_listed("Kowalsk", [kowalski], key="BackSpace")
        self.contractors_listed("Kowals", [kowalski], key="BackSpace")
        self.contractors_listed("Kowal", few, key="BackSpace")
        field = self.contractors_listed("Zielarnia", [own])
        self.s.key("Return")
        self.s.wait_for(lambda: self.s.text(field) == own and len(self.s.windows()) == 2, OPEN,
                        f'"Kontrahent" to read {own!r} again and its list to close after Enter')

    def invoice_saved(self):
        # Typed as a clerk types them, Polish letters and a quote included.
        added = " Test: zażółć gęślą jaźń, ŻÓŁW \"Ą\""
        notes = self.focus_field(self.editor, "Uwagi")
        self.s.key("ctrl+End")
        self.s.type_text(added)
        self.s.wait_for(lambda: (self.s.text(notes) or "").endswith(added), OPEN,
                        f'the invoice\'s "Uwagi" to end with {added!r}')
        # Tab leaves the remarks for the next field, as it leaves any other, typing no tab.
        self.s.key("Tab")
        self.s.wait_for(lambda: not self.s.has_state(notes, "FOCUSED"), OPEN,
                        '"Uwagi" to give the focus on after Tab')
        if not (self.s.text(notes) or "").endswith(added):
            raise StepFailure(f'"Uwagi" reads {self.s.text(notes)!r} after Tab')
        before = len(self.s.server_log_lines('"action":"commit"'))
        self.press(self.editor, "Zapisz", "z")
        self.s.wait_for_log('"action":"commit"', SAVE, "the invoice's commit at the demo server",
                            after=before)
        self.message = self.s.wait_for(lambda: self.window_with(INVOICE_COMMITTED), SAVE,
                                       f'the message "{INVOICE_COMMITTED}"')
        self.s.wait_for(lambda: self.company("SELECT count(*) FROM invoice WHERE notes LIKE ?",
                                             "%" + added)[0][0] == 1, SAVE,
                        "the remarks to be saved as typed")

    def message_answered(self):
        ok = self.button(self.message, "Ok")
        if ok is None:
            raise StepFailure('the message has no button "Ok"')
        self.s.click_node(ok)
        self.s.wait_for(lambda: self.window_with(INVOICE_COMMITTED) is None
                        and self.edit_window() is None, SAVE,
                        "the message and the edit window to close")

    def still_running(self):
        # The browse repaints after the save; the program must survive it and answer.
        # The tab holds more tables than the browse (its sums, the lines of the invoice): any
        # of them showing a row will do.
        def repainted_and_answering():
            return next((cell for cell in map(self.first_data_cell, self.grids(self.main))
                         if cell is not None), None)

        cell = self.s.wait_for(repainted_and_answering, OPEN,
                               "the invoices' grid to show its rows again after the save")
        self.s.click_node(cell)
        self.s.key("Down")
        self.s.wait_for(lambda: self.s.find_window(containing="Kartoteki"), OPEN,
                        "the main window to answer after the save")

    def close_main_window(self):
        before = len(self.s.server_log_lines('"LOGOUT"'))
        # A program still busy with what the last step started answers the screen reader late.
        title = self.s.wait_for(lambda: self.s.name(self.main) or None, CLOSE,
                                "the main window's title")
        if not self.s.close_window(title):
            raise StepFailure(f"no shown X window is titled {title!r}")
        self.s.wait_for_log('"LOGOUT"', CLOSE, "LOGOUT at the demo server", after=before,
                            viewer_must_run=False)
        self.ended_cleanly()


def demo_on_invoices(r):
    """The steps that sign demo in and open the sales invoices as a tab."""
    return [
        ("the login window appears", r.login_window_appears),
        ("the demo company fills in its user", r.demo_company_fills_in_the_user,
         r.type_demo_login),
        ("Zaloguj signs in as demo and shows the main window", r.sign_in),
        ("Sprzedaz > Faktury sprzedazy opens as a tab", r.open_invoices),
    ]


def contractors(s):
    r = Road(s)
    return [
        ("the login window appears", r.login_window_appears),
        ("the demo company fills in its user", r.demo_company_fills_in_the_user,
         r.type_demo_login),
        ("the password field is a password field that is not read out",
         r.password_is_not_read_out, lambda: None),
        ("Zaloguj signs in as demo and shows the main window", r.sign_in),
        ("Kartoteki > Kontrahenci opens as a tab", r.open_contractors),
        ("Enter on a row opens the edit window", r.enter_opens_edit_window,
         r.double_click_opens),
        ("the edit window lies inside the screen with Zapisz and Anuluj", r.edit_window_fits,
         lambda: None),
        ("a changed Nazwa is saved and shown as typed", r.name_is_saved_as_typed,
         r.no_edit_window_left),
        ("Insert adds a row that the grid shows at once", r.insert_adds_row),
        ("Delete on a row asks first and Nie keeps the row", r.delete_asks_first),
        ("a right click on a row offers Usuń, which asks first too", r.row_menu_offers_delete),
        ("the main window closes and LOGOUT reaches the server", r.close_main_window),
    ]


def invoice(s):
    r = Road(s)
    return [
        *demo_on_invoices(r),
        ("a double click on an invoice opens its edit window", r.invoice_opens),
        ("the invoice's window lies inside the screen with Zapisz and Anuluj",
         r.edit_window_fits, lambda: None),
        ("typing over Kontrahent narrows its list to the rows named, the list as tall as they "
         "are under the field; Enter takes the contractor back", r.typing_narrows_the_contractors),
        ("the edited invoice is saved and committed", r.invoice_saved),
        ("Ok on the message closes it", r.message_answered),
        ("the program is still running", r.still_running),
        ("the main window closes and LOGOUT reaches the server", r.close_main_window),
    ]


def logout(s):
    r = Road(s)
    return [
        ("the login window appears", r.login_window_appears),
        ("a click on the demo company in the open list picks it", r.click_picks_demo_company,
         r.close_company_list),
        ("the demo company fills in its user", r.demo_company_fills_in_the_user,
         r.type_demo_login),
        ("Zaloguj signs in as demo and shows the main window", r.sign_in),
        ("the main window closes and LOGOUT reaches the server", r.close_main_window),
    ]


if __name__ == "__main__":
    sys.exit(main({"contractors": contractors, "invoice": invoice, "logout": logout}))
