#!/usr/bin/python3
"""The viewer's start-up, timed on an X server of its own (Xvfb) against the demo server:

  start to login   the process started to the login window "Logowanie" shown and painted
  login to main    the click on "Zaloguj" (XTest) to the main window shown and painted

Beside them, in the same run: a bare Qt window (bench_bare_window) from its process's start to its
first paint. Each is timed over the runs (min / median / max) with the machine's load beside them.
The environment is the GUI roads' (tests/gui): the accessibility bus is on for the viewer and the
bare window alike, and the login is typed the way the roads type it.

A window counts as painted when a row of pixels through its middle shows neither the bare screen
nor what the screen showed when the wait began: the X server leaves a window of Qt's, which has no
background of its own, showing what lay under it until Qt paints it. The screen is looked at about
every millisecond by a thread of its own.

  bench/startup.py --viewer build/release/bin/Velmora --server build/release/bin/velmora-demo-server
                   --bare build/release/bench/bench_bare_window [--runs 3]
"""

import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "gui"))

from guilayer import Session, StepFailure  # noqa: E402
from road import Road  # noqa: E402


class PaintWatch:
    """Watches the screen from a thread of its own: the first moment a viewable top-level window
    whose title passes a test shows painted pixels."""

    def __init__(self, display_name):
        from Xlib import display as xdisplay
        self.x = xdisplay.Display(display_name)
        self.root = self.x.screen().root
        geometry = self.root.get_geometry()
        self.width, self.height = geometry.width, geometry.height
        self.lock = threading.Lock()
        self.wanted = None
        self.found = None
        self.stopping = False
        self.bare = self._screen()
        self.snapshot = self.bare
        self.thread = threading.Thread(target=self._run, daemon=True)
        self.thread.start()

    def watch(self, wanted):
        """Starts looking for a window whose title passes wanted(title); the screen as it is now
        is what an unpainted window shows."""
        snapshot = self._screen()
        with self.lock:
            self.snapshot = snapshot
            self.wanted = wanted
            self.found = None

    def result(self):
        with self.lock:
            return self.found

    def close(self):
        self.stopping = True
        self.thread.join()
        self.x.close()

    def _screen(self):
        return self.root.get_image(0, 0, self.width, self.height, 2, 0xFFFFFFFF).data

    def _painted(self, window, snapshot):
        geometry = window.get_geometry()
        y = geometry.y + geometry.height // 2
        x0 = max(geometry.x, 0)
        x1 = min(geometry.x + geometry.width, self.width)
        if y < 0 or y >= self.height or x1 <= x0:
            return False
        row = self.root.get_image(x0, y, x1 - x0, 1, 2, 0xFFFFFFFF).data
        start, end = (y * self.width + x0) * 4, (y * self.width + x1) * 4
        return row != snapshot[start:end] and row != self.bare[start:end]

    def _run(self):
        from Xlib import X
        while not self.stopping:
            with self.lock:
                wanted, found, snapshot = self.wanted, self.found, self.snapshot
            if wanted is None or found is not None:
                time.sleep(0.001)
                continue
            now = time.monotonic()
            try:
                for window in self.root.query_tree().children:
                    if window.get_attributes().map_state != X.IsViewable:
                        continue
                    title = window.get_wm_name()
                    if isinstance(title, bytes):
                        title = title.decode("utf-8", "replace")
                    if title and wanted(title) and self._painted(window, snapshot):
                        with self.lock:
                            if self.wanted is wanted:
                                self.found = now
                        break
            except Exception:  # a window went away under the walk: look again
                pass
            time.sleep(0.0005)


def wait(watch, seconds, what):
    end = time.monotonic() + seconds
    while watch.result() is None:
        if time.monotonic() > end:
            raise StepFailure(f"timed out waiting for {what}")
        time.sleep(0.005)
    return watch.result()


def bare_start(session, watch, program):
    title = "bare-window-reference"
    watch.watch(lambda name: name == title)
    started = time.monotonic()
    process = session.processes.start("bare window", [program, title], env=session.env,
                                      stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    shown = wait(watch, 60, "the bare window's first paint")
    session.processes.stop_one(process)
    return (shown - started) * 1000


def viewer_start(session, watch):
    road = Road(session)
    watch.watch(lambda name: name == "Logowanie")
    started = time.monotonic()
    road.login_window_appears()
    login_shown = wait(watch, 120, 'the login window "Logowanie" painted')
    try:
        road.demo_company_fills_in_the_user()
    except StepFailure:
        road.type_demo_login()
    road.password_is_not_read_out()
    button = road.button(road.login, "Zaloguj")
    if button is None:
        raise StepFailure('no button "Zaloguj" in "Logowanie"')
    x, y, width, height = session.extents(button)
    # The main window's title ends with the program's name and version.
    watch.watch(lambda name: name != "Logowanie" and ", " in name and "(" in name)
    clicked = time.monotonic()
    session.click(x + width // 2, y + height // 2)
    main_shown = wait(watch, 120, "the main window painted")
    session.processes.stop_one(session.viewer)
    session.viewer = None
    if session.settings_file and os.path.exists(session.settings_file):
        os.remove(session.settings_file)
    return (login_shown - started) * 1000, (main_shown - clicked) * 1000


def spread(values):
    ordered = sorted(values)
    return ordered[0], statistics.median(ordered), ordered[-1]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--viewer", required=True)
    parser.add_argument("--server", required=True)
    parser.add_argument("--bare", required=True)
    parser.add_argument("--runs", type=int, default=3)
    args = parser.parse_args()
    shots = tempfile.mkdtemp(prefix="viewer-startup-")
    session = Session(os.path.abspath(args.viewer), os.path.abspath(args.server), shots)
    figures = {"bare": [], "login": [], "main": []}
    loads = []
    watch = None
    try:
        session.start_environment()
        session.start_server()
        watch = PaintWatch(session.display_name)
        for run in range(args.runs):
            loads.append(os.getloadavg()[0])
            login, main_window = viewer_start(session, watch)
            figures["login"].append(login)
            figures["main"].append(main_window)
            figures["bare"].append(bare_start(session, watch, os.path.abspath(args.bare)))
            print(f"run {run + 1}: start to login {login:.0f} ms, login to main window "
                  f"{main_window:.0f} ms, bare window {figures['bare'][-1]:.0f} ms, "
                  f"load {loads[-1]:.2f}", flush=True)
    except StepFailure as failure:
        print(f"start-up not measured: {failure} (the program's output and the server's log are "
              f"in {shots})")
        return 1
    finally:
        if watch is not None:
            watch.close()
        session.close()
    print(f"\nstart-up over {args.runs} runs, load {min(loads):.2f}-{max(loads):.2f}; ms")
    print(f"{'':44} {'min':>8} {'median':>8} {'max':>8}")
    for name, key in (("process start to the login window painted", "login"),
                      ("Zaloguj to the main window painted", "main"),
                      ("bare Qt window: start to first paint", "bare")):
        low, middle, high = spread(figures[key])
        print(f"{name:44} {low:8.0f} {middle:8.0f} {high:8.0f}")
    bare = statistics.median(figures["bare"])
    print("process start to the login window against the bare window's start: "
          f"x{statistics.median(figures['login']) / bare:.2f}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
