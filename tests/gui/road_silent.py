#!/usr/bin/python3
"""A server that takes a request and then says nothing, met by a user, driven through X input
and read through the accessibility tree, the X pointer's cursor and the server's request log.

The demo server is frozen (SIGSTOP) after the user signed in and opened "Kartoteki >
Kontrahenci": to the program it is a server that accepts the next request and never answers. The
user opens "Sprzedaż > Faktury sprzedaży"; the wait cursor shows over the main window; after the
link's patience the program asks "Serwer nie odpowiada. Czy chcesz zerwać połączenie i zalogować
się ponownie?", under the arrow.

  silent        "Tak": the server comes back (SIGCONT); the link breaks its connection, signs in
                again on a new one and sends the request again; the invoices open as a tab and
                the main window works on (a row clicked, the window closed, LOGOUT heard)
  silent-wait   "Nie": the program waits on under the wait cursor; the server comes back and its
                answer on the same connection opens the invoices, with no second sign-in
"""

import os
import re
import signal
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from guilayer import StepFailure, main  # noqa: E402
from road import OPEN, SIGN_IN, Road  # noqa: E402

QUESTION = "Serwer nie odpowiada. Czy chcesz zerwać połączenie i zalogować się ponownie?"
INVOICES = "Faktury sprzedaży"
# The link asks after a minute of silence within an answer; the limit adds the time a loaded
# machine takes to show the question.
PATIENCE = 60 + OPEN
# The connection a logged request came on: "... #3 Q: ...".
CONNECTION = re.compile(r" #(\d+) Q: ")


class SilentRoad(Road):
    """The steps around a server that falls silent within an answer."""

    def __init__(self, s):
        super().__init__(s)
        self.frozen = False
        self.arrow = None
        self.rest_point = None

    # -- the server ----------------------------------------------------------------------------

    def freeze_server(self):
        os.kill(self.s.server.pid, signal.SIGSTOP)
        self.frozen = True

    def resume_server(self):
        if self.frozen:
            os.kill(self.s.server.pid, signal.SIGCONT)
            self.frozen = False

    def while_frozen(self, step):
        """Runs the step; a failed one wakes the server first, so that the road ends as quickly
        as any other."""
        try:
            step()
        except BaseException:
            self.resume_server()
            raise

    def logged(self, fragment):
        """The connection numbers of the logged requests that hold the fragment, in order."""
        return [int(CONNECTION.search(line).group(1))
                for line in self.s.server_log_lines(fragment) if CONNECTION.search(line)]

    # -- the pointer ---------------------------------------------------------------------------

    def cursor(self):
        """The cursor the X server shows at the pointer: its size, hot spot and pixels."""
        if not hasattr(self, "_xfixes"):
            self.s.x.xfixes_query_version()
            self._xfixes = True
        image = self.s.x.xfixes_get_cursor_image(None)
        return (image.width, image.height, image.xhot, image.yhot, tuple(image.cursor_image))

    # -- the steps -----------------------------------------------------------------------------

    def arrow_over_the_main_window(self):
        """The pointer rests on the contractors' grid: the cursor there is the arrow, the one
        the wait is told from."""
        cell = self.s.wait_for(lambda: self.first_data_cell(self.tab_grid), OPEN,
                               "a row of the contractors' grid to rest the pointer on")
        x, y, w, h = self.s.extents(cell)
        self.rest_point = (x + w // 2, y + h // 2)
        self.s.move_pointer(*self.rest_point)
        self.arrow = self.cursor()
        self.logins = self.logged('"LOGIN"')
        self.connections = self.logged(" Q: ")

    def silent_server_keeps_the_wait_cursor(self):
        """The server freezes; the user opens the invoices; the main window shows the wait
        cursor under the pointer."""
        self.freeze_server()

        def step():
            self.open_menu_entry("Sprzedaż", INVOICES)
            self.s.move_pointer(*self.rest_point)
            self.s.wait_for(lambda: self.cursor() != self.arrow, OPEN,
                            "the wait cursor over the main window while the server is silent")

        self.while_frozen(step)

    def question_comes_after_the_patience(self):
        """After the link's patience the question shows, answered under the arrow."""
        def step():
            self.question = self.s.wait_for(lambda: self.window_with(QUESTION), PATIENCE,
                                            f'the question "{QUESTION}"')
            for name in ("Tak", "Nie"):
                if self.button(self.question, name) is None:
                    raise StepFailure(f'the question has no button "{name}"')
            self.s.move_pointer(*self.center(self.button(self.question, "Tak")))
            self.s.wait_for(lambda: self.cursor() == self.arrow, OPEN,
                            "the arrow over the question's button (the wait cursor stays)")
            if self.s.find_window(title=INVOICES) or self.invoices_tab():
                raise StepFailure("the invoices opened while the server was silent")

        self.while_frozen(step)

    def center(self, node):
        x, y, w, h = self.s.extents(node)
        return x + w // 2, y + h // 2

    def question_window(self):
        """The question's X window: the shown top-level window of its place and size (there
        is no window manager to frame it)."""
        place = self.s.extents(self.question)
        found = [window for window, geometry in self.s.mapped_windows() if geometry == place]
        if len(found) != 1:
            raise StepFailure(f"{len(found)} shown X windows lie where the question does "
                              f"({place}), one was meant")
        return found[0]

    def mapped(self, window):
        return any(shown == window for shown, _ in self.s.mapped_windows())

    def invoices_tab(self):
        node = self.s.find(self.main, name=INVOICES, role="page tab")
        return node if node is not None and self.s.has_state(node, "SELECTED") else None

    def invoices_open(self, how):
        self.s.wait_for(self.invoices_tab, SIGN_IN,
                        f'the tab "{INVOICES}" on the main window, selected, after {how}')
        self.s.wait_for(lambda: any(self.first_data_cell(grid) for grid in self.grids(self.main)),
                        OPEN, f"the invoices' grid to show its rows after {how}")
        self.s.move_pointer(*self.rest_point)
        self.s.wait_for(lambda: self.cursor() == self.arrow, OPEN,
                        f"the arrow over the main window again after {how}")

    def yes_signs_in_again(self):
        """"Tak": the server wakes, the link signs in again on a new connection and asks again;
        the invoices open."""
        def step():
            self.window = self.question_window()
            self.s.click_node(self.button(self.question, "Tak"))

        self.while_frozen(step)
        # The server wakes at once: the program signs in again on its own, and a frozen server
        # would keep it waiting for the next question.
        self.resume_server()
        self.s.wait_for(lambda: not self.mapped(self.window), OPEN,
                        "the question to close after Tak")
        before = len(self.logins)
        self.s.wait_for(lambda: len(self.logged('"LOGIN"')) > before, SIGN_IN,
                        "a LOGIN at the demo server after Tak")
        self.invoices_open("Tak")
        logins = self.logged('"LOGIN"')
        again = logins[before:]
        if len(again) != 1 or again[0] <= max(self.connections):
            raise StepFailure(f"after Tak the server heard sign-ins on connections {again} "
                              f"(before on {self.logins}): one, on a new connection, was meant")
        # The request the frozen server never answered went again on the new connection.
        asked = self.logged('"action":"select"')
        if again[0] not in asked:
            raise StepFailure(f"no select reached the server on the new connection "
                              f"#{again[0]} (selects came on {sorted(set(asked))})")

    def no_waits_for_the_answer(self):
        """"Nie": the program waits on under the wait cursor; the woken server's answer opens
        the invoices on the same connection, without a second sign-in."""
        def step():
            # The program waits again without answering the screen reader: the X screen tells
            # the question closed and the cursor changed.
            window = self.question_window()
            self.s.click_node(self.button(self.question, "Nie"))
            self.s.wait_for(lambda: not self.mapped(window), OPEN,
                            "the question to close after Nie")
            self.s.move_pointer(*self.rest_point)
            self.s.wait_for(lambda: self.cursor() != self.arrow, OPEN,
                            "the wait cursor over the main window again after Nie")

        self.while_frozen(step)
        self.resume_server()
        self.invoices_open("the server woke")
        logins = self.logged('"LOGIN"')
        if logins != self.logins:
            raise StepFailure(f"the server heard sign-ins on connections {logins} after Nie; "
                              f"only the first, on {self.logins}, was meant")

    def main_window_works_on(self):
        """A click on an invoice makes it the current row."""
        grid = next((g for g in self.grids(self.main) if self.first_data_cell(g) is not None),
                    None)
        if grid is None:
            raise StepFailure("no grid of the main window shows a row")
        self.s.click_node(self.first_data_cell(grid))
        self.s.wait_for(lambda: self.current_row(grid), OPEN,
                        "the clicked invoice to become the grid's current row")


def steps(r, answer):
    return [
        ("the login window appears", r.login_window_appears),
        ("the demo company fills in its user", r.demo_company_fills_in_the_user,
         r.type_demo_login),
        ("Zaloguj signs in as demo and shows the main window", r.sign_in),
        ("Kartoteki > Kontrahenci opens as a tab", r.open_contractors),
        ("the arrow over the main window", r.arrow_over_the_main_window),
        ("the server falls silent; Sprzedaz > Faktury sprzedazy waits under the wait cursor",
         r.silent_server_keeps_the_wait_cursor),
        ("after the link's patience the question shows, under the arrow",
         r.question_comes_after_the_patience),
        answer,
        ("the main window works on", r.main_window_works_on),
        ("the main window closes and LOGOUT reaches the server", r.close_main_window),
    ]


def silent(s):
    r = SilentRoad(s)
    return steps(r, ("Tak breaks the link; it signs in again and the invoices open",
                     r.yes_signs_in_again))


def silent_wait(s):
    r = SilentRoad(s)
    return steps(r, ("Nie waits on; the woken server's answer opens the invoices",
                     r.no_waits_for_the_answer))


if __name__ == "__main__":
    sys.exit(main({"silent": silent, "silent-wait": silent_wait}))
