#!/usr/bin/python3
"""The print preview of a report of several pages, driven through X input and read through the
accessibility tree and the screen's pixels.

The demo company's reports print on one page, so the road drives the gallery's preview of a list
of forty lines, two A4 pages, in a window of 700 x 700, narrower than a page. The gallery has no
mail sender, so "E-Mail" is hidden there (the print road sees it in the program).

  preview    the preview lies inside the screen; its toolbar holds "Zapisz PDF", "Drukuj",
             "Poprzednia strona" and "Następna strona" as 34 x 34 buttons from x = 6, 6 apart,
             with room for "E-Mail" and a separator, and the page number at 214,7, 30 wide,
             "/ 2" beside it; the first page lies 8 from the window's left edge (too narrow to centre)
             and 8 under the toolbar, white with its unprintable bands in the theme's grey and
             the report written inside them; "Poprzednia strona" is disabled on the first page;
             a click on "Następna strona" shows page 2 under the toolbar and the number 2; 1
             typed in the page number and Enter goes back; the wheel turned towards the user
             scrolls 72 pixels down, away back up, and with Shift held sideways; scrolled by the
             wheel until the second page shows most, the number reads 2; the window closes and
             the gallery ends cleanly
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from guilayer import StepFailure, main  # noqa: E402
from road import OPEN, Road  # noqa: E402

TITLE = "TPreview"      # the gallery names its window by the item
TOOLBAR = 42
GAP = 8
BUTTONS = (("Zapisz PDF", 6), ("Drukuj", 46), ("Poprzednia strona", 134),
           ("Następna strona", 174))
BAND = (250, 250, 250)   # the theme's preview colour, $00FAFAFA
BAND_WIDTH = 19          # 5 mm at 96 pixels an inch
NOTCH = 3 * 3 * 8        # three times the wheel's three lines of 8 pixels


class PreviewRoad(Road):
    """The steps over the gallery's preview."""

    def __init__(self, s):
        super().__init__(s)
        self.window = None
        self.edit = None

    def start_gallery(self):
        self.window = super().start_gallery("TPreview", TITLE)
        self.s.wait_for(lambda: self.s.find(self.window, name="Strona 1"), OPEN,
                        "the first page")
        self.inside_screen(self.window, "the preview")

    # -- reading the screen ----------------------------------------------------------------

    def origin(self):
        x, y, _, _ = self.s.extents(self.window)
        return x, y

    def page(self, n):
        node = self.s.find(self.window, name=f"Strona {n}")
        if node is None:
            raise StepFailure(f"the preview has no page {n}")
        return node

    def page_at(self, n):
        """Where page n lies against the window, as (left, top)."""
        wx, wy = self.origin()
        x, y, _, _ = self.s.extents(self.page(n))
        return x - wx, y - wy

    def nav(self, name):
        node = self.button(self.window, name)
        if node is None:
            raise StepFailure(f'the preview has no button "{name}"')
        return node

    def enabled(self, name):
        return self.s.has_state(self.nav(name), "SENSITIVE")

    # -- the steps -------------------------------------------------------------------------

    def toolbar_as_placed(self):
        wx, wy = self.origin()
        boxes = []
        for name, left in BUTTONS:
            x, y, w, h = self.s.extents(self.nav(name))
            if (x - wx, y - wy, w, h) != (left, 3, 34, 34):
                raise StepFailure(f'"{name}" lies at {x - wx},{y - wy} size {w} x {h} in the '
                                  f"window, not at {left},3 size 34 x 34")
            boxes.append((f'"{name}"', (x, y, w, h)))
        self.edit = self.s.find(self.window, name="Numer strony")
        if self.edit is None:
            raise StepFailure("the preview has no page number")
        x, y, w, h = self.s.extents(self.edit)
        if (x - wx, y - wy, w) != (214, 7, 30):
            raise StepFailure(f"the page number lies at {x - wx},{y - wy}, {w} wide, not at "
                              "214,7, 30 wide")
        boxes.append(("the page number", (x, y, w, h)))
        label = self.s.find(self.window, name="/ 2", role="label")
        if label is None:
            raise StepFailure('no label "/ 2" beside the page number')
        lx, ly, lw, lh = self.s.extents(label)
        if lx < x + w or abs((ly + lh / 2) - (y + h / 2)) > 1 or ly + lh > wy + TOOLBAR:
            raise StepFailure(f'"/ 2" at {lx - wx},{ly - wy} size {lw} x {lh} is not right of '
                              "the page number, centred against it, inside the toolbar")
        boxes.append(('"/ 2"', (lx, ly, lw, lh)))
        for i, (first, (x1, y1, w1, h1)) in enumerate(boxes):
            for second, (x2, y2, w2, h2) in boxes[i + 1:]:
                if x1 < x2 + w2 and x2 < x1 + w1 and y1 < y2 + h2 and y2 < y1 + h1:
                    raise StepFailure(f"{first} and {second} overlap")
        if self.enabled("Poprzednia strona") or not self.enabled("Następna strona"):
            raise StepFailure('on the first page "Poprzednia strona" is not disabled or '
                              '"Następna strona" not enabled')
        if self.s.text(self.edit) != "1":
            raise StepFailure(f"the page number reads {self.s.text(self.edit)!r}, not 1")

    def first_page_as_placed(self):
        at = self.page_at(1)
        if at != (GAP, TOOLBAR + GAP):
            raise StepFailure(f"the first page lies at {at} in the window, not at "
                              f"{(GAP, TOOLBAR + GAP)}")
        x, y, w, _ = self.s.extents(self.page(1))
        for dx, dy in ((2, 2), (BAND_WIDTH - 2, 300), (2, 300)):
            if self.pixel(x + dx, y + dy) != BAND:
                raise StepFailure(f"the page's band reads {self.pixel(x + dx, y + dy)} at "
                                  f"{dx},{dy}, not {BAND}")
        # The first line's words lie on the printable area, below the top band.
        row = [self.pixel(x + dx, y + BAND_WIDTH + 20) for dx in range(BAND_WIDTH, 400)]
        if not any(sum(p) < 300 for p in row) or (255, 255, 255) not in row:
            raise StepFailure("the first page shows no written line on white")

    def next_page_by_click(self):
        self.click(self.nav("Następna strona"), '"Następna strona"')
        self.s.wait_for(lambda: self.s.text(self.edit) == "2", OPEN, "the page number at 2")
        self.s.wait_for(lambda: self.page_at(2)[1] == TOOLBAR + GAP, OPEN,
                        "the second page under the toolbar")
        if not self.enabled("Poprzednia strona"):
            raise StepFailure('"Poprzednia strona" stays disabled on the second page')

    def page_number_by_keys(self):
        self.s.click_node(self.edit)
        self.s.key("ctrl+a")
        self.s.type_text("1")
        self.s.key("Return")
        self.s.wait_for(lambda: self.page_at(1)[1] == TOOLBAR + GAP, OPEN,
                        "the first page back under the toolbar")
        if self.s.text(self.edit) != "1" or self.enabled("Poprzednia strona"):
            raise StepFailure("back on the first page, the number or the buttons are not")

    def wheel_scrolls(self):
        x, y, w, h = self.s.extents(self.page(1))
        point = (x + w // 2, y + 200)
        left, top = self.page_at(1)
        moves = [((), 5, (left, top - NOTCH), "towards the user: down"),
                 ((), 4, (left, top), "away: back up"),
                 (("Shift_L",), 5, (left - NOTCH, top), "with Shift: to the right"),
                 (("Shift_L",), 4, (left, top), "with Shift, away: back to the left")]
        for held, button, expected, what in moves:
            self.s.click(*point, button=button, held=held)
            self.s.wait_for(lambda e=expected: self.page_at(1) == e, OPEN,
                            f"the wheel turned {what}: the first page at {expected} (it lies "
                            f"at {self.page_at(1)})")

    def wheel_to_second_page(self):
        x, y, w, _ = self.s.extents(self.page(1))
        point = (x + w // 2, y + 200)
        _, second = self.page_at(2)
        middle = TOOLBAR + (self.s.extents(self.window)[3] - TOOLBAR) // 2
        # Until the second page reaches above the middle of the view, one notch at a time.
        for _ in range(40):
            if self.page_at(2)[1] < middle:
                break
            before = self.page_at(2)[1]
            self.s.click(*point, button=5)
            self.s.wait_for(lambda b=before: self.page_at(2)[1] < b, OPEN, "the wheel's scroll")
        self.s.wait_for(lambda: self.s.text(self.edit) == "2", OPEN,
                        f"the page number at 2 with the second page at {self.page_at(2)} "
                        f"(from {second})")
        if not self.enabled("Poprzednia strona"):
            raise StepFailure('"Poprzednia strona" stays disabled on the second page')

    def close_gallery(self):
        self.close_gallery_window(TITLE)


def preview(s):
    r = PreviewRoad(s)
    return [
        ("the gallery shows the preview of two pages", r.start_gallery),
        ("the toolbar holds its buttons and the page number where they belong",
         r.toolbar_as_placed),
        ("the first page keeps its margin, its bands and its lines", r.first_page_as_placed),
        ("Nastepna strona shows the second page", r.next_page_by_click),
        ("1 typed in the page number and Enter goes back", r.page_number_by_keys),
        ("the wheel scrolls down, up, and sideways with Shift", r.wheel_scrolls),
        ("scrolled to the second page, the number follows", r.wheel_to_second_page),
        ("the window closes and the gallery ends cleanly", r.close_gallery),
    ]


if __name__ == "__main__":
    sys.exit(main({"preview": preview}))
