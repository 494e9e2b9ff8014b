#!/usr/bin/python3
"""Configuring an invoice's print, driven through X input and read through the accessibility tree.

  mail    sign in as demo; "Sprzedaż > Faktury sprzedaży" as a tab; "Drukuj fakturę" on the
          current invoice opens the print options window "Faktura VAT"; "Konfiguracja" opens
          "Konfiguracja wydruku - Faktura VAT" with the report's components, inside the screen,
          its buttons apart; the buyer's component hidden by "Ukryj"; "Podgląd" shows
          "Podgląd wydruku" with its page; Escape closes it; "Anuluj" closes the configuration
          and "Zamknij" the options
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from guilayer import StepFailure, main  # noqa: E402
from road import OPEN  # noqa: E402
from road_print import PrintRoad  # noqa: E402

OPTIONS = "Faktura VAT"
CONFIGURATION = "Konfiguracja wydruku - Faktura VAT"
PREVIEW = "Podgląd wydruku"
BUTTONS = ("Zapisz", "Anuluj", "Podgląd")


class MailRoad(PrintRoad):
    """The steps of the print configuration road; the print action is opened as in printing."""

    def __init__(self, s):
        super().__init__(s)
        self.configuration = None

    def configure_opens_tree(self):
        button = self.button(self.options, "Konfiguracja")
        if button is None:
            raise StepFailure(f'"{OPTIONS}" has no button "Konfiguracja"')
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
        self.s.click_node(self.button(self.configuration, "Podgląd"))
        preview = self.s.wait_for(lambda: self.window_titled(PREVIEW), OPEN, f'"{PREVIEW}"')
        self.s.wait_for(lambda: self.s.find(preview, name="Strona 1"), OPEN,
                        f'the first page in "{PREVIEW}"')
        self.inside_screen(preview, f'"{PREVIEW}"')
        self.s.key("Escape")
        self.s.wait_for(lambda: self.window_titled(PREVIEW) is None, OPEN,
                        f'"{PREVIEW}" closed by Escape')

    def cancel_closes_both(self):
        self.s.click_node(self.button(self.configuration, "Anuluj"))
        self.s.wait_for(lambda: self.window_titled(CONFIGURATION) is None, OPEN,
                        f'"{CONFIGURATION}" closed by "Anuluj"')
        # Without a window manager the closed dialog hands no focus back: the user reaches
        # for the options window's own button.
        self.s.click_node(self.button(self.options, "Zamknij"))
        self.s.wait_for(lambda: self.window_titled(OPTIONS) is None, OPEN,
                        f'"{OPTIONS}" closed by "Zamknij"')


def mail_road(s):
    r = MailRoad(s)
    return [
        ("the login window appears", r.login_window_appears),
        ("the demo company fills in its user", r.demo_company_fills_in_the_user,
         r.type_demo_login),
        ("Zaloguj signs in as demo and shows the main window", r.sign_in),
        ("Sprzedaz > Faktury sprzedazy opens as a tab", r.open_invoices),
        ("Drukuj fakture opens the print options", r.print_action_opens_options),
        ("Konfiguracja opens the configuration tree", r.configure_opens_tree),
        ("the configuration lies inside the screen, its buttons apart", r.configuration_fits),
        ("the buyer's component is hidden", r.component_hidden),
        ("Podglad shows the configured page and Escape closes it", r.preview_shows_page),
        ("Anuluj closes the configuration and Zamknij the options", r.cancel_closes_both),
        ("the main window closes and LOGOUT reaches the server", r.close_main_window),
    ]


if __name__ == "__main__":
    sys.exit(main({"mail": mail_road}))
