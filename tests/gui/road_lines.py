#!/usr/bin/python3
"""A new invoice written with its lines in one sitting, through the real program.

  lines   sign in as demo; "Sprzedaż > Faktury sprzedaży" as a tab; Insert opens a new invoice,
          whose "Kontrahent" takes a contractor typed and confirmed by Enter and whose
          "Data wystawienia" takes a typed date; on its tab "2. Pozycje" "Dodaj" writes the
          invoice first (the server's "Faktura została zapisana.") and opens a line's window;
          text typed over "Towar" lists the goods whose name holds it, and a click on a good in
          the list takes it; "Zapisz" writes the line for the new invoice; "Zapisz" of
          the invoice, which commits it, asks first naming the buyer: "Nie" leaves the window
          open and commits nothing, "Tak" commits it
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from guilayer import StepFailure, main  # noqa: E402
from road import INVOICE_COMMITTED, OPEN, SAVE, Road, demo_on_invoices  # noqa: E402

CONTRACTOR = "Kowalski i Synowie s.c."
TEA = "Herbata czarna liściasta 100 g"
CAMOMILE = "Rumianek 50 g"
# The question before the save that commits an invoice, which cannot be undone.
COMMIT_QUESTION = "Zatwierdzenia nie można cofnąć."


class LinesRoad(Road):
    """The steps of an invoice and its lines."""

    # -- the invoice's head -----------------------------------------------------------------

    def contractor_taken(self):
        self.focus_field(self.editor, "Kontrahent")
        # "Kowals" leaves it alone among the company's contractors ("Kowal" holds Kowalczyk).
        field = self.contractors_listed("Kowals", [CONTRACTOR])
        self.s.key("Return")
        self.s.wait_for(lambda: self.s.text(field) == CONTRACTOR, OPEN,
                        f'"Kontrahent" to read {CONTRACTOR!r} after Enter')

    # -- the lines in the invoice's window --------------------------------------------------

    def add_writes_the_invoice_first(self):
        self.add_line(True)

    def good_field(self):
        return self.field(self.line, "Towar")

    def goods_list(self):
        """The list under "Towar": a window of its own, apart from the program's others, whose
        grid shows the tea."""
        for window in self.s.windows():
            if window in (self.main, self.editor, self.line):
                continue
            for grid in self.grids(window):
                if self.cell_named(grid, TEA) is not None:
                    return window, grid
        return None

    def goods_listed(self):
        field = self.good_field()
        if field is None:
            raise StepFailure('the line\'s window has no field "Towar"')
        self.focus_field(self.line, "Towar")
        self.s.type_text("Herbata")

        def teas():
            found = self.goods_list()
            return found if found and self.cell_named(found[1], CAMOMILE) is None else None

        self.list, self.list_grid = self.s.wait_for(
            teas, OPEN, f'the list under "Towar" to show "{TEA}" and no "{CAMOMILE}" after '
            '"Herbata" was typed')

    def good_clicked_and_taken(self):
        cell = self.cell_named(self.list_grid, TEA)
        if cell is None:
            raise StepFailure(f'the list under "Towar" shows no "{TEA}"')
        field = self.good_field()
        # A click on a row of the list takes it, as a drop-down list does.
        self.click(cell, f'"{TEA}" in the list under "Towar"')
        self.s.wait_for(lambda: self.s.text(field) == TEA and self.goods_list() is None, OPEN,
                        f'"Towar" to read "{TEA}" and its list to close after a click')

    def line_written_for_the_invoice(self):
        # The line is named as typed (the keyboard has no Polish letters).
        for caption, text in (("Nazwa", "Herbata czarna 100 g"), ("Ilość", "3")):
            self.typed_into(self.line, caption, text)
        line = self.line_saved()
        if f'"id_invoice":{self.invoice_id}' not in line:
            raise StepFailure(f"the line does not name the new invoice {self.invoice_id}: "
                              f"{line[:400]}")

    def commit_question(self):
        """"Zapisz" of the invoice asks first, naming the invoice's buyer; the question."""
        self.press(self.editor, "Zapisz", "z")
        question = self.s.wait_for(lambda: self.window_with(COMMIT_QUESTION), OPEN,
                                   f'the question "… {COMMIT_QUESTION}" after "Zapisz"')
        named = "Zapisanie zatwierdzi fakturę FV/"
        if not self.s.find(question, predicate=lambda n: named in (self.s.text(n) or "")
                           and CONTRACTOR in (self.s.text(n) or "")):
            raise StepFailure(f'the question before the commit does not read "{named}… dla '
                              f'„{CONTRACTOR}”"')
        return question

    def answer_commit_question(self, question, name):
        button = self.button(question, name)
        if button is None:
            raise StepFailure(f'the question before the commit has no button "{name}"')
        self.s.click_node(button)
        self.s.wait_for(lambda: self.window_with(COMMIT_QUESTION) is None, OPEN,
                        f'the question before the commit to close on "{name}"')

    def invoice_committed(self):
        before = len(self.s.server_log_lines('"action":"commit"'))
        self.answer_commit_question(self.commit_question(), "Nie")
        # The lines' tab is showing, so the window is known by its "Zapisz" alone.
        if not self.windows_with_zapisz():
            raise StepFailure('"Nie" on the question before the commit closed the invoice')
        # Asked again: had "Nie" saved the invoice, its commit would stand in the log by now.
        question = self.commit_question()
        if len(self.s.server_log_lines('"action":"commit"')) != before:
            raise StepFailure('"Nie" on the question before the commit committed the invoice')
        self.answer_commit_question(question, "Tak")
        self.s.wait_for_log('"action":"commit"', SAVE, "the invoice's commit at the demo server",
                            after=before)
        self.answer_message(INVOICE_COMMITTED)
        self.s.wait_for(lambda: self.invoice_window() is None, SAVE,
                        "the invoice's window to close")


def lines(s):
    r = LinesRoad(s)
    return [
        *demo_on_invoices(r),
        ("Insert opens a new invoice's window", r.insert_opens_new_invoice),
        ("Kontrahent takes a contractor typed and confirmed by Enter", r.contractor_taken),
        ("Data wystawienia takes a typed date", r.issue_date_typed),
        ("Dodaj of the lines writes the new invoice first and opens a line's window",
         r.add_writes_the_invoice_first),
        ("typing over Towar lists the goods whose name holds the text", r.goods_listed),
        ("a click on a good in the list takes the good", r.good_clicked_and_taken),
        ("Zapisz writes the line for the new invoice", r.line_written_for_the_invoice),
        ("Zapisz of the invoice asks first, Nie keeps it open, Tak commits it",
         r.invoice_committed),
        ("the main window closes and LOGOUT reaches the server", r.close_main_window),
    ]


if __name__ == "__main__":
    sys.exit(main({"lines": lines}))
