#!/usr/bin/python3
"""The hierarchical grid, driven through X input and read from the screen's pixels.

No window of the program shows the grid yet (the calendar that stands on it comes later), so
the road drives the gallery's window of it: the gallery signs in to a demo server of its own as
demo and shows the employees under their departments, "Dział sprzedaży" and "Pozostałe" open,
"Księgowość" closed.

  hiergrid   a click on the closed band "Księgowość" opens it (its employee shows below it in a
             striped row); a second click closes it (the band after it moves up); a click on
             an employee's row makes it the current row (no window manager makes the window
             active first); the grid's window closes and the gallery ends cleanly
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from guilayer import StepFailure, main  # noqa: E402
from road import OPEN, Road  # noqa: E402

TITLE = "TDrawHierarchicalGridDst"
HEADER = 32      # the header row's height
ROW = 45         # a data row's height
# Grid rows as the gallery opens them: 1 "Dział sprzedaży" (open), 2-3 its employees,
# 4 "Księgowość" (closed), 5 "Pozostałe" (open), 6 its employee.
BOOKKEEPING = 4
AFTER_BOOKKEEPING = 5
SECOND_SALES_EMPLOYEE = 3


class HierarchicalRoad(Road):
    """The steps over the gallery's hierarchical grid."""

    def __init__(self, s):
        super().__init__(s)
        self.window = None

    def start_gallery(self):
        self.window = super().start_gallery(TITLE, TITLE)
        self.inside_screen(self.window, "the hierarchical grid's window")
        # The bands are painted once the models are read: the first band's colour shows it.
        self.s.wait_for(lambda: self.is_band(1), OPEN, "the first band painted")

    # -- reading the screen ----------------------------------------------------------------

    def row_point(self, row, dx=0.8):
        """A point in the grid row, right of any text, a quarter down."""
        x, y, w, _ = self.s.extents(self.window)
        return x + int(w * dx), y + HEADER + (row - 1) * ROW + ROW // 4

    def colour_of_row(self, row):
        return self.pixel(*self.row_point(row))

    def is_band(self, row):
        """The band's purple gradient: green well under red and blue."""
        red, green, blue = self.colour_of_row(row)
        return red - green > 8 and blue - green > 8

    def is_stripe(self, row):
        red, green, blue = self.colour_of_row(row)
        return red == green == blue and red >= 0xF0

    # -- steps -------------------------------------------------------------------------------

    def rows_as_opened(self):
        for row, band in ((1, True), (2, False), (3, False), (4, True), (5, True), (6, False)):
            if self.is_band(row) != band:
                raise StepFailure(f"grid row {row} reads {self.colour_of_row(row)}, "
                                  f"{'a band' if band else 'a striped row'} was expected")

    def click_opens_bookkeeping(self):
        x, y = self.row_point(BOOKKEEPING, dx=0.3)
        self.s.click(x, y)
        self.s.wait_for(lambda: self.is_stripe(AFTER_BOOKKEEPING), OPEN,
                        '"Księgowość" opened: its employee in the striped row below it')
        if not self.is_band(AFTER_BOOKKEEPING + 1):
            raise StepFailure('"Pozostałe" did not move one row down')

    def click_closes_bookkeeping(self):
        x, y = self.row_point(BOOKKEEPING, dx=0.3)
        self.s.click(x, y)
        self.s.wait_for(lambda: self.is_band(AFTER_BOOKKEEPING), OPEN,
                        '"Księgowość" closed: "Pozostałe" right below it again')

    def is_current(self, row):
        """The current row's warm gradient: red well over blue."""
        red, _, blue = self.colour_of_row(row)
        return red - blue > 15

    def click_makes_employee_current(self):
        row = SECOND_SALES_EMPLOYEE
        x, y = self.row_point(row, dx=0.3)
        self.s.click(x, y)
        self.s.wait_for(lambda: self.is_current(row), OPEN,
                        f"grid row {row} painted as the current row after a click on it "
                        f"(it reads {self.colour_of_row(row)})")
        if self.is_current(row - 1):
            raise StepFailure(f"grid row {row - 1} reads {self.colour_of_row(row - 1)}: painted "
                              "as current beside the clicked row")

    def close_gallery(self):
        self.close_gallery_window(TITLE)


def hiergrid(s):
    r = HierarchicalRoad(s)
    return [
        ("the gallery shows the employees under their departments", r.start_gallery),
        ("bands and striped rows stand as opened", r.rows_as_opened),
        ("a click on the closed band opens it", r.click_opens_bookkeeping),
        ("a second click closes it", r.click_closes_bookkeeping),
        ("a click on an employee makes it the current row", r.click_makes_employee_current),
        ("the window closes and the gallery ends cleanly", r.close_gallery),
    ]


if __name__ == "__main__":
    sys.exit(main({"hiergrid": hiergrid}))
