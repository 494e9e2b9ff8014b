#!/usr/bin/python3
"""The office keeper's day over the registers, by the keys, driven through X input and read
through the accessibility tree, the demo server's request log, its database and the text of a
printed PDF.

  keeper  sign in as demo; "Kartoteki > Kontrahenci": Insert opens a new contractor, typed with
          its name left empty, a tax number failing its checksum, a postcode and an e-mail
          mistyped: "Zapisz" sends nothing and "Błąd" names the tax number and the name as
          errors and the e-mail; Enter closes it and the keys land in "NIP"; the tax number
          and the name corrected, "Zapisz" asks "Czy chcesz kontynuować mimo to?" naming the
          e-mail alone, and "Nie" keeps the window with nothing sent; the e-mail and the
          postcode corrected, "Zapisz" writes the contractor as typed; the search box finds it
          by a word of its name and by its tax number typed without dashes, Escape shows every
          row again; the filter row's "NIP" box narrows the grid to it; Enter opens it, a
          phone number typed and Alt+Z write it, and "Pokaż > Odśwież" of the row menu shows
          it as the database keeps it; opened again, Ctrl+Tab shows "2. Osoby kontaktowe",
          where Insert opens a contact person refused by "Błąd" without a name and with a
          mistyped e-mail, then written once corrected and listed, and "Zapisz" closes the
          contractor; "Kartoteki > Towary": the goods of a group opened in the groups' tree,
          a good opened by Enter, letters typed over its "Cena netto" are refused, "-5" and
          ",75" typed over the selected price replace it, and a price typed with its decimal
          comma is written and kept by the database; the filter's cross shows every
          contractor again, sorted by "Miejscowość", and the program closed (LOGOUT) and
          signed into again shows them sorted so; F6 opens "Wydruk listy" of the contractors
          searched for, whose "Zapisz PDF" holds the new contractor's line; the main window
          closes and the server hears LOGOUT
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from guilayer import StepFailure, main  # noqa: E402
from road import OPEN, SAVE, logged_json  # noqa: E402
from road_actions import TEA, ActionsRoad  # noqa: E402

CODE = "LIPIEC"
NAME = "Biuro Rachunkowe Lipiec Sp. z o.o."
# Fails the checksum (its weighted sum leaves 10); the right one passes it.
WRONG_NIP = "1234567890"
NIP = "951-234-00-05"
WRONG_POSTCODE, POSTCODE = "00-95", "00-950"
WRONG_EMAIL, EMAIL = "biuro@@lipiec", "biuro@lipiec.com.pl"
CITY = "Warszawa"
PHONE = "22 628 14 07"
ERROR_TITLE = "Błąd"
WARNING = "Czy chcesz kontynuować mimo to?"
CONTRACTOR_INSERT = '"action":"insert","data":{"name":"contractor"}'
CONTRACTOR_UPDATE = '"action":"update","data":{"name":"contractor"'
GOODS_UPDATE = '"action":"update","data":{"name":"goods"'
PRICE = "Cena netto"
NEW_PRICE = ("13,90", 13.9)
CONTACTS_TAB = "2. Osoby kontaktowe"
CONTACT_NAME = "Imię i nazwisko"
CONTACT = ("Anna Nowak", "Główna księgowa", "anna.nowak@lipiec.com.pl")
CONTACT_INSERT = '"action":"insert","data":{"name":"contact_person"}'
CONTACT_ADDED = "Osoba kontaktowa została dodana."


class KeeperRoad(ActionsRoad):
    """The steps of the keeper's day."""

    def __init__(self, s):
        super().__init__(s)
        self.folder = os.path.join(s.temp.name, "biuro")
        os.makedirs(self.folder, exist_ok=True)
        self.editor = None
        self.price_editor = None

    # -- finding ---------------------------------------------------------------------------

    def contractor_window(self):
        return self.window_with_field("NIP")

    def typed(self, caption, value, window=None):
        """The field's text replaced by the value, typed."""
        edit = self.focus_field(window or self.editor, caption)
        self.s.key("ctrl+a")
        self.s.type_text(value)
        self.s.wait_for(lambda: self.s.text(edit) == value, OPEN,
                        f'"{caption}" to read {value!r} (it reads {self.s.text(edit)!r})')
        return edit

    def message_text(self, window):
        return " ".join(f"{self.s.name(n) or ''} {self.s.text(n) or ''}"
                        for n in self.s.walk(window))

    def inserts(self):
        return len(self.s.server_log_lines(CONTRACTOR_INSERT))

    def search_box(self):
        return self.s.find(self.main, name="Szukaj", role=("text", "entry"))

    def narrowed_to(self, what, column="Nazwa", wanted=NAME):
        def one():
            rows, _ = self.rows(self.tab_grid, {column})
            return self.shown_count() == 1 and rows and rows[0].get(column) == wanted

        self.s.wait_for(one, OPEN, f"the grid narrowed to {wanted!r} alone by {what} (it shows "
                        f"{self.shown_count()} rows)")

    # -- the contractor ----------------------------------------------------------------------

    def wrong_input_refused(self):
        self.open_contractors()
        self.all_count = self.row_count("contractor")
        self.s.click_node(self.first_data_cell(self.tab_grid))
        self.s.key("Insert")
        self.editor = self.s.wait_for(self.contractor_window, OPEN,
                                      "a new contractor's window after Insert")
        for caption, value in (("Kod", CODE), ("NIP", WRONG_NIP),
                               ("Kod pocztowy", WRONG_POSTCODE), ("E-mail", WRONG_EMAIL)):
            self.typed(caption, value)
        before = self.inserts()
        self.press(self.editor, "Zapisz", "z")
        error = self.s.wait_for(lambda: self.s.find_window(title=ERROR_TITLE), OPEN,
                                f'"{ERROR_TITLE}" after "Zapisz" with wrong fields')
        text = self.message_text(error)
        for told in ("NIP", "Numer NIP jest niepoprawny.", "Nazwa", "brak wymaganej wartości",
                     "E-mail"):
            if told not in text:
                raise StepFailure(f'"{ERROR_TITLE}" does not tell {told!r}: {text!r}')
        self.active(error, f'"{ERROR_TITLE}"')
        self.s.key("Return")
        self.s.wait_for(lambda: self.s.find_window(title=ERROR_TITLE) is None, OPEN,
                        f'"{ERROR_TITLE}" to close on Enter')
        nip = self.field(self.editor, "NIP")
        self.s.wait_for(lambda: self.s.has_state(nip, "FOCUSED"), OPEN,
                        'the keys to land in "NIP", the first wrong field')
        if self.inserts() != before:
            raise StepFailure("the refused contractor reached the server")

    def warning_answered_no(self):
        self.typed("NIP", NIP)
        self.typed("Nazwa", NAME)
        before = self.inserts()
        self.press(self.editor, "Zapisz", "z")
        question = self.s.wait_for(lambda: self.window_with(WARNING), OPEN,
                                   f'the question "{WARNING}" over a mistyped e-mail')
        text = self.message_text(question)
        if "E-mail" not in text or "NIP" in text or "Nazwa" in text:
            raise StepFailure(f"the warning should name the e-mail alone: {text!r}")
        self.click(self.button(question, "Nie"), 'the question\'s "Nie"')
        self.s.wait_for(lambda: self.window_with(WARNING) is None, OPEN,
                        'the question to close on "Nie"')
        if self.contractor_window() is None:
            raise StepFailure('"Nie" closed the contractor\'s window')
        if self.inserts() != before:
            raise StepFailure('"Nie" let the contractor reach the server')

    def contractor_saved(self):
        self.typed("E-mail", EMAIL)
        self.typed("Kod pocztowy", POSTCODE)
        self.typed("Miejscowość", CITY)
        before = self.inserts()
        self.press(self.editor, "Zapisz", "z")
        self.s.wait_for_log(CONTRACTOR_INSERT, SAVE, "the contractor's insert at the demo server",
                            after=before)
        self.s.wait_for(lambda: self.contractor_window() is None, SAVE,
                        "the contractor's window to close after \"Zapisz\"")
        sent = logged_json(self.s.server_log_lines(CONTRACTOR_INSERT)[-1], " Q: ")
        row = sent["data"]["row"]
        wanted = {"code": CODE, "name": NAME, "nip": NIP, "postal_code": POSTCODE,
                  "city": CITY, "email": EMAIL}
        wrong = {key: row.get(key) for key, value in wanted.items() if row.get(key) != value}
        if wrong:
            raise StepFailure(f"the insert carries {wrong}, not as typed: {row}")
        held = self.company("SELECT nip, email FROM contractor WHERE code = ?", CODE)
        if held != [(NIP, EMAIL)]:
            raise StepFailure(f"the database holds {held} for {CODE}")
        self.s.wait_for(lambda: self.shown_count() == self.all_count + 1, OPEN,
                        f"the grid to count {self.all_count + 1} contractors")

    def found_by_search(self):
        box = self.s.wait_for(self.search_box, OPEN, "the tab's search box")
        self.click(box, "the search box")
        self.s.wait_for(lambda: self.s.has_state(box, "FOCUSED"), OPEN,
                        "the search box to take the focus")
        for text in ("lipiec", NIP.replace("-", "")):
            self.s.key("ctrl+a")
            self.s.type_text(text)
            self.narrowed_to(f"{text!r} typed into the search box")
        self.s.key("Escape")
        self.s.wait_for(lambda: self.shown_count() == self.all_count + 1, OPEN,
                        "every contractor shown again after Escape")

    def found_by_filter_row(self):
        x, y, w, h = self.s.extents(self.header("NIP"))
        self.s.click(x + w // 3, y + h - 10)
        self.s.type_text(NIP[:7])
        self.narrowed_to(f"{NIP[:7]!r} typed into the filter row's \"NIP\"")

    def edited_and_refreshed(self):
        self.s.click_node(self.first_data_cell(self.tab_grid))
        self.s.wait_for(lambda: (self.current_row(self.tab_grid) or {}).get("Nazwa") == NAME,
                        OPEN, "the new contractor to be the grid's current row")
        self.s.key("Return")
        self.editor = self.s.wait_for(self.contractor_window, OPEN,
                                      "the contractor's window after Enter")
        self.active(self.editor, "the contractor's window")
        self.typed("Telefon", PHONE)
        before = len(self.s.server_log_lines(CONTRACTOR_UPDATE))
        self.s.key("alt+z")
        self.s.wait_for_log(CONTRACTOR_UPDATE, SAVE, "the contractor's update at the demo server",
                            after=before)
        self.s.wait_for(lambda: self.contractor_window() is None, SAVE,
                        "the contractor's window to close after Alt+Z")
        held = self.company("SELECT phone FROM contractor WHERE code = ?", CODE)
        if held != [(PHONE,)]:
            raise StepFailure(f"the database holds the phone {held}")
        before = len(self.s.server_log_lines('"action":"select","data":{"name":"contractor"'))
        self.pick_from_row_menu(self.first_data_cell(self.tab_grid), "Pokaż", "Odśwież")
        self.s.wait_for_log('"action":"select","data":{"name":"contractor"', OPEN,
                            "the contractors selected again", after=before)

        def shown():
            rows, _ = self.rows(self.tab_grid, {"Nazwa", "Telefon"})
            return rows and rows[0] == {"Nazwa": NAME, "Telefon": PHONE}

        self.s.wait_for(shown, OPEN, f"the refreshed grid to show {NAME!r} with {PHONE!r}")

    def contact_added(self):
        self.s.click_node(self.first_data_cell(self.tab_grid))
        self.s.key("Return")
        self.editor = self.s.wait_for(self.contractor_window, OPEN,
                                      "the contractor's window after Enter")
        self.active(self.editor, "the contractor's window")
        self.s.key("ctrl+Tab")
        tab = self.s.wait_for(lambda: self.s.find(self.editor, name=CONTACTS_TAB,
                                                  role="page tab"), OPEN, f'"{CONTACTS_TAB}"')
        self.s.wait_for(lambda: self.s.has_state(tab, "SELECTED"), OPEN,
                        f'"{CONTACTS_TAB}" shown by Ctrl+Tab')
        self.s.key("Insert")
        contact = self.s.wait_for(lambda: self.window_with_field(CONTACT_NAME), OPEN,
                                  "a new contact person's window after Insert")
        self.active(contact, "the contact person's window")
        self.typed("Stanowisko", CONTACT[1], contact)
        self.typed("E-mail", WRONG_EMAIL, contact)
        before = len(self.s.server_log_lines(CONTACT_INSERT))
        self.press(contact, "Zapisz", "z")
        error = self.s.wait_for(lambda: self.s.find_window(title=ERROR_TITLE), OPEN,
                                f'"{ERROR_TITLE}" over the contact without a name')
        text = self.message_text(error)
        if CONTACT_NAME not in text or "E-mail" not in text:
            raise StepFailure(f'"{ERROR_TITLE}" should name "{CONTACT_NAME}" and the e-mail: '
                              f"{text!r}")
        self.s.key("Return")
        self.s.wait_for(lambda: self.s.find_window(title=ERROR_TITLE) is None, OPEN,
                        f'"{ERROR_TITLE}" to close on Enter')
        self.typed(CONTACT_NAME, CONTACT[0], contact)
        self.typed("E-mail", CONTACT[2], contact)
        self.press(contact, "Zapisz", "z")
        self.s.wait_for_log(CONTACT_INSERT, SAVE, "the contact person's insert at the demo server",
                            after=before)
        told = self.s.wait_for(lambda: self.window_with(CONTACT_ADDED), SAVE,
                               f'the message "{CONTACT_ADDED}"')
        self.click(self.button(told, "Ok"), 'the message\'s "Ok"')
        held = self.company("SELECT p.name, p.position, p.email FROM contact_person p JOIN "
                            "contractor c ON c.id = p.id_contractor WHERE c.code = ?", CODE)
        if held != [CONTACT]:
            raise StepFailure(f"the database holds the contacts {held} for {CODE}")

        def listed():
            grid = next((g for g in self.grids(self.editor)
                         if self.s.find(g, name=CONTACT_NAME, role="table column header")), None)
            return grid is not None and \
                [r.get(CONTACT_NAME) for r in self.rows(grid, (CONTACT_NAME,))[0]] == [CONTACT[0]]

        self.s.wait_for(listed, OPEN, f"the contractor's contacts to list {CONTACT[0]!r}")
        # The contact is written already: "Anuluj" has nothing left to take back.
        self.press(self.editor, "Zapisz", "z")
        self.s.wait_for(lambda: self.edit_window() is None, SAVE,
                        'the contractor\'s window to close on "Zapisz"')

    # -- the goods ---------------------------------------------------------------------------

    def good_opened(self):
        self.open_goods()
        self.tea_opens()
        self.price_editor = self.focus_field(self.editor, PRICE)

    def price_typed(self, text):
        """The price selected whole and the text typed over it; what the editor reads."""
        edit = self.price_editor
        # The keys come in the order typed: what follows Ctrl+A meets the whole price selected.
        self.s.key("ctrl+a")
        self.s.type_text(text)
        return edit

    def price_wrong_input(self):
        edit = self.price_editor
        kept = self.s.text(edit)
        self.price_typed("abc")
        self.s.wait_for(lambda: self.s.text(edit) == kept, OPEN,
                        f"letters refused, the price kept as {kept!r}")
        for typed, shown in (("-5", "-5"), (",75", ",75")):
            self.price_typed(typed)
            self.s.wait_for(lambda: self.s.text(edit) == shown, OPEN,
                            f"{typed!r} typed over the selected price to read {shown!r} (it "
                            f"reads {self.s.text(edit)!r})")
        self.s.key("Tab")
        self.s.wait_for(lambda: self.s.text(edit) == "0,75", OPEN,
                        f'the price left by Tab to read "0,75" (it reads {self.s.text(edit)!r})')

    def price_saved(self):
        self.price_editor = self.focus_field(self.editor, PRICE)
        typed, value = NEW_PRICE
        edit = self.price_typed(typed)
        self.s.wait_for(lambda: self.s.text(edit) == typed, OPEN, f"the price to read {typed!r}")
        before = len(self.s.server_log_lines(GOODS_UPDATE))
        self.press(self.editor, "Zapisz", "z")
        self.s.wait_for_log(GOODS_UPDATE, SAVE, "the good's update at the demo server",
                            after=before)
        self.s.wait_for(lambda: self.edit_window() is None, SAVE,
                        'the good\'s window to close after "Zapisz"')
        held = self.company("SELECT price_net FROM goods WHERE name = ?", TEA)
        if len(held) != 1 or abs(float(held[0][0]) - value) > 1e-9:
            raise StepFailure(f"the database holds the price {held} for {TEA!r}, not {value}")

    # -- the setting kept --------------------------------------------------------------------

    def contractors_sorted_by_city(self):
        self.open_contractors()
        # The cross stands left of the arrow at the filter box's right end.
        x, y, w, h = self.s.extents(self.header("NIP"))
        self.s.click(x + w - 20, y + h - 12)
        self.s.wait_for(lambda: self.shown_count() == self.all_count + 1, OPEN,
                        "every contractor back after the filter's cross")
        self.click(self.header("Miejscowość"), 'the column caption "Miejscowość"')
        first = self.company("SELECT min(city) FROM contractor WHERE city <> ''")[0][0]
        self.first_city = first
        self.s.wait_for(lambda: (self.rows(self.tab_grid, {"Miejscowość"})[0] or [{}])[0]
                        .get("Miejscowość") == first, OPEN,
                        f"the contractors sorted by city, {first!r} on top")

    def signed_in_again(self):
        self.close_main_window()
        self.login_window_appears()
        self.demo_company_fills_in_the_user()
        self.sign_in()

    def sort_kept(self):
        self.open_contractors()
        self.s.wait_for(lambda: (self.rows(self.tab_grid, {"Miejscowość"})[0] or [{}])[0]
                        .get("Miejscowość") == self.first_city, OPEN,
                        f"the contractors sorted by city again, {self.first_city!r} on top")

    # -- the printed list --------------------------------------------------------------------

    def list_printed(self):
        box = self.s.wait_for(self.search_box, OPEN, "the tab's search box")
        self.click(box, "the search box")
        self.s.type_text("lipiec")
        self.narrowed_to("'lipiec' typed into the search box")
        self.s.click_node(self.first_data_cell(self.tab_grid))
        text = self.list_printed_to_pdf(os.path.join(self.folder, "kontrahenci.pdf"))
        # A name wider than its column wraps in its cell: its words are there.
        for wanted in (CODE, NIP, CITY, PHONE.split()[0], *NAME.split()):
            if wanted not in text:
                raise StepFailure(f"the PDF lacks {wanted!r}: {text[:600]!r}")


def keeper(s):
    r = KeeperRoad(s)
    return [
        ("the login window appears", r.login_window_appears),
        ("the demo company fills in its user", r.demo_company_fills_in_the_user,
         r.type_demo_login),
        ("Zaloguj signs in as demo and shows the main window", r.sign_in),
        ("a new contractor with wrong fields is refused, the keys in NIP",
         r.wrong_input_refused),
        ("the e-mail alone warns, Nie keeps the window", r.warning_answered_no),
        ("the corrected contractor is written as typed", r.contractor_saved),
        ("the search box finds it by name and by NIP without dashes", r.found_by_search),
        ("the filter row's NIP narrows the grid to it", r.found_by_filter_row),
        ("Enter edits it, Alt+Z writes, Odswiez shows it", r.edited_and_refreshed),
        ("a contact person added on its tab after a refusal", r.contact_added),
        ("a good of a group in the tree opened by Enter", r.good_opened),
        ("the price refuses letters, and what is typed over it replaces it",
         r.price_wrong_input, lambda: None),
        ("a price with its decimal comma is written", r.price_saved),
        ("the filter's cross shows every contractor, sorted by Miejscowosc",
         r.contractors_sorted_by_city),
        ("the program closed and signed into again", r.signed_in_again),
        ("the contractors are sorted by Miejscowosc as left", r.sort_kept),
        ("F6 and Zapisz PDF print the searched contractors", r.list_printed),
        ("the main window closes and LOGOUT reaches the server", r.close_main_window),
    ]


if __name__ == "__main__":
    sys.exit(main({"keeper": keeper}, framing="extended"))
