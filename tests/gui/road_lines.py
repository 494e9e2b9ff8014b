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
from road import OPEN, SAVE, Road  # noqa: E402

CONTRACTOR = "Kowalski i Synowie s.c."
TEA = "Herbata czarna liściasta 100 g"
CAMOMILE = "Rumianek 50 g"
LINES_TAB = "2. Pozycje"
SAVED = "Faktura została zapisana."
COMMITTED = "Faktura została zatwierdzona."
# The question before the save that commits an invoice, which cannot be undone.
COMMIT_QUESTION = "Zatwierdzenia nie można cofnąć."
INVOICE_INSERT = '"action":"insert","data":{"name":"invoice"}'
LINE_INSERT = '"action":"insert","data":{"name":"invoice_pos"}'


class LinesRoad(Road):
    """The steps of an invoice and its lines."""

    def windows_with_zapisz(self):
        return [w for w in self.s.windows()
                if not self.s.find(w, role="menu bar") and self.button(w, "Zapisz")]

    def line_window(self):
        """The window of a line: a window with "Zapisz" and the field "Towar"."""
        for window in self.windows_with_zapisz():
            if self.field(window, "Towar") is not None:
                return window
        return None

    def invoice_window(self):
        for window in self.windows_with_zapisz():
            if self.field(window, "Kontrahent") is not None:
                return window
        return None

    def answer_message(self, text):
        message = self.s.wait_for(lambda: self.window_with(text), SAVE, f'the message "{text}"')
        ok = self.button(message, "Ok")
        if ok is None:
            raise StepFailure(f'the message "{text}" has no button "Ok"')
        self.s.click_node(ok)
        self.s.wait_for(lambda: self.window_with(text) is None, SAVE,
                        f'the message "{text}" to close on "Ok"')

    # -- the invoice's head -----------------------------------------------------------------

    def insert_opens_new_invoice(self):
        cell = self.first_data_cell(self.tab_grid)
        self.s.click_node(cell)
        self.s.wait_for(lambda: self.current_row(self.tab_grid), OPEN,
                        "the clicked invoice to become the grid's current row")
        self.s.key("Insert")
        self.editor = self.s.wait_for(self.invoice_window, OPEN,
                                      "a new invoice's window after Insert")

    def contractor_taken(self):
        self.focus_field(self.editor, "Kontrahent")
        # "Kowals" leaves it alone among the company's contractors ("Kowal" holds Kowalczyk).
        field = self.contractors_listed("Kowals", [CONTRACTOR])
        self.s.key("Return")
        self.s.wait_for(lambda: self.s.text(field) == CONTRACTOR, OPEN,
                        f'"Kontrahent" to read {CONTRACTOR!r} after Enter')

    def issue_date_typed(self):
        edit = self.focus_field(self.editor, "Data wystawienia")
        self.s.key("ctrl+a")
        # The date is taken as its last digit completes it.
        self.s.type_text("2026-12-14")
        self.s.wait_for(lambda: self.s.text(edit) == "2026-12-14", OPEN,
                        '"Data wystawienia" to read "2026-12-14"')

    # -- the lines in the invoice's window --------------------------------------------------

    def lines_tab(self):
        node = self.s.find(self.editor, name=LINES_TAB, role="page tab")
        return node if node is not None and self.s.has_state(node, "SELECTED") else None

    def add_writes_the_invoice_first(self):
        tab = self.s.find(self.editor, name=LINES_TAB, role="page tab")
        if tab is None:
            raise StepFailure(f'the invoice\'s window has no tab "{LINES_TAB}"')
        self.click(tab, f'the tab "{LINES_TAB}"')
        self.s.wait_for(self.lines_tab, OPEN, f'the tab "{LINES_TAB}" in front after a click')
        add = self.s.wait_for(lambda: self.button(self.editor, "Dodaj"), OPEN,
                              f'"Dodaj" on the tab "{LINES_TAB}"')
        before = len(self.s.server_log_lines(INVOICE_INSERT))
        self.click(add, '"Dodaj" of the lines')
        self.s.wait_for_log(INVOICE_INSERT, SAVE, "the new invoice's insert at the demo server "
                            "before its first line", after=before)
        self.answer_message(SAVED)
        self.line = self.s.wait_for(self.line_window, OPEN, "the new line's window")

    def good_field(self):
        return self.field(self.line, "Towar")

    def cell_named(self, grid, name):
        for index in range(min(grid.get_child_count(), 400)):
            cell = grid.get_child_at_index(index)
            if cell is not None and self.s.name(cell) == name:
                return cell
        return None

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
            edit = self.focus_field(self.line, caption)
            self.s.key("ctrl+a")
            self.s.type_text(text)
            self.s.wait_for(lambda: (self.s.text(edit) or "").strip() == text, OPEN,
                            f'"{caption}" to read {text!r}')
        before = len(self.s.server_log_lines(LINE_INSERT))
        self.press(self.line, "Zapisz", "z")
        self.s.wait_for_log(LINE_INSERT, SAVE, "the line's insert at the demo server",
                            after=before)
        self.s.wait_for(lambda: self.line_window() is None, SAVE,
                        "the line's window to close after \"Zapisz\"")
        invoice = self.s.server_log_lines(INVOICE_INSERT)[-1]
        line = self.s.server_log_lines(LINE_INSERT)[-1]
        self.invoice_id = self.new_id(invoice)
        if f'"id_invoice":{self.invoice_id}' not in line:
            raise StepFailure(f"the line does not name the new invoice {self.invoice_id}: "
                              f"{line[:400]}")

    def new_id(self, request_line):
        """The id the server's answer to the invoice's insert gave (the answers are logged
        beside the requests)."""
        with open(self.s.server_log, encoding="utf-8", errors="replace") as log:
            answers = [line for line in log if " A: " in line and f'"message":"{SAVED}"' in line]
        if not answers:
            raise StepFailure(f"no answer with the new id after: {request_line[:200]}")
        return answers[-1].rsplit('"id":', 1)[1].split("}")[0]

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
        self.answer_message(COMMITTED)
        self.s.wait_for(lambda: self.invoice_window() is None, SAVE,
                        "the invoice's window to close")


def lines(s):
    r = LinesRoad(s)
    return [
        ("the login window appears", r.login_window_appears),
        ("the demo company fills in its user", r.demo_company_fills_in_the_user,
         r.type_demo_login),
        ("Zaloguj signs in as demo and shows the main window", r.sign_in),
        ("Sprzedaz > Faktury sprzedazy opens as a tab", r.open_invoices),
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
