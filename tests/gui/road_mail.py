#!/usr/bin/python3
"""Configuring an invoice's print and sending it by e-mail, driven through X input and read
through the accessibility tree.

  mail    the company's mail server is the road's own (aiosmtpd with STARTTLS, its certificate
          from an authority made for the road and given to the program as its trust store);
          sign in as demo; "Sprzedaż > Faktury sprzedaży" as a tab; "Drukuj fakturę" on the
          current invoice opens the print options window "Faktura VAT"; "Konfiguracja" opens
          "Konfiguracja wydruku - Faktura VAT" with the report's components, inside the screen,
          its buttons apart; the buyer's component hidden by "Ukryj"; "Podgląd" shows
          "Podgląd wydruku" with its page; Escape closes it; "Anuluj" closes the configuration
          and "Zamknij" the options. The print options again: "Wyślij" opens "Wysyłka
          elektroniczna dokumentów" inside the screen; "Wyślij e-mailem" ticked by a click, the
          receiver and the subject typed; its confirmation sends, and the success box says so;
          the mail server got one message from the user to the receiver with the typed subject,
          the body with the program's footer and the invoice as a PDF whose text holds the
          invoice's number; the server counts the invoice sent as "email"
"""

import json
import os
import sqlite3
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from guilayer import StepFailure, main  # noqa: E402
from road import OPEN, PRINT_OPTIONS, SAVE, demo_on_invoices  # noqa: E402
from road_print import PrintRoad  # noqa: E402

CONFIGURATION = "Konfiguracja wydruku - Faktura VAT"
BUTTONS = ("Zapisz", "Anuluj", "Podgląd")
SENDING = "Wysyłka elektroniczna dokumentów"
BY_MAIL = "Wyślij e-mailem"
RECEIVER = "faktury@zielarnia.invalid"
SUBJECT = "Faktura VAT - termin 14 dni"
SENDER = "demo@demo.velmora.invalid"
SENT = "Wysyłanie wiadomości zostało zakończone sukcesem"
FOOTER = "Wiadomość wysłana z programu Velmora ERP"
MAIL_SERVERS = os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "serverlink",
                            "mail_servers.py")
# The company's mail settings (system parameter 2:19): the road's server, its user and password.
MAIL_SETTINGS_ID = (2 << 32) + 19
MAIL_SETTINGS = ('[{"mail_config":[{"out_host":"127.0.0.1","out_port":%d,"user":"biuro",'
                 '"password":"Tajne!haslo1","sender_address":"faktury@velmora-demo.invalid",'
                 '"sender_name":"Velmora Demo Sp. z o.o."}],'
                 '"sender_email":"faktury@velmora-demo.invalid","title":"","text":"","bcc":""}]')


class MailRoad(PrintRoad):
    """The steps of the print configuration road; the print action is opened as in printing."""

    def __init__(self, s):
        super().__init__(s)
        self.configuration = None
        self.sending = None
        self.number = None
        self.mail_folder = os.path.join(s.temp.name, "poczta")
        os.makedirs(self.mail_folder, exist_ok=True)

    def company_mail_server(self):
        """The road's mail server, the company's settings pointing at it, and its authority as
        the program's trust store: all before the program starts."""
        server = self.s.processes.start(
            "mail server", ["/usr/bin/python3", MAIL_SERVERS, "smtp", self.mail_folder],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE,
            stderr=open(os.path.join(self.s.shots, "mail-server.log"), "wb"))
        line = self.s._read_line(server.stdout.fileno(), OPEN, "the mail server's port")
        if not line.startswith("PORT "):
            raise StepFailure(f"the mail server said {line!r} instead of its port")
        port = int(line.split()[1])
        database = sqlite3.connect(os.path.join(self.s.temp.name, "demo.sqlite"), timeout=30)
        with database:
            changed = database.execute("UPDATE sys_param SET value = json_quote(?) WHERE id = ?",
                                       (MAIL_SETTINGS % port, MAIL_SETTINGS_ID)).rowcount
        database.close()
        if changed != 1:
            raise StepFailure("the demo company has no mail settings (parameter 2:19)")
        os.environ["SSL_CERT_FILE"] = os.path.join(self.mail_folder, "ca.pem")

    def configure_opens_tree(self):
        button = self.button(self.options, "Konfiguracja")
        if button is None:
            raise StepFailure(f'"{PRINT_OPTIONS}" has no button "Konfiguracja"')
        self.s.click_node(button)
        self.configuration = self.s.wait_for(lambda: self.window_titled(CONFIGURATION), OPEN,
                                             f'"{CONFIGURATION}"')

    def configuration_fits(self):
        self.inside_screen(self.configuration, f'"{CONFIGURATION}"')
        boxes = []
        for name in BUTTONS:
            button = self.button(self.configuration, name)
            if button is None:
                raise StepFailure(f'"{CONFIGURATION}" has no button "{name}"')
            self.inside_screen(button, f'the button "{name}"')
            boxes.append((name, self.s.extents(button)))
        for i, (first, (x1, y1, w1, h1)) in enumerate(boxes):
            for second, (x2, y2, w2, h2) in boxes[i + 1:]:
                if x1 < x2 + w2 and x2 < x1 + w1 and y1 < y2 + h2 and y2 < y1 + h1:
                    raise StepFailure(f'the buttons "{first}" and "{second}" overlap')

    def component_hidden(self):
        item = self.s.wait_for(
            lambda: self.s.find(self.configuration,
                                predicate=lambda n: "nabywca" in self.s.name(n).lower()
                                and ("item" in self.s.role(n) or "cell" in self.s.role(n))),
            OPEN, "the buyer's component in the tree")
        self.s.click_node(item)
        switch = self.s.wait_for(
            lambda: self.s.find(self.configuration, name="Ukryj", role="check box"), OPEN,
            'the switch "Ukryj" of the chosen component')
        self.s.click_node(switch)
        self.s.wait_for(lambda: self.s.has_state(switch, "CHECKED"), OPEN,
                        '"Ukryj" checked')

    def preview_shows_page(self):
        self.print_preview_shown(self.configuration)

    def cancel_closes_both(self):
        self.s.click_node(self.button(self.configuration, "Anuluj"))
        self.s.wait_for(lambda: self.window_titled(CONFIGURATION) is None, OPEN,
                        f'"{CONFIGURATION}" closed by "Anuluj"')
        self.close_options()

    def send_opens_sending(self):
        self.print_action_opens_options()
        row = self.current_row(self.tab_grid) or {}
        self.number = next((text for text in row.values() if text and text.startswith("FV")),
                           None)
        if self.number is None:
            raise StepFailure(f"the current invoice shows no number: {row}")
        self.s.click_node(self.button(self.options, "Wyślij"))
        # The form's window carries the generic title; its caption bar shows the form's own.
        self.sending = self.s.wait_for(lambda: self.window_with(SENDING), OPEN, f'"{SENDING}"')
        self.inside_screen(self.sending, f'"{SENDING}"')

    def flag_box(self, caption):
        """The form's yes/no field: a check box named by its caption."""
        return self.s.find(self.sending, name=caption, role="check box")

    def ticked(self, box):
        return self.s.has_state(box, "CHECKED")

    def mail_chosen_and_typed(self):
        by_mail = self.s.wait_for(lambda: self.flag_box(BY_MAIL), OPEN,
                                  f'"{BY_MAIL}" in "{SENDING}"')
        if not self.ticked(by_mail):
            self.s.click_node(by_mail)
            self.s.wait_for(lambda: self.ticked(by_mail), OPEN, f'"{BY_MAIL}" ticked by a click')
        company = self.flag_box("Przez serwer poczty firmy")
        if company is None or not self.ticked(company):
            raise StepFailure("the company's configured mail server is not the chosen way")
        for caption, text in (("Adres odbiorcy", RECEIVER), ("Temat", SUBJECT)):
            edit = self.focus_field(self.sending, caption)
            self.s.key("ctrl+a")
            self.s.type_text(text)
            self.s.wait_for(lambda: self.s.text(edit) == text, OPEN,
                            f'"{caption}" to read "{text}"')

    def confirmation_sends(self):
        before = len(self.s.server_log_lines('"print_way":"email"'))
        confirm = None
        for name in ("OK", "Ok", "Zapisz", "Wyślij", "Zatwierdź"):
            confirm = self.button(self.sending, name)
            if confirm is not None:
                break
        if confirm is None:
            raise StepFailure(f'"{SENDING}" has no confirming button')
        self.s.click_node(confirm)
        box = self.s.wait_for(lambda: self.window_with(SENT), SAVE, f'the box "{SENT}"')
        self.s.wait_for(lambda: os.path.exists(os.path.join(self.mail_folder, "mail-0.eml.json")),
                        SAVE, "the message at the mail server")
        self.s.wait_for_log('"print_way":"email"', SAVE, "the invoice counted sent by e-mail",
                            after=before)
        ok = self.button(box, "OK") or self.button(box, "Ok")
        if ok is None:
            raise StepFailure(f'the box "{SENT}" has no button "OK"')
        self.s.click_node(ok)
        self.s.wait_for(lambda: self.window_with(SENT) is None, OPEN,
                        f'the box "{SENT}" closed by "OK"')

    def message_received(self):
        with open(os.path.join(self.mail_folder, "envelope-0.txt")) as envelope:
            got = envelope.read()
        if got != f"from {SENDER}\nto {RECEIVER}\n":
            raise StepFailure(f"the envelope reads {got!r}")
        if os.path.exists(os.path.join(self.mail_folder, "mail-1.eml")):
            raise StepFailure("the mail server got more than one message")
        with open(os.path.join(self.mail_folder, "mail-0.eml.json"), encoding="utf-8") as summary:
            message = json.load(summary)
        if message["to"] != RECEIVER or message["subject"] != SUBJECT:
            raise StepFailure(f'the message went to {message["to"]!r} titled '
                              f'{message["subject"]!r}')
        parts = message["parts"]
        html = [p for p in parts if p["type"] == "text/html"]
        pdfs = [p for p in parts if p["type"] == "application/pdf" or
                p["filename"].endswith(".pdf")]
        if len(html) != 1 or len(pdfs) != 1 or len(parts) != 2:
            raise StepFailure(f"the message's parts are {[(p['type'], p['filename']) for p in parts]}")
        with open(html[0]["file"], "rb") as body:
            if FOOTER not in body.read().decode(html[0]["charset"] or "utf-8"):
                raise StepFailure("the message's body lacks the program's footer")
        if pdfs[0]["filename"] != "velmora_demo_faktura.pdf":
            raise StepFailure(f'the invoice is attached as {pdfs[0]["filename"]!r}')
        text = subprocess.run(["pdftotext", pdfs[0]["file"], "-"], capture_output=True,
                              text=True, check=False).stdout
        if self.number not in text or "Faktura VAT" not in text:
            raise StepFailure(f"the attached PDF lacks the invoice {self.number}: {text[:300]!r}")

    def close_options(self):
        self.s.click_node(self.button(self.options, "Zamknij"))
        self.s.wait_for(lambda: self.window_titled(PRINT_OPTIONS) is None, OPEN,
                        f'"{PRINT_OPTIONS}" closed by "Zamknij"')


def mail_road(s):
    r = MailRoad(s)
    return [
        ("the company's mail server is the road's own", r.company_mail_server),
        *demo_on_invoices(r),
        ("Drukuj fakture opens the print options", r.print_action_opens_options),
        ("Konfiguracja opens the configuration tree", r.configure_opens_tree),
        ("the configuration lies inside the screen, its buttons apart", r.configuration_fits),
        ("the buyer's component is hidden", r.component_hidden),
        ("Podglad shows the configured page and Escape closes it", r.preview_shows_page),
        ("Anuluj closes the configuration and Zamknij the options", r.cancel_closes_both),
        ("Wyslij in the print options opens the sending window", r.send_opens_sending),
        ("Wyslij e-mailem is ticked, the receiver and the subject typed",
         r.mail_chosen_and_typed),
        ("the confirmation sends and the success box says so", r.confirmation_sends),
        ("the mail server holds the invoice for its receiver", r.message_received),
        ("Zamknij closes the print options", r.close_options),
        ("the main window closes and LOGOUT reaches the server", r.close_main_window),
    ]


if __name__ == "__main__":
    sys.exit(main({"mail": mail_road}))
