#!/usr/bin/python3
"""The server goes away in the middle of a clerk's day and comes back on its port over the same
database, met by the real program, read through the accessibility tree and the server's log.

  link        the server crashes while the clerk reads the invoices and is back at once:
              "Kartoteki > Kontrahenci" opens with no question, the program having signed in
              again on a new connection; after a second crash "Pokaż > Odśwież" reads them again
              the same way; the server crashes under an invoice's print options and is back:
              "Zapisz PDF" saves, says so and tells the restarted server of the print once; an
              invoice opened by Enter is locked on the new session; the server crashes again
              under the open invoice: its "Zapisz" cannot be sent again, so the program tells
              the link lost and ends, nothing saved
  link-print  the server stops as the invoice's print reaches it: the saving is not told done
              (a PDF made before the server was told is whole), the program tells the link
              lost and ends
  link-no     the server is down and stays down: the program asks "Utracono połączenie z
              serwerem. Czy chcesz odnowić to połączenie?"; "Nie" tells the link lost and ends
              the program
  link-retry  the server is down when the clerk says "Tak": asked again; the server back,
              "Tak" signs in again and the window opens; the clerk signs out
  link-gone   the server stays down: every "Tak" asks again naming the try ("Próba (2) …" to
              "Próba (5) …"); the fifth tells the link lost and ends the program
"""

import os
import shutil
import signal
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from guilayer import StepFailure, main  # noqa: E402
from road import (  # noqa: E402
    CLOSE, OPEN, PDF_SAVED, PRINT_OPTIONS, SAVE, SIGN_IN, demo_on_invoices)
from road_silent import SilentRoad  # noqa: E402

LOST = "Utracono połączenie z serwerem. Czy chcesz odnowić to połączenie?"
AGAIN = "Próba ({}) odzyskania połączenia się nie powiodła. Czy chcesz spróbować ponownie?"
# Both the link's own error and the exchange's say the program ends.
ENDS = "Nastąpi zamknięcie programu."
COMMUNICATION = "Wystąpił błąd w komunikacji."
CONTRACTORS = "Kontrahenci"
REMARK = "Zmiana po awarii serwera"
PRINT = '"action":"print"'


class LinkRoad(SilentRoad):
    """The steps around a server that goes away and comes back (the pointer's steps are the
    silent server's)."""

    def __init__(self, s):
        super().__init__(s)
        self.mark = 0

    # -- the server ----------------------------------------------------------------------------

    def log_lines(self):
        try:
            with open(self.s.server_log, encoding="utf-8", errors="replace") as log:
                return log.readlines()
        except OSError:
            return []

    def since_mark(self, fragment):
        """The requests holding the fragment that the server heard since the mark."""
        return [line for line in self.log_lines()[self.mark:]
                if " Q: " in line and fragment in line]

    def crash_server(self):
        """The server dies at once (its connections are closed by the system)."""
        server = self.s.server
        os.kill(server.pid, signal.SIGKILL)
        server.wait(timeout=CLOSE)
        self.mark = len(self.log_lines())

    def start_server_again(self, *switches):
        port = self.s.port
        self.s.start_server(port=port, switches=switches)
        if self.s.port != port:
            raise StepFailure(f"the server came back on port {self.s.port}, not on {port}")

    def crash_and_come_back(self, *switches):
        self.crash_server()
        self.start_server_again(*switches)

    # -- the windows ---------------------------------------------------------------------------

    def dismiss(self, window, what):
        """Closes a message by its button ("Ok" or "Zamknij")."""
        for name in ("Ok", "OK", "Zamknij"):
            button = self.button(window, name)
            if button is not None:
                self.s.click_node(button)
                return
        raise StepFailure(f"{what} has no button to close it")

    def question(self, text):
        window = self.s.wait_for(lambda: self.window_with(text), SIGN_IN,
                                 f'the question "{text}"')
        for name in ("Tak", "Nie"):
            if self.button(window, name) is None:
                raise StepFailure(f'the question "{text}" has no button "{name}"')
        return window

    def answer(self, window, name, text):
        self.s.click_node(self.button(window, name))
        self.s.wait_for(lambda: self.window_with(text) is None, OPEN,
                        f'the question "{text}" to close on "{name}"')

    def program_tells_the_link_lost_and_ends(self):
        """The link's error saying the program ends, then the exchange's error; the program ends
        on its own, cleanly."""
        told = self.s.wait_for(lambda: self.window_with(ENDS), SAVE,
                               f'the error saying "{ENDS}"')
        self.s.shot("the-link-lost-told")
        self.dismiss(told, "the link's error")
        failed = self.s.wait_for(lambda: self.window_with(COMMUNICATION) or
                                 (self.s.viewer_ended() and "ended"), SAVE,
                                 f'the error "{COMMUNICATION}" of the exchange',
                                 viewer_must_run=False)
        if failed != "ended":
            self.dismiss(failed, "the exchange's error")
        self.ended_cleanly()

    # -- the steps -----------------------------------------------------------------------------

    def contractors_open_without_a_question(self):
        """A select that found the connection gone goes again after a new sign-in, unasked."""
        self.open_menu_entry("Kartoteki", CONTRACTORS)
        self.tab_opened(CONTRACTORS)
        if self.window_with(LOST):
            raise StepFailure(f'"{LOST}" was asked though the server was back')
        self.signed_in_again_and_asked()

    def signed_in_again_and_asked(self):
        """One sign-in at the restarted server, then the select the lost connection took."""
        lines = [line for line in self.log_lines()[self.mark:] if " Q: " in line]
        logins = [i for i, line in enumerate(lines) if '"LOGIN"' in line]
        if len(logins) != 1:
            raise StepFailure(f"the restarted server heard {len(logins)} sign-ins, one was meant")
        if not any('"action":"select"' in line for line in lines[logins[0] + 1:]):
            raise StepFailure("the restarted server heard no select after the sign-in")

    def refresh_signs_in_again(self):
        """"Pokaż > Odśwież" of the row menu after the server's next crash: the contractors are
        read again from the restarted server, unasked."""
        self.crash_and_come_back()
        self.pick_from_row_menu(self.first_data_cell(self.tab_grid), "Pokaż", "Odśwież")
        self.s.wait_for(lambda: self.since_mark('"action":"select","data":{"name":"contractor"'),
                        OPEN, "the contractors read again at the restarted server")
        self.tab_opened(CONTRACTORS)
        if self.window_with(LOST):
            raise StepFailure(f'"{LOST}" was asked though the server was back')
        self.signed_in_again_and_asked()

    def enter_locks_on_the_new_session(self):
        self.s.click_node(self.first_data_cell(self.tab_grid))
        self.s.wait_for(lambda: self.current_row(self.tab_grid), OPEN,
                        "the clicked invoice to become the grid's current row")
        before = len(self.since_mark('"action":"select_and_lock"'))
        self.s.key("Return")
        self.editor = self.s.wait_for(self.invoice_window, OPEN, "the invoice's window by Enter")
        self.s.wait_for(lambda: len(self.since_mark('"action":"select_and_lock"')) > before,
                        OPEN, "the invoice's lock at the restarted server")
        self.number = self.s.text(self.field(self.editor, "Numer")) if \
            self.field(self.editor, "Numer") is not None else None

    def save_after_crash_is_not_sent(self):
        """The server crashes and comes back under the open invoice; a changed remark and
        "Zapisz": the save cannot go again on a new connection (it is no select), so the link is
        lost, the program ends and nothing reached the server."""
        notes = self.focus_field(self.editor, "Uwagi")
        self.s.key("ctrl+End")
        self.s.type_text(REMARK)
        self.s.wait_for(lambda: (self.s.text(notes) or "").endswith(REMARK), OPEN,
                        f'"Uwagi" to end with {REMARK!r}')
        self.crash_and_come_back()
        self.press(self.editor, "Zapisz", "z")
        self.program_tells_the_link_lost_and_ends()
        for verb in ("update", "commit", "execute"):
            heard = self.since_mark(f'"action":"{verb}"')
            if heard:
                raise StepFailure(f"the restarted server heard {verb} after the crash: {heard[0]}")
        saved = self.row_count("invoice", "notes LIKE ?", "%" + REMARK)
        if saved:
            raise StepFailure(f"{saved} invoices hold the remark typed after the crash")

    def print_options_of_an_invoice(self):
        self.s.click_node(self.first_data_cell(self.tab_grid))
        self.s.wait_for(lambda: self.current_row(self.tab_grid), OPEN,
                        "the clicked invoice to become the grid's current row")
        self.print_options_by_f6()

    def empty_target(self, name):
        """A PDF's path in an empty folder of its own (the save window's completion list would
        offer another PDF beside it)."""
        folder = os.path.join(self.s.shots, name)
        shutil.rmtree(folder, ignore_errors=True)
        os.makedirs(folder)
        return os.path.join(folder, "invoice.pdf")

    def print_saved_after_a_crash(self):
        """The server crashes and comes back while the print options are open: "Zapisz PDF"
        reads what it needs again on a new connection, saves the PDF, says so and tells the
        restarted server of the print once; Escape closes the options."""
        self.print_options_of_an_invoice()
        self.crash_and_come_back()
        target = self.empty_target("after-crash")
        self.save_pdf(self.options, target)
        self.pdf_saving_told(PDF_SAVED, [target])
        self.signed_in_again_and_asked()
        told = self.since_mark(PRINT)
        if len(told) != 1:
            raise StepFailure(f"the restarted server heard {len(told)} prints, one was meant")
        self.s.key("Escape")
        self.s.wait_for(lambda: self.window_titled(PRINT_OPTIONS) is None, OPEN,
                        f'"{PRINT_OPTIONS}" closed by Escape')

    def print_stops_the_server(self):
        """The server comes back ready to stop at the next print; F6 and "Zapisz PDF"."""
        self.crash_and_come_back("--stop-on", PRINT)
        self.print_options_of_an_invoice()
        self.target = self.empty_target("stopped")
        self.save_pdf(self.options, self.target)
        self.s.wait_for(lambda: self.since_mark(PRINT), SAVE, "the print at the server")

    def print_not_told_done(self):
        """The PDF is made before the server is told of the print; the server gone, the saving
        is not told done and the program ends. A PDF left behind is whole."""
        self.s.wait_for(lambda: self.window_with(ENDS) or self.window_with(PDF_SAVED), SAVE,
                        f'the error saying "{ENDS}"')
        if self.window_with(PDF_SAVED):
            raise StepFailure("the print was told saved though the server never answered it")
        self.program_tells_the_link_lost_and_ends()
        if os.path.exists(self.target):
            with open(self.target, "rb") as pdf:
                data = pdf.read()
            if not data.startswith(b"%PDF") or b"%%EOF" not in data[-1024:]:
                raise StepFailure(f"a PDF cut short was left behind: {self.target}")

    def server_stays_down(self):
        self.crash_server()

    def opening_asks(self):
        """The question is answered under the arrow, not under the wait cursor."""
        cell = self.s.wait_for(lambda: self.first_data_cell(self.tab_grid), OPEN,
                               "a row of the invoices' grid to rest the pointer on")
        self.s.move_pointer(*self.center(cell))
        self.arrow = self.cursor()
        self.open_menu_entry("Kartoteki", CONTRACTORS)
        self.asked = self.question(LOST)
        self.s.move_pointer(*self.center(self.button(self.asked, "Tak")))
        self.s.wait_for(lambda: self.cursor() == self.arrow, OPEN,
                        "the arrow over the question's button (the wait cursor stays)")

    def no_ends_the_program(self):
        self.s.click_node(self.button(self.asked, "Nie"))
        self.program_tells_the_link_lost_and_ends()

    def yes_while_down_asks_again(self):
        self.answer(self.asked, "Tak", LOST)
        self.asked = self.question(AGAIN.format(2))

    def yes_until_the_link_gives_up(self):
        """Each "Tak" tries once more and, the server still down, asks again naming the try;
        the sixth try that fails tells the link lost and the program ends."""
        for attempt in range(2, 6):
            self.answer(self.asked, "Tak", AGAIN.format(attempt - 1) if attempt > 2 else LOST)
            self.asked = self.question(AGAIN.format(attempt))
        self.s.click_node(self.button(self.asked, "Tak"))
        self.program_tells_the_link_lost_and_ends()

    def yes_when_back_signs_in(self):
        self.start_server_again()
        self.answer(self.asked, "Tak", AGAIN.format(2))
        self.tab_opened(CONTRACTORS)
        self.signed_in_again_and_asked()


def link(s):
    r = LinkRoad(s)
    return demo_on_invoices(r) + [
        ("the server crashes and comes back on its port", r.crash_and_come_back),
        ("Kartoteki > Kontrahenci opens with no question, signed in again",
         r.contractors_open_without_a_question),
        ("a second crash: Pokaz > Odswiez reads the contractors again, signed in again",
         r.refresh_signs_in_again),
        ("Sprzedaz > Faktury sprzedazy again", r.open_invoices),
        ("a crash under the print options: Zapisz PDF saves, told once to the restarted server",
         r.print_saved_after_a_crash),
        ("Enter opens an invoice, locked on the new session", r.enter_locks_on_the_new_session),
        ("a crash under the open invoice: Zapisz ends the program, nothing saved",
         r.save_after_crash_is_not_sent),
    ]


def link_print(s):
    r = LinkRoad(s)
    return demo_on_invoices(r) + [
        ("the server stops as the invoice's print reaches it", r.print_stops_the_server),
        ("the print is not told done and the program ends", r.print_not_told_done),
    ]


def link_no(s):
    r = LinkRoad(s)
    return demo_on_invoices(r) + [
        ("the server goes down and stays down", r.server_stays_down),
        ("Kartoteki > Kontrahenci asks to renew the connection", r.opening_asks),
        ("Nie tells the link lost and ends the program", r.no_ends_the_program),
    ]


def link_gone(s):
    r = LinkRoad(s)
    return demo_on_invoices(r) + [
        ("the server goes down and stays down", r.server_stays_down),
        ("Kartoteki > Kontrahenci asks to renew the connection", r.opening_asks),
        ("Tak four times asks again each time; the fifth ends the program",
         r.yes_until_the_link_gives_up),
    ]


def link_retry(s):
    r = LinkRoad(s)
    return demo_on_invoices(r) + [
        ("the server goes down and stays down", r.server_stays_down),
        ("Kartoteki > Kontrahenci asks to renew the connection", r.opening_asks),
        ("Tak while the server is down asks again", r.yes_while_down_asks_again),
        ("the server back, Tak signs in again and the contractors open",
         r.yes_when_back_signs_in),
        ("the main window closes and LOGOUT reaches the server", r.close_main_window),
    ]


if __name__ == "__main__":
    sys.exit(main({"link": link, "link-print": link_print, "link-no": link_no,
                   "link-retry": link_retry, "link-gone": link_gone}))
