#!/usr/bin/python3
"""The calendar of tasks and the charts, through the real program, with today pinned to
18 November 2026 (the program reads VIEWER_TODAY), and the calendar on the clock's today.

  calendar  sign in as admin; the pack "Kierownik"; "Terminarz > Terminarz" as a tab: the
            departments as closed bands at the left, the time line at the right (two header rows
            of 24 px and day columns of 60 px, lines between), taking the keys with no click
            (Down and Up move among the departments); a click on "Dział sprzedaży"
            opens it in both grids; the calendar opened on today, 18 November, the first day
            shown and the current date, and keeps it there when the band opens; the header
            menu's "Godzinowy" narrows the columns to 24 px and "Dniowy" widens them back; a
            click on Katarzyna's holiday makes her row current on the left too; the task menu's
            "Pokaż" shows the task, its "Popraw" moves the holiday's end to 23 November and the
            saved holiday is drawn over its new days at once; "Terminarz > Wykresy" draws the
            tasks' Gantt bars and labels the two years of sales by dates far enough apart to be
            read; "Terminarz > Planowanie zadań" shows the calendar over the tasks: a task's row
            dragged by the mouse onto Jan's 19 November reaches the server as
            "drop_on_calendar" and is drawn there from 09:00 to 12:00; a finished task dragged
            onto the next day is refused with the server's reason, Enter closes the message and
            nothing moves
  calendar-today  the same calendar without a pinned today: it opens on the day the road reads
            from the machine's clock, its column the first shown and marked as the current date
"""

import datetime
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from guilayer import StepFailure, main  # noqa: E402
from road import MENU_ROLES, OPEN, SAVE  # noqa: E402
from road_rowlists import RowListsRoad  # noqa: E402

# The calendar's period follows today: pinned, it runs from 1 October to 15 December 2026, and
# the calendar opens on today's column, "18 Śr" (a Wednesday) under "Listopad 2026".
PINNED_TODAY = "2026-11-18"
# A day's caption on the time line: its number and its weekday's short name.
WEEKDAYS = ("Pn", "Wt", "Śr", "Cz", "Pt", "So", "Nd")

HEADER_ROW = 24      # a header row of the time line
DATA_ROW = 44        # a data row of the calendar
LINE = 1             # the grid's lines
DAY_COLUMN = 60      # a column of the day view
HOUR_COLUMN = 24     # a column of the hourly view
BAND_ROW = 45        # a row of the resources' grid (no lines between its rows)
FRAME = 1            # the grids' single border around their cells
# Closed, the bands read "Dział sprzedaży", "Księgowość", "Pozostałe"; "Dział sprzedaży" opened
# shows Jan Kowalski, Katarzyna Wiśniewska and Tomasz Lewandowski under it.
KATARZYNA = 3        # her data row once sales are open (1-based)
# Her holiday runs from 18 to 20 November; "Popraw" of the task menu moves its end to the 23rd,
# the sixth day shown (0-based 5).
TASK_EDIT = "Poprawa pozycji"
HOLIDAY_NEW_END = "2026-11-23 23:59:00"
HOLIDAY_END = 5
TODAY_COLUMN = 48    # 18 November, counted from 1 October (0-based)
TODAY_CAPTION = "18 Śr"
GANTT = (0x64, 0x95, 0xED)  # the Gantt series' colour
JAN = 2              # Jan Kowalski's data row once sales are open (1-based)
NOVEMBER_20 = 50     # 20 November, counted from 1 October (0-based)
COMPANY = 2000 << 32  # the demo company's part of a row id
OFFER = "Przygotowanie oferty dla hurtowni"  # Tomasz's task of 20 November, 09:00 to 12:00
DONE = "Sprawdzenie list płac"  # finished: the server refuses to move it
REFUSAL = "Operacja na kalendarzu zakończona niepowodzeniem"
# The sales chart's dates: a strip as high as a line of text, a date ("02.01.2025") some 40 to
# 120 px wide, the gap between two words of a label narrower than SPAN_GAP.
DATE_STRIP = 12
DATE_TEXT = (40, 120)
SPAN_GAP = 8


class CalendarRoad(RowListsRoad):
    """The steps over the calendar and the charts."""

    def __init__(self, s):
        super().__init__(s)
        self.tables = []
        self.today_captions = (TODAY_CAPTION,)

    # -- reading the screen ----------------------------------------------------------------

    def resources(self):
        return self.tables[0]

    def calendar(self):
        return self.tables[1]

    def origin(self, grid):
        """The grid's first cell's top left corner, inside its border, and its width."""
        x, y, w, _ = self.s.extents(grid)
        return x + FRAME, y + FRAME, w - 2 * FRAME

    def is_band(self, x, y):
        red, green, blue = self.pixel(x, y)
        return red - green > 8 and blue - green > 8

    def header_height(self):
        return 2 * (HEADER_ROW + LINE)

    def data_row_top(self, row):
        """The top of a calendar data row (1-based), below the time line."""
        _, y, _ = self.origin(self.calendar())
        return y + self.header_height() + (row - 1) * (DATA_ROW + LINE)

    def column_left(self, col, width):
        x, _, _ = self.origin(self.calendar())
        return x + col * (width + LINE)

    def is_line(self, x, y):
        red, green, blue = self.pixel(x, y)
        return red < 0xE8 and abs(red - green) < 12 and abs(green - blue) < 12

    def current_day(self):
        """The left edge of the current date's column: its header cell is the light one."""
        from Xlib import X
        x, y, w = self.origin(self.calendar())
        probe = y + 2 * HEADER_ROW + LINE - 2
        data = self.s.x.screen().root.get_image(x, probe, w, 1, X.ZPixmap, 0xFFFFFFFF).data
        # The other cells' gradient ends at 0xD6 there, today's too.
        light = [x + i // 4 for i in range(0, len(data) - 3, 4)
                 if 0xEC <= data[i + 2] <= 0xF4 and data[i + 2] == data[i] == data[i + 1]]
        if len(light) < DAY_COLUMN // 2:
            return None
        return light[0]

    def first_day_shown(self):
        """The caption of the day whose header cell stands first at the calendar's left."""
        x, y, _ = self.origin(self.calendar())
        for cell in self.s.children(self.calendar()):
            if self.s.role(cell) != "table column header":
                continue
            cx, cy, cw, _ = self.s.extents(cell)
            if cw > 0 and abs(cx - x) <= LINE and cy >= y + HEADER_ROW:
                return self.s.name(cell)
        return None

    def shows_today_first(self, what):
        self.s.wait_for(lambda: self.first_day_shown() in self.today_captions, OPEN,
                        f"{what}: today, {' or '.join(self.today_captions)}, the first day shown "
                        f"(it is {self.first_day_shown()!r})")
        left = self.column_left(0, DAY_COLUMN)
        self.s.wait_for(lambda: abs((self.current_day() or -100) - left) <= LINE + 1, OPEN,
                        f"{what}: the current date marked on today, the first day shown")

    # -- steps -------------------------------------------------------------------------------

    def opens_on_today(self):
        self.shows_today_first("the calendar opened")

    def opens_on_the_clocks_today(self):
        """Today as the machine's clock gives it, read before the program starts and again now:
        a run over midnight may find either day first."""
        days = {self.started_on, datetime.date.today()}
        self.today_captions = tuple(f"{d.day} {WEEKDAYS[d.weekday()]}" for d in sorted(days))
        self.shows_today_first("the calendar opened on the clock's today")

    def login_on_the_clocks_today(self):
        self.started_on = datetime.date.today()
        self.login_window_appears()

    def open_calendar(self):
        self.s.wait_for(lambda: self.s.find(self.main, name="Terminarz", role=MENU_ROLES),
                        OPEN, 'the menu "Terminarz"')
        self.menu_entry_by_alt("Terminarz", "Terminarz")

        def tab():
            node = self.s.find(self.main, name="Terminarz", role="page tab")
            return node if node is not None and self.s.has_state(node, "SELECTED") else None

        self.s.wait_for(tab, OPEN, 'the tab "Terminarz" selected, opened by keys')

        def two_grids():
            tables = [t for t in self.s.find_all(self.main, role="table")
                      if self.s.extents(t)[2] > 100]
            return tables if len(tables) >= 2 else None

        tables = self.s.wait_for(two_grids, OPEN, "the resources' grid and the calendar")
        tables.sort(key=lambda t: self.s.extents(t)[0])
        self.tables = tables[:2]
        self.inside_screen(self.resources(), "the resources' grid")
        self.inside_screen(self.calendar(), "the calendar")
        rx, ry, rw, _ = self.s.extents(self.resources())
        cx, cy, _, _ = self.s.extents(self.calendar())
        if ry != cy or cx < rx + rw:
            raise StepFailure(f"the calendar at {cx},{cy} does not stand right of the resources "
                              f"at {rx},{ry} (width {rw})")
        self.s.wait_for(lambda: self.is_band(rx + rw // 2, ry + self.header_height() + 10),
                        OPEN, "the first department's band painted")

    def time_line_geometry(self):
        """Two header rows of 24 px, a line under each; day columns of 60 px, a line after."""
        x, y, _ = self.origin(self.calendar())
        # Sampled near the cells' left edges, away from their centred captions.
        checks = [
            ("the line under the first header row", x + 5, y + HEADER_ROW, True),
            ("the second header row", x + 5, y + HEADER_ROW + LINE + 12, False),
            ("the line under the time line", x + 5, y + 2 * HEADER_ROW + LINE, True),
            ("the line after the first day", x + DAY_COLUMN, y + HEADER_ROW + LINE + 4, True),
            ("inside the second day", x + DAY_COLUMN + LINE + 5, y + HEADER_ROW + LINE + 4,
             False),
        ]
        for what, px, py, line in checks:
            if self.is_line(px, py) != line:
                raise StepFailure(f"{what} at {px},{py} reads {self.pixel(px, py)}")
        rx, ry, rw = self.origin(self.resources())
        for band in range(3):
            by = ry + self.header_height() + band * BAND_ROW + 10
            if not self.is_band(rx + rw // 2, by):
                raise StepFailure(f"band {band + 1} of the resources is not painted at {by}")

    def band_marked(self, band):
        """Whether the band (1-based, all closed) is the current row: the light one."""
        rx, ry, rw = self.origin(self.resources())
        y = ry + self.header_height() + (band - 1) * BAND_ROW + BAND_ROW // 2
        return self.pixel(rx + rw // 2, y)[1] >= 0xEC

    def keys_work_at_once(self):
        """Opened by keys, the calendar takes them with no click: Down marks the next department's
        band, Up the first one again."""
        self.s.wait_for(lambda: self.band_marked(1) and not self.band_marked(2), OPEN,
                        '"Dział sprzedaży" the current band')
        self.s.key("Down")
        self.s.wait_for(lambda: self.band_marked(2) and not self.band_marked(1), OPEN,
                        'Down, with no click, to mark "Księgowość"')
        self.s.key("Up")
        self.s.wait_for(lambda: self.band_marked(1) and not self.band_marked(2), OPEN,
                        'Up to mark "Dział sprzedaży" again')

    def next_click_gives_the_keys(self):
        """The way round a calendar that took no keys: the next step clicks into it."""

    def band_click_opens_sales(self):
        rx, ry, rw = self.origin(self.resources())
        self.s.click(rx + rw // 3, ry + self.header_height() + 10)
        # Opened: an employee's row (no band) under the band, in both grids.
        self.s.wait_for(lambda: not self.is_band(rx + rw // 2,
                                                 ry + self.header_height() + BAND_ROW + 10),
                        OPEN, '"Dział sprzedaży" opened: its employees below it')
        y = self.data_row_top(2) + 10
        x = self.column_left(2, DAY_COLUMN) + 30
        red, green, blue = self.pixel(x, y)
        if red - green > 8 and blue - green > 8:
            raise StepFailure(f"the calendar's second row still reads as a band: {(red, green, blue)}")

    def band_keeps_today(self):
        self.shows_today_first("the band opened")

    def popup_at(self, x, y):
        """A right click at the point, once its menu shows there (a popup of the X screen)."""
        before = len(self.s.popups())
        self.s.click(x, y, button=3)
        self.s.wait_for(lambda: len(self.s.popups()) > before, OPEN,
                        f"the menu of a right click at {x},{y}")

    def switch_view(self, downs):
        """The time line's menu lists "Godzinowy", "Dniowy", ... in order: Down picks one."""
        x, y, _ = self.origin(self.calendar())
        self.popup_at(x + 5, y + HEADER_ROW + LINE + 4)
        for _ in range(downs):
            self.s.key("Down")
        self.s.key("Return")

    def hourly_view(self):
        self.switch_view(1)
        x, y, _ = self.origin(self.calendar())
        probe = y + HEADER_ROW + LINE + 4
        self.s.wait_for(lambda: self.is_line(x + HOUR_COLUMN, probe), OPEN,
                        "hour columns of 24 px")

    def daily_view(self):
        self.switch_view(2)
        x, y, _ = self.origin(self.calendar())
        probe = y + HEADER_ROW + LINE + 4
        self.s.wait_for(lambda: self.is_line(x + DAY_COLUMN, probe) and
                        not self.is_line(x + HOUR_COLUMN, probe), OPEN, "day columns of 60 px")

    def holiday_click_moves_the_row(self):
        # Today is still the first day shown; Katarzyna's holiday runs over it.
        self.shows_today_first("after the views' switch")
        target_x = self.column_left(0, DAY_COLUMN) + 10
        target_y = self.data_row_top(KATARZYNA) + DATA_ROW // 2
        self.s.wait_for(lambda: self.pixel(target_x, target_y)[1] > 0xD0 and
                        self.pixel(target_x, target_y)[0] < 0xD8, OPEN,
                        "Katarzyna's green holiday at 18 November")
        self.s.click(target_x, target_y)
        rx, ry, rw = self.origin(self.resources())
        row_y = ry + self.header_height() + (KATARZYNA - 1) * BAND_ROW + 10

        def current():
            # The current row's warm tint, neither white nor a grey stripe.
            red, green, blue = self.pixel(rx + rw // 2, row_y)
            return red >= 0xF0 and blue < red - 10
        self.s.wait_for(current, OPEN, "Katarzyna's row current in the resources' grid")
        self.holiday = (target_x, target_y)

    def task_menu_shows_the_task(self):
        # "Pokaż" closes the task's menu: Up from its top reaches it.
        self.popup_at(*self.holiday)
        self.s.key("Up")
        self.s.key("Return")
        window = self.s.wait_for(lambda: self.window_with("Urlop wypoczynkowy"), OPEN,
                                 "the holiday's window")
        self.inside_screen(window, "the task's window")
        self.active(window, "the holiday's window")
        self.s.key("Escape")
        self.s.wait_for(lambda: self.window_with("Urlop wypoczynkowy") is None, OPEN,
                        "the task's window closed by Escape")

    def task_menu_edits_the_task(self):
        """The task menu's "Popraw": the holiday's end moved to 23 November and saved, the
        calendar draws it over its new days at once."""
        x, y = self.holiday
        end_x = self.column_left(HOLIDAY_END, DAY_COLUMN) + DAY_COLUMN // 2

        def green(px):
            red, grn, _ = self.pixel(px, y)
            return grn > 0xD0 and red < 0xD8

        if green(end_x):
            raise StepFailure("the holiday is drawn over 23 November before it was moved there")
        # "Popraw" is the menu's second entry.
        self.popup_at(x, y)
        self.s.key("Down")
        self.s.key("Down")
        self.s.key("Return")
        window = self.s.wait_for(lambda: self.s.find_window(title=TASK_EDIT), OPEN,
                                 f'the holiday\'s window "{TASK_EDIT}"')
        end = self.focus_field(window, "Koniec")
        self.s.key("ctrl+a")
        self.s.type_text(HOLIDAY_NEW_END)
        self.s.wait_for(lambda: self.s.text(end) == HOLIDAY_NEW_END, OPEN,
                        f'"Koniec" to read {HOLIDAY_NEW_END}')
        before = len(self.s.server_log_lines('"action":"update"'))
        self.press(window, "Zapisz", "z")
        self.s.wait_for(lambda: self.s.find_window(title=TASK_EDIT) is None, SAVE,
                        'the holiday\'s window to close after "Zapisz"')
        self.s.wait_for_log('"action":"update"', SAVE, "the holiday's update at the demo server",
                            after=before)
        self.s.wait_for(lambda: green(end_x), OPEN,
                        "the holiday drawn on to 23 November once saved")
        if not green(x):
            raise StepFailure("the holiday no longer drawn on 18 November")

    def charts_drawn(self):
        top = self.s.wait_for(lambda: self.s.find(self.main, name="Terminarz", role=MENU_ROLES),
                              OPEN, 'the menu "Terminarz"')
        self.s.click_node(top)
        item = self.s.wait_for(
            lambda: next((n for w in self.s.windows()
                          for n in self.s.find_all(w, name="Wykresy", role="menu item")), None),
            OPEN, 'the entry "Wykresy"')
        self.s.click_menu_item(item, "the menu's entry")
        x, y, w, h = self.s.extents(self.main)

        def gantt_bar():
            from Xlib import X
            image = self.s.x.screen().root.get_image(x, y + h // 2, w, h // 2, X.ZPixmap,
                                                     0xFFFFFFFF)
            data = image.data
            for i in range(0, len(data) - 4, 16):
                if (data[i + 2], data[i + 1], data[i]) == GANTT:
                    return True
            return False
        self.s.wait_for(gantt_bar, OPEN, "a Gantt bar of the tasks in the lower chart")

    def dark_spans(self, x, y, w, h):
        """The spans of columns of the strip that hold dark (text) pixels, joined over gaps
        narrower than a blank between two words."""
        from Xlib import X
        data = self.s.x.screen().root.get_image(x, y, w, h, X.ZPixmap, 0xFFFFFFFF).data
        dark = [False] * w
        for i in range(0, len(data) - 3, 4):
            if max(data[i], data[i + 1], data[i + 2]) < 0x80:
                dark[(i // 4) % w] = True
        spans, start, last = [], None, None
        for column, hit in enumerate(dark):
            if not hit:
                continue
            if start is not None and column - last > SPAN_GAP:
                spans.append(last - start + 1)
                start = None
            if start is None:
                start = column
            last = column
        if start is not None:
            spans.append(last - start + 1)
        return spans

    def sales_dates_apart(self):
        """The sales chart's two years of days label their bars far enough apart to be read:
        under the plot a strip of separate dates, each as wide as a date's text."""
        def charts():
            found = [n for n in self.s.walk(self.main) if self.s.role(n) == "filler" and
                     self.s.extents(n)[2] > 500 and 200 < self.s.extents(n)[3] < 600]
            return sorted(found, key=lambda n: self.s.extents(n)[1]) or None

        sales = self.s.wait_for(charts, OPEN, "the sales chart above the tasks' chart")[0]
        x, y, w, h = self.s.extents(sales)

        def dates_apart():
            for top in range(y + h // 2, y + h - DATE_STRIP, DATE_STRIP // 3):
                spans = self.dark_spans(x, top, w, DATE_STRIP)
                if len(spans) >= 3 and all(DATE_TEXT[0] <= s <= DATE_TEXT[1] for s in spans):
                    return True
            return False

        self.s.wait_for(dates_apart, OPEN, "the sales chart's dates each readable under the plot, "
                        "not run together")


class PlanningRoad(CalendarRoad):
    """Rows of "Zadania" dragged onto the calendar by the mouse, in "Planowanie zadań"."""

    def __init__(self, s):
        super().__init__(s)
        self.tasks = None
        self.drops = 0

    def open_planning(self):
        top = self.s.wait_for(lambda: self.s.find(self.main, name="Terminarz", role=MENU_ROLES),
                              OPEN, 'the menu "Terminarz"')
        self.s.click_node(top)
        item = self.s.wait_for(
            lambda: next((n for w in self.s.windows()
                          for n in self.s.find_all(w, name="Planowanie zadań",
                                                   role="menu item")), None),
            OPEN, 'the entry "Planowanie zadań"')
        self.s.click_menu_item(item, "the menu's entry")

        def three_grids():
            tables = [t for t in self.s.find_all(self.main, role="table")
                      if self.s.extents(t)[2] > 100]
            return tables if len(tables) >= 3 else None

        tables = self.s.wait_for(three_grids, OPEN,
                                 "the resources, the calendar and the tasks below them")
        tables.sort(key=lambda t: (self.s.extents(t)[1], self.s.extents(t)[0]))
        self.tables = sorted(tables[:2], key=lambda t: self.s.extents(t)[0])
        self.tasks = tables[2]
        for node, what in ((self.resources(), "the resources' grid"),
                           (self.calendar(), "the calendar"), (self.tasks, "the tasks' grid")):
            self.inside_screen(node, what)
        _, cy, _, ch = self.s.extents(self.calendar())
        if self.s.extents(self.tasks)[1] < cy + ch:
            raise StepFailure("the tasks' grid does not stand below the calendar")
        rx, ry, rw, _ = self.s.extents(self.resources())
        self.s.wait_for(lambda: self.is_band(rx + rw // 2, ry + self.header_height() + 10),
                        OPEN, "the first department's band painted")

    def row_cell(self, text):
        return self.s.find(self.tasks, name=text, role="table cell")

    def task_row(self, text):
        """The task's cell of "Nazwa", brought into view by Down from the grid's first row."""
        _, gy, _, gh = self.s.extents(self.tasks)

        def shown():
            cell = self.row_cell(text)
            if cell is None:
                return None
            _, y, _, h = self.s.extents(cell)
            return cell if y >= gy and y + h <= gy + gh else None

        def current():
            return (self.current_row(self.tasks) or {}).get("Nazwa")

        # One Down at a time, each waited for: the grid shows its current row whole.
        self.s.click_node(self.s.wait_for(lambda: self.first_data_cell(self.tasks), OPEN,
                                          "the tasks' first row"))
        self.s.wait_for(current, OPEN, "a current row in the tasks' grid")
        for _ in range(40):
            name = current()
            if name == text:
                break
            self.s.key("Down")
            self.s.wait_for(lambda: current() != name, OPEN, f'the row after "{name}" current')
        # Two rows on and back, so that the row does not stand at the grid's lower edge, where
        # the grid scrolls it once more.
        for key in ("Down", "Down", "Up", "Up"):
            name = current()
            self.s.key(key)
            self.s.wait_for(lambda: current() != name, OPEN, f"{key} from \"{name}\"")
        if current() != text:
            raise StepFailure(f'Down and Up came back to "{current()}", not "{text}"')
        # The accessibility tree follows a scroll a little later: the same place read thrice.
        seen = []

        def settled():
            cell = shown()
            place = self.s.extents(cell) if cell is not None else None
            seen.append(place)
            return cell if place is not None and seen[-3:] == [place] * 3 else None
        return self.s.wait_for(settled, OPEN, f'the row "{text}" shown whole where it stays')

    def current_row_middle(self, x):
        """The middle of the tasks' current row, read from its warm tint down the column at x."""
        from Xlib import X
        _, gy, _, gh = self.s.extents(self.tasks)
        data = self.s.x.screen().root.get_image(x, gy, 1, gh, X.ZPixmap, 0xFFFFFFFF).data
        tinted = [gy + i // 4 for i in range(0, len(data) - 3, 4)
                  if data[i + 2] >= 0xF8 and 0xD8 <= data[i + 1] <= 0xF8 and data[i] <= 0xE8]
        return (tinted[0] + tinted[-1]) // 2 if len(tinted) >= 8 else None

    def drag(self, start, end, what):
        """Presses at start, moves to end in steps, and lets go once the calendar marks the
        cell under the pointer as the drop's cell."""
        from Xlib import X
        (x0, y0), (x1, y1) = start, end
        move = self.s.move_pointer
        move(x0, y0)
        self.s._fake(X.ButtonPress, 1)
        for step in range(1, 41):
            move(x0 + (x1 - x0) * step / 40, y0 + (y1 - y0) * step / 40)

        def marked():
            move(x1, y1)
            return self.pixel(x1 + 15, y1 + 12) == (0xFF, 0xEE, 0xCA)
        try:
            self.s.wait_for(marked, OPEN, f"{what}: the cell under the pointer marked for the drop")
        finally:
            self.s._fake(X.ButtonRelease, 1)

    def is_task(self, x, y):
        red, green, blue = self.pixel(x, y)
        return red - green > 0x50 and red - blue > 0x60

    def marks_today(self, left):
        """Whether the day header cell from that left edge shows today's violet caption."""
        from Xlib import X
        _, y, _ = self.origin(self.calendar())
        image = self.s.x.screen().root.get_image(left, y + HEADER_ROW + LINE, DAY_COLUMN,
                                                 HEADER_ROW, X.ZPixmap, 0xFFFFFFFF)
        data = image.data
        return any(data[i + 2] < 0x90 and data[i + 1] < 0x50 and data[i] > 0x50
                   for i in range(0, len(data) - 3, 4))

    def day_on_jan(self, days_after_today, current_after_today):
        """Jan's cell of a day counted from today: its left edge and top, once the current date
        (that many days after today) is shown; the keys that move it may still be on their way."""
        step = DAY_COLUMN + LINE

        def settled():
            left = self.current_day()
            if left is None or not self.marks_today(left - current_after_today * step):
                return None
            return left

        left = self.s.wait_for(settled, OPEN,
                               f"the current date {current_after_today} days after today")
        return left + (days_after_today - current_after_today) * step, self.data_row_top(JAN)

    def drag_moves_the_task(self):
        # Jan's row current on 20 November, the offer's day: the drag's entry keeps the columns.
        # The calendar opened on today, 18 November, the first day shown.
        self.s.click(self.column_left(0, DAY_COLUMN) + 30, self.data_row_top(JAN) + 10)
        for _ in range(NOVEMBER_20 - TODAY_COLUMN):
            self.s.key("Right")
        left, top = self.day_on_jan(1, 2)
        # 09:00 to 12:00 of a 60 px day: from 22 px (22.5 rounded to even) to 30 px.
        inside = (left + 26, top + DATA_ROW // 2)
        if self.is_task(*inside):
            raise StepFailure(f"Jan's 19 November already shows a task at {inside}")
        cell = self.task_row(OFFER)
        cx, cy, cw, ch = self.s.extents(cell)
        cy = self.s.wait_for(lambda: self.current_row_middle(cx + cw // 2), OPEN,
                             "the tasks' current row") - ch // 2
        before = len(self.s.server_log_lines('"drop_on_calendar"'))
        self.drag((cx + cw // 2, cy + ch // 2), (left + 5, top + 5), f'"{OFFER}"')
        self.s.wait_for_log('"drop_on_calendar"', SAVE, "the drop sent to the server",
                            after=before)
        line = self.s.server_log_lines('"drop_on_calendar"')[-1]
        for part in (f'"row_id":{COMPANY + 13537}', '"option_id":1008',
                     '"act_date":"2026-11-19"', f'"main_resource_id":{COMPANY + 1}',
                     '"main_resource_def_id":1'):
            if part not in line:
                raise StepFailure(f"the drop's request lacks {part}: {line.strip()}")
        self.s.wait_for(lambda: self.is_task(*inside), SAVE,
                        "the offer drawn on Jan's 19 November from 09:00 to 12:00")
        for what, px in (("before 09:00", left + 20), ("after 12:00", left + 32)):
            if self.is_task(px, inside[1]):
                raise StepFailure(f"the moved task reaches {what} at {px},{inside[1]}")
        self.moved = inside

    def refused_drop_is_shown(self):
        # The drop made 19 November the current date.
        left, top = self.day_on_jan(2, 1)
        cell = self.task_row(DONE)
        cx, cy, cw, ch = self.s.extents(cell)
        cy = self.s.wait_for(lambda: self.current_row_middle(cx + cw // 2), OPEN,
                             "the tasks' current row") - ch // 2
        before = len(self.s.server_log_lines('"drop_on_calendar"'))
        self.drag((cx + cw // 2, cy + ch // 2), (left + 5, top + 5), f'"{DONE}"')
        self.s.wait_for_log('"drop_on_calendar"', SAVE, "the refused drop sent to the server",
                            after=before)
        message = self.s.wait_for(lambda: self.window_with(REFUSAL), OPEN,
                                  "the refusal with the server's code and reason")
        self.inside_screen(message, "the refusal")
        self.active(message, "the refusal")
        self.s.key("Return")
        self.s.wait_for(lambda: self.window_with(REFUSAL) is None, OPEN,
                        "the refusal closed by Enter")
        # 10:00 to 12:00 on Jan's 20 November stays empty; the moved offer stays.
        if self.is_task(left + 27, top + DATA_ROW // 2):
            raise StepFailure("the refused task was drawn on Jan's 20 November")
        if not self.is_task(*self.moved):
            raise StepFailure("the moved offer went from Jan's 19 November")


def calendar(s):
    os.environ["VIEWER_TODAY"] = PINNED_TODAY
    r = PlanningRoad(s)
    return [
        ("the login window appears", r.login_window_appears),
        ("the company of full access is picked and admin's login typed", r.type_admin_login),
        ("Zaloguj signs in as admin and shows the main window", r.sign_in),
        ("Zestawy menu > Kierownik shows Terminarz", r.manager_pack_chosen),
        ("Terminarz > Terminarz opens by keys with both grids inside the screen", r.open_calendar),
        ("the time line and the bands stand at their sizes", r.time_line_geometry),
        ("the calendar opened on today, the first day shown", r.opens_on_today),
        ("the calendar takes the keys at once: Down and Up move among the departments",
         r.keys_work_at_once, r.next_click_gives_the_keys),
        ("a click on Dział sprzedaży opens it in both grids", r.band_click_opens_sales),
        ("the opened band keeps today the first day shown", r.band_keeps_today),
        ("the header menu's Godzinowy shows hour columns", r.hourly_view),
        ("the header menu's Dniowy shows day columns again", r.daily_view),
        ("a click on a task makes its employee's row current", r.holiday_click_moves_the_row),
        ("the task menu's Pokaż shows the task", r.task_menu_shows_the_task),
        ("the task menu's Popraw: the holiday's end moved and saved is drawn at once",
         r.task_menu_edits_the_task),
        ("Terminarz > Wykresy draws the tasks as Gantt bars", r.charts_drawn),
        ("the sales chart's dates stand apart under its bars, each readable",
         r.sales_dates_apart),
        ("Terminarz > Planowanie zadań shows the calendar over the tasks", r.open_planning),
        ("a click on Dział sprzedaży opens it in both grids", r.band_click_opens_sales),
        ("a task dragged onto Jan's 19 November moves there", r.drag_moves_the_task),
        ("a finished task dragged is refused, the reason shown and Enter closes it",
         r.refused_drop_is_shown),
        ("the main window closes and LOGOUT reaches the server", r.close_main_window),
    ]


def calendar_today(s):
    os.environ.pop("VIEWER_TODAY", None)
    r = CalendarRoad(s)
    return [
        ("the login window appears", r.login_on_the_clocks_today),
        ("the company of full access is picked and admin's login typed", r.type_admin_login),
        ("Zaloguj signs in as admin and shows the main window", r.sign_in),
        ("Zestawy menu > Kierownik shows Terminarz", r.manager_pack_chosen),
        ("Terminarz > Terminarz opens by keys with both grids inside the screen", r.open_calendar),
        ("the calendar opened on the clock's today, the first day shown",
         r.opens_on_the_clocks_today),
        ("the main window closes and LOGOUT reaches the server", r.close_main_window),
    ]


if __name__ == "__main__":
    sys.exit(main({"calendar": calendar, "calendar-today": calendar_today}))
