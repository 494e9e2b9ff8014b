#!/usr/bin/python3
"""Two clerks of one office on the same invoices at the same time, through the real program.

  office  demo (the demo company) and jkowalski (the company of full access) each sign in on a
          viewer of their own, side by side on one screen and one demo server, and open
          "Sprzedaż > Faktury sprzedaży"; demo opens an invoice by Enter; jkowalski's Enter on
          it opens nothing and tells, as information, that demo holds it (not as an error of
          the program asking for a report), and his Delete of it is refused naming demo;
          his F6 on it tells him so once and his "Zapisz PDF" saves it with no second
          telling; demo's Escape gives the invoice back and then
          jkowalski's Enter opens it; a remark demo saves is what jkowalski's Enter then reads
          (and his grid after Escape); demo saves the invoice as a PDF through F6, after which
          jkowalski's Enter opens it again (the print keeps no lock); an invoice demo deletes
          while jkowalski has it on screen is told gone by his Enter, which opens nothing; both
          sign out
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from guilayer import StepFailure, main  # noqa: E402
from road import INVOICE_COMMITTED, OPEN, PRINT_OPTIONS, SAVE, Road  # noqa: E402

EDITED = "FV/1/2026"
DELETED = "FV/2/2026"
REMARK = "Telefon od klienta"
HELD_BY_DEMO = "Pozycja jest zablokowana przez użytkownika demo"
GONE = "Pozycja została skasowana przez innego użytkownika."
LOCK = '"action":"select_and_lock"'
UNLOCK = '"action":"unlock"'


class Clerk(Road):
    """One clerk's viewer. Both share the screen, so a step first brings its clerk's windows to
    the front and gives them the keyboard, as a window manager does on a click."""

    def __init__(self, s, name):
        super().__init__(s)
        self.name = name
        self.process = None
        self.log = None
        self.editor = None

    def started(self):
        # Each program's output apart, so that each end is judged by its own.
        self.log = os.path.join(self.s.shots, f"viewer-{self.name}.log")
        self.s.viewer_log = self.log
        self.login_window_appears()
        self.process = self.s.viewer

    def _pid_of(self, window):
        from Xlib import X
        prop = window.get_full_property(self.s.x.intern_atom("_NET_WM_PID"), X.AnyPropertyType)
        return prop.value[0] if prop else None

    def front(self):
        from Xlib import X
        self.s.viewer = self.process
        self.s.viewer_log = self.log
        top = None
        for window in self.s.x.screen().root.query_tree().children:
            try:
                attributes = window.get_attributes()
                if attributes.map_state != X.IsViewable or attributes.override_redirect:
                    continue
                if self._pid_of(window) != self.process.pid:
                    continue
                window.configure(stack_mode=X.Above)
                top = window
            except Exception:
                continue
        if top is None:
            raise StepFailure(f"{self.name}'s program shows no window")
        top.set_input_focus(X.RevertToParent, X.CurrentTime)
        self.s.x.sync()
        self.s.wait_for(lambda: any(self.s.has_state(w, "ACTIVE") for w in self.s.windows()),
                        OPEN, f"{self.name}'s window to take the keyboard")

    def on(self, step):
        def run():
            self.front()
            step()
        return run

    # -- signing in ---------------------------------------------------------------------------

    def full_access_login(self):
        self.choose_full_company()
        self.type_login(self.name, self.name)

    # -- the invoices -------------------------------------------------------------------------

    def invoice_current(self, number):
        """A click on the invoice's number makes it the grid's current row."""
        # Home brings the first invoices into view whatever the grid showed last.
        cell = self.first_data_cell(self.tab_grid)
        if cell is None:
            raise StepFailure("the invoices' grid shows no row")
        self.s.click_node(cell)
        self.s.key("Home")
        cell = self.s.wait_for(lambda: self.cell_named(self.tab_grid, number), OPEN,
                               f'the invoice "{number}" in {self.name}\'s grid')
        self.s.click_node(cell)
        self.s.wait_for(lambda: (self.current_row(self.tab_grid) or {}).get("Numer") == number,
                        OPEN, f'"{number}" to become the current row')

    def enter_opens_the_invoice(self):
        locks = len(self.s.server_log_lines(LOCK))
        self.s.key("Return")
        self.s.wait_for_log(LOCK, OPEN, "the invoice read and locked", after=locks)
        refusal = [self.s.text(n) for w in self.s.windows() if w != self.main
                   for n in self.s.walk(w) if self.s.text(n)]
        self.editor = self.s.wait_for(self.edit_window, OPEN,
                                      f"{self.name}'s edit window of the invoice (the program "
                                      f"shows {refusal})")

    def escape_gives_it_back(self):
        unlocks = len(self.s.server_log_lines(UNLOCK))
        self.s.key("Escape")
        # A window whose values its scripts filled asks before it drops them.
        question = "Czy na pewno chcesz zamknąć to okno?"
        self.s.wait_for(lambda: self.edit_window() is None or self.window_with(question), OPEN,
                        "the edit window to close on Escape, or to ask first")
        asked = self.window_with(question)
        if asked is not None:
            self.s.click_node(self.button(asked, "Tak"))
        self.s.wait_for(lambda: self.edit_window() is None, OPEN, "the edit window to close")
        self.s.wait_for_log(UNLOCK, OPEN, "the invoice's lock given back", after=unlocks)

    def refusal_shown(self, text, what):
        """Enter on the current invoice is refused with the text, as information: no edit window
        and no error of the program; Enter closes it."""
        self.s.key("Return")
        shown = self.s.wait_for(lambda: self.window_with(text) or self.window_titled("Błąd"),
                                OPEN, f'"{text}" after Enter')
        if self.s.name(shown) != "Informacja":
            said = [self.s.text(n) for n in self.s.walk(shown) if self.s.text(n)]
            raise StepFailure(f'{what} is shown in "{self.s.name(shown)}" reading {said}, not as '
                              f'the information "{text}"')
        if self.edit_window() is not None:
            raise StepFailure(f"an edit window opened although {what}")
        self.s.shot(f"{self.name}-told")
        self.active(shown, "the information")
        self.s.key("Return")
        self.s.wait_for(lambda: self.window_with(text) is None, OPEN,
                        "the information to close on Enter")
        if self.edit_window() is not None:
            raise StepFailure(f"an edit window opened after the information although {what}")

    def close_dialogs(self):
        """The way round a refusal shown otherwise: its window closed, no edit window left."""
        for _ in range(3):
            window = self.window_titled("Błąd") or self.window_titled("Informacja")
            if window is None:
                break
            button = self.button(window, "Zamknij") or self.button(window, "Ok")
            self.s.click_node(button)
            self.s.wait_for(lambda: window not in self.s.windows(), OPEN, "the message to close")
        if self.edit_window() is not None:
            self.escape_gives_it_back()

    def remark_saved(self, text):
        """The invoice opened, its "Uwagi" typed over and saved, which commits it again."""
        self.invoice_current(EDITED)
        self.enter_opens_the_invoice()
        self.focus_field(self.editor, "Uwagi")
        self.s.key("ctrl+a")
        self.s.type_text(text)
        updates = len(self.s.server_log_lines('"action":"update"'))
        self.press(self.editor, "Zapisz", "z")
        self.s.wait_for_log('"action":"update"', SAVE, "the invoice's update at the demo server",
                            after=updates)
        self.answer_message(INVOICE_COMMITTED)
        self.s.wait_for(lambda: self.edit_window() is None, SAVE, "the edit window to close")

    def remark_read(self, text):
        """The invoice opened reads the remark as saved, though the grid showed it before the
        save; after Escape the grid's line reads it too."""
        self.invoice_current(EDITED)
        self.enter_opens_the_invoice()
        remark = self.field(self.editor, "Uwagi")
        if remark is None:
            raise StepFailure('the invoice\'s window has no field "Uwagi"')
        self.s.wait_for(lambda: self.s.text(remark) == text, OPEN,
                        f'"Uwagi" to read {text!r} as saved by the other clerk (it reads '
                        f'{self.s.text(remark)!r})')
        self.escape_gives_it_back()
        self.s.wait_for(lambda: (self.current_row(self.tab_grid) or {}).get("Uwagi") == text,
                        OPEN, f'the grid\'s line of "{EDITED}" to read {text!r} in "Uwagi" '
                        f"(it reads {self.current_row(self.tab_grid)})")

    def saved_as_pdf(self, folder):
        prints = len(self.s.server_log_lines('"action":"print"'))
        self.print_options_by_f6()
        target = os.path.join(folder, "faktura.pdf")
        self.save_pdf(self.options, target)
        self.s.wait_for(lambda: os.path.exists(target) and os.path.getsize(target) > 0, SAVE,
                        "the PDF in the road's folder")
        self.s.wait_for_log('"action":"print"', SAVE, "the print told to the server",
                            after=prints)
        told = self.s.wait_for(lambda: self.window_with(target), SAVE,
                               "the message naming the saved PDF")
        self.active(told, "the message naming the PDF")
        self.s.key("Return")
        self.s.wait_for(lambda: self.window_with(target) is None, OPEN, "the message to close")
        self.active(self.options, f'"{PRINT_OPTIONS}"')
        self.s.key("Escape")
        self.s.wait_for(lambda: self.window_titled(PRINT_OPTIONS) is None, OPEN,
                        f'"{PRINT_OPTIONS}" to close on Escape')

    def held_invoice_printed(self, folder):
        """F6 on the invoice the other clerk holds tells so once, as information, and opens the
        print options; "Zapisz PDF" then saves it, told saved with no second telling."""
        self.s.key("F6")
        told = self.s.wait_for(
            lambda: self.window_with(HELD_BY_DEMO) or self.window_titled("Błąd"), OPEN,
            f'"{HELD_BY_DEMO}" after F6')
        if self.s.name(told) != "Informacja":
            raise StepFailure(f'the lock is shown in "{self.s.name(told)}", not as information')
        self.active(told, "the information")
        self.s.key("Return")
        self.s.wait_for(lambda: self.window_with(HELD_BY_DEMO) is None, OPEN,
                        "the information to close on Enter")
        self.options = self.s.wait_for(lambda: self.window_titled(PRINT_OPTIONS), OPEN,
                                       f'the print options "{PRINT_OPTIONS}"')
        target = os.path.join(folder, "zablokowana.pdf")
        self.save_pdf(self.options, target)
        told = self.s.wait_for(lambda: self.window_with(target) or self.window_with(HELD_BY_DEMO),
                               SAVE, "the message naming the saved PDF")
        if self.window_with(HELD_BY_DEMO) is not None:
            raise StepFailure(f'"{HELD_BY_DEMO}" is told a second time after "Zapisz PDF"')
        if not os.path.exists(target):
            raise StepFailure(f"{target} is told saved but is not there")
        self.active(told, "the message naming the PDF")
        self.s.key("Return")
        self.s.wait_for(lambda: self.window_with(target) is None, OPEN, "the message to close")
        self.close_print_options()

    def close_print_options(self):
        """Escape closes the print options (after any message left over)."""
        self.close_dialogs()
        if self.window_titled(PRINT_OPTIONS) is None:
            return
        self.active(self.window_titled(PRINT_OPTIONS), f'"{PRINT_OPTIONS}"')
        self.s.key("Escape")
        self.s.wait_for(lambda: self.window_titled(PRINT_OPTIONS) is None, OPEN,
                        f'"{PRINT_OPTIONS}" to close on Escape')

    def delete_answered(self):
        """Delete on the current invoice and Tak to both questions; the delete reaches the
        server."""
        deletes = len(self.s.server_log_lines('"action":"delete"'))
        self.s.key("Delete")
        # The grid asks, then the invoices' own script warns of the numbering.
        for question in ("Czy na pewno chcesz usunąć aktualny wiersz?",
                         "Czy na pewno chcesz usunąć pozycję?"):
            asked = self.s.wait_for(lambda: self.window_with(question), OPEN,
                                    f'the question "{question}"')
            self.s.click_node(self.button(asked, "Tak"))
            self.s.wait_for(lambda: self.window_with(question) is None, OPEN,
                            "the question to close on Tak")
        self.s.wait_for_log('"action":"delete"', SAVE, "the delete at the demo server",
                            after=deletes)

    def delete_refused(self):
        """The delete of an invoice another clerk has open is refused, naming who holds it, as
        information; the invoice stays."""
        self.delete_answered()
        told = self.s.wait_for(
            lambda: self.window_with(HELD_BY_DEMO) or self.window_titled("Błąd"), SAVE,
            f'"{HELD_BY_DEMO}" after the delete')
        if self.s.name(told) != "Informacja":
            raise StepFailure(f'the refused delete is shown in "{self.s.name(told)}"')
        self.active(told, "the information")
        self.s.key("Return")
        self.s.wait_for(lambda: self.window_with(HELD_BY_DEMO) is None, OPEN,
                        "the information to close on Enter")
        if self.row_count("invoice", "number = ?", EDITED) != 1:
            raise StepFailure(f'"{EDITED}" is gone from the database')
        self.s.wait_for(lambda: self.cell_named(self.tab_grid, EDITED), OPEN,
                        f'"{EDITED}" still in the grid')

    def deleted_after_questions(self):
        self.delete_answered()
        self.s.wait_for(lambda: self.row_count("invoice", "number = ?", DELETED) == 0, SAVE,
                        f'"{DELETED}" gone from the database')


def office(s):
    demo = Clerk(s, "demo")
    kowalski = Clerk(s, "jkowalski")
    folder = os.path.join(s.temp.name, "wydruki")
    os.makedirs(folder, exist_ok=True)

    def demo_opens():
        demo.invoice_current(EDITED)
        demo.enter_opens_the_invoice()

    def kowalski_refused():
        kowalski.invoice_current(EDITED)
        kowalski.refusal_shown(HELD_BY_DEMO, "demo's lock of the invoice")

    def kowalski_opens():
        kowalski.invoice_current(EDITED)
        kowalski.enter_opens_the_invoice()
        kowalski.escape_gives_it_back()

    def kowalski_prints_it():
        kowalski.invoice_current(EDITED)
        kowalski.held_invoice_printed(folder)

    def demo_prints():
        demo.invoice_current(EDITED)
        demo.saved_as_pdf(folder)

    def demo_deletes():
        kowalski.front()
        kowalski.invoice_current(DELETED)
        demo.front()
        demo.invoice_current(DELETED)
        demo.deleted_after_questions()

    def kowalski_told_gone():
        kowalski.invoice_current(DELETED)
        kowalski.refusal_shown(GONE, "the invoice is gone")

    return [
        ("the login window appears for demo", demo.started),
        ("the demo company fills in its user", demo.demo_company_fills_in_the_user,
         demo.type_demo_login),
        ("Zaloguj signs demo in", demo.sign_in),
        ("demo opens Sprzedaz > Faktury sprzedazy", demo.open_invoices),
        ("a second viewer's login window appears for jkowalski", kowalski.started),
        ("jkowalski's login is typed for the company of full access",
         kowalski.full_access_login),
        ("Zaloguj signs jkowalski in beside demo", kowalski.sign_in),
        ("jkowalski opens Sprzedaz > Faktury sprzedazy", kowalski.on(kowalski.open_invoices)),
        ("demo opens an invoice by Enter and locks it", demo.on(demo_opens)),
        ("jkowalski's Enter on it opens nothing and tells him demo holds it",
         kowalski.on(kowalski_refused), kowalski.close_dialogs),
        ("jkowalski's Delete of it is refused naming demo, and the invoice stays",
         kowalski.on(kowalski.delete_refused), kowalski.close_dialogs),
        ("jkowalski's F6 on it tells him once that demo holds it, and Zapisz PDF saves it with "
         "no second telling", kowalski.on(kowalski_prints_it), kowalski.close_print_options),
        ("demo's Escape gives the invoice back", demo.on(demo.escape_gives_it_back)),
        ("jkowalski's Enter then opens the invoice; his Escape gives it back",
         kowalski.on(kowalski_opens), kowalski.close_dialogs),
        ("demo changes the invoice's remark and saves it",
         demo.on(lambda: demo.remark_saved(REMARK))),
        ("jkowalski's Enter then reads the saved remark, and so does his grid after Escape",
         kowalski.on(lambda: kowalski.remark_read(REMARK)), kowalski.close_dialogs),
        ("demo saves the invoice as a PDF by F6 and closes the print options",
         demo.on(demo_prints)),
        ("jkowalski's Enter then opens the printed invoice; his Escape gives it back",
         kowalski.on(kowalski_opens), kowalski.close_dialogs),
        ("demo deletes an invoice jkowalski has on screen", demo_deletes),
        ("jkowalski's Enter on the deleted invoice tells him it is gone and opens nothing",
         kowalski.on(kowalski_told_gone), kowalski.close_dialogs),
        ("demo signs out", demo.on(demo.close_main_window)),
        ("jkowalski signs out", kowalski.on(kowalski.close_main_window)),
    ]


if __name__ == "__main__":
    sys.exit(main({"office": office}))
