"""Runs the real viewer as a user meets it and drives it as a user does.

A session owns its own X server (Xvfb, the display number chosen by Xvfb itself), a D-Bus
session bus with the accessibility bus on it, a demo server on a free port with a fresh
database, and the viewer under the xcb platform. The viewer is driven only through X input
(XTest: keys and clicks) and read only through the accessibility tree (AT-SPI) and screenshots.
Every wait is for a state, never for a time; the limits are generous for a loaded machine and
can be stretched with VIEWER_GUI_TIMEOUT_SCALE.
"""

import os
import select
import signal
import struct
import subprocess
import sys
import tempfile
import time
import traceback
import zlib

# The screen: 1600 x 1000, or the size VIEWER_GUI_SCREEN gives ("1024x768", an office's older
# monitor), so that a road checks that its windows fit there too.
WIDTH, HEIGHT = (int(side) for side in
                 os.environ.get("VIEWER_GUI_SCREEN", "1600x1000").lower().split("x"))
SCALE = float(os.environ.get("VIEWER_GUI_TIMEOUT_SCALE", "1"))


class StepFailure(Exception):
    """A step of a test did not reach the state it waits for."""


def limit(seconds):
    return seconds * SCALE


# ---------------------------------------------------------------------------------------------
# Processes


class Processes:
    """Every process a session starts, each in a session of its own, so that whatever it starts
    in turn (the accessibility bus, the registry) ends with it."""

    def __init__(self):
        self.started = []  # (name, Popen)

    def start(self, name, args, **kwargs):
        process = subprocess.Popen(args, start_new_session=True, **kwargs)
        self.started.append((name, process))
        return process

    @staticmethod
    def _members(session_ids):
        members = []
        for entry in os.listdir("/proc"):
            if not entry.isdigit():
                continue
            try:
                with open(f"/proc/{entry}/stat", "rb") as stat:
                    fields = stat.read().rsplit(b")", 1)[1].split()
                # After the name: state, ppid, pgrp, session.
                if int(fields[3]) in session_ids:
                    members.append(int(entry))
            except (OSError, IndexError, ValueError):
                continue
        return members

    def stop_one(self, process, grace=5.0):
        """Ends the process and every process of its session: TERM, then KILL after the grace."""
        sessions = {process.pid}
        for sig, wait in ((signal.SIGTERM, grace), (signal.SIGKILL, 5.0)):
            members = self._members(sessions)
            if not members and process.poll() is not None:
                return
            for pid in members:
                try:
                    os.kill(pid, sig)
                except ProcessLookupError:
                    pass
            end = time.monotonic() + wait
            while time.monotonic() < end:
                process.poll()
                if not self._members(sessions):
                    break
                time.sleep(0.05)
        try:
            process.wait(timeout=5)
        except subprocess.TimeoutExpired:
            pass

    def stop_all(self):
        for _, process in reversed(self.started):
            self.stop_one(process)
        self.started.clear()


# ---------------------------------------------------------------------------------------------
# Screenshots: PNG written without outside libraries.


def write_png(path, width, height, bgrx):
    rgb = bytearray(width * height * 3)
    rgb[0::3] = bgrx[2::4]
    rgb[1::3] = bgrx[1::4]
    rgb[2::3] = bgrx[0::4]
    stride = width * 3
    raw = b"".join(b"\x00" + bytes(rgb[y * stride:(y + 1) * stride]) for y in range(height))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    with open(path, "wb") as png:
        png.write(b"\x89PNG\r\n\x1a\n")
        png.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        png.write(chunk(b"IDAT", zlib.compress(raw, 3)))
        png.write(chunk(b"IEND", b""))


# ---------------------------------------------------------------------------------------------
# The session


class Session:
    def __init__(self, viewer, server, shots, framing="plain"):
        self.viewer_program = viewer
        # "extended" carries file parts (attached files): the server is told so and the settings
        # name the host, as they do for a server on another computer.
        self.framing = framing
        self.server_program = server
        self.shots = shots
        os.makedirs(shots, exist_ok=True)
        for old in os.listdir(shots):
            if old.endswith((".png", ".log", ".txt")):
                os.remove(os.path.join(shots, old))
        self.temp = tempfile.TemporaryDirectory(prefix="viewer-gui-")
        self.processes = Processes()
        # Command-line switches the viewer starts with besides its settings' name.
        self.viewer_switches = []
        self.display_name = None
        self.x = None
        self.desktop = None
        self.viewer = None
        self.server = None
        self.server_log = os.path.join(shots, "server-requests.log")
        self.viewer_log = os.path.join(shots, "viewer.log")
        self.settings_file = None
        self.step_number = 0
        self.env = None

    # -- the environment -------------------------------------------------------------------

    def start_environment(self):
        self._start_x()
        self._start_buses()
        from Xlib import display as xdisplay
        self.x = xdisplay.Display(self.display_name)
        if not self.x.has_extension("XTEST"):
            raise StepFailure("the X server has no XTEST extension")
        import gi
        gi.require_version("Atspi", "2.0")
        from gi.repository import Atspi
        self.Atspi = Atspi
        Atspi.init()
        # A program busy painting or reading (under the sanitizers, on a loaded machine) answers
        # the bus late; a call made outside a wait must wait for it, not fail at the library's
        # default of under a second.
        Atspi.set_timeout(int(limit(30) * 1000), int(limit(60) * 1000))
        self.desktop = Atspi.get_desktop(0)

    def _start_x(self):
        read_end, write_end = os.pipe()
        self.processes.start(
            "Xvfb",
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{WIDTH}x{HEIGHT}x24",
             "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL,
            stderr=open(os.path.join(self.shots, "xvfb.log"), "wb"))
        os.close(write_end)
        number = self._read_line(read_end, limit(30), "Xvfb to report its display number")
        os.close(read_end)
        self.display_name = ":" + number.strip()
        os.environ["DISPLAY"] = self.display_name

    def _start_buses(self):
        bus = self.processes.start(
            "dbus-daemon", ["dbus-daemon", "--session", "--nofork", "--nopidfile",
                            "--print-address=1"],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        address = self._read_line(bus.stdout.fileno(), limit(30), "the D-Bus session bus")
        os.environ["DBUS_SESSION_BUS_ADDRESS"] = address.strip()
        os.environ.pop("AT_SPI_BUS_ADDRESS", None)
        launcher = os.environ.get("VIEWER_GUI_ATSPI", "/usr/libexec/at-spi-bus-launcher")
        self.processes.start("at-spi-bus-launcher", [launcher, "--launch-immediately"],
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        from gi.repository import Gio
        connection = Gio.DBusConnection.new_for_address_sync(
            os.environ["DBUS_SESSION_BUS_ADDRESS"],
            Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT
            | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)

        def has_bus():
            from gi.repository import GLib
            answer = connection.call_sync(
                "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                "NameHasOwner", GLib.Variant("(s)", ("org.a11y.Bus",)), None,
                Gio.DBusCallFlags.NONE, 5000, None)
            return answer.unpack()[0]

        self.wait_for(has_bus, 30, "the accessibility bus (org.a11y.Bus) to come up")
        connection.close_sync(None)

    @staticmethod
    def _read_line(fd, seconds, what):
        data = b""
        end = time.monotonic() + seconds
        while b"\n" not in data:
            left = end - time.monotonic()
            if left <= 0:
                raise StepFailure(f"timed out waiting for {what}")
            ready, _, _ = select.select([fd], [], [], left)
            if ready:
                chunk = os.read(fd, 4096)
                if not chunk:
                    raise StepFailure(f"{what}: the process ended before answering")
                data += chunk
        return data.split(b"\n", 1)[0].decode()

    def start_server(self, port=0, switches=()):
        """Starts the demo server on a free port; a port given brings it back there over the
        same database and log (a restarted server), with its switches."""
        self.server = self.processes.start(
            "demo server",
            [self.server_program, "--port", str(port), "--framing", self.framing, "--db",
             os.path.join(self.temp.name, "demo.sqlite"), "--log", self.server_log,
             *switches],
            stdout=subprocess.PIPE,
            stderr=open(os.path.join(self.shots, "server.log"), "ab" if port else "wb"))
        line = self._read_line(self.server.stdout.fileno(), limit(60),
                               "the demo server's \"listening on\" line")
        if "listening on" not in line:
            raise StepFailure(f"the demo server said {line!r} instead of where it listens")
        self.port = int(line.rsplit(":", 1)[1].split()[0])

    def start_viewer(self):
        # The viewer reads its settings beside the program, named by its first argument; the
        # name is this run's own, so that runs side by side never share one.
        name = f"gui-{os.getpid()}-{self.port}"
        self.settings_file = os.path.join(os.path.dirname(self.viewer_program), name + ".dst")
        with open(self.settings_file, "w") as settings:
            if self.framing == "extended":
                settings.write('{"host":"127.0.0.1","port":"%d"}' % self.port)
            else:
                settings.write('{"port":"%d"}' % self.port)
        home = os.path.join(self.temp.name, "home")
        os.makedirs(home, exist_ok=True)
        env = dict(os.environ)
        env.update({
            "QT_QPA_PLATFORM": "xcb",
            "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
            "QT_ACCESSIBILITY": "1",
            "HOME": home,
            "XDG_DATA_HOME": os.path.join(home, "data"),
            "XDG_CONFIG_HOME": os.path.join(home, "config"),
            "XDG_CACHE_HOME": os.path.join(home, "cache"),
            "XDG_RUNTIME_DIR": self.temp.name,
        })
        # xkbcommon reads the X server's key names with strndup() from a buffer that is not
        # terminated, which is correct, but the strict string checks of the test environment
        # take it for an overflow; only that wrapper is left out.
        if env.get("ASAN_OPTIONS"):
            env["ASAN_OPTIONS"] += ":intercept_strndup=0"
        os.chmod(self.temp.name, 0o700)
        self.env = env
        self.viewer = self.processes.start(
            "viewer", [self.viewer_program, name, *self.viewer_switches], env=env,
            stdout=open(self.viewer_log, "wb"), stderr=subprocess.STDOUT)

    def close(self):
        try:
            self.processes.stop_all()
        finally:
            if self.settings_file and os.path.exists(self.settings_file):
                os.remove(self.settings_file)
            if self.x is not None:
                try:
                    self.x.close()
                except Exception:
                    pass
            self.temp.cleanup()

    # -- waiting ---------------------------------------------------------------------------

    def viewer_ended(self):
        return self.viewer is not None and self.viewer.poll() is not None

    def describe_end(self):
        code = self.viewer.returncode
        if code is None:
            return "still running"
        if code < 0:
            return f"killed by signal {-code} ({signal.Signals(-code).name})"
        return f"ended with exit code {code}"

    def ended_cleanly(self):
        """Whether the program ended well. The leak checker sometimes cannot stop the threads of
        an exiting GUI program and then ends it with 1 without having looked: that is the
        checker's failure, not a leak, which it reports by its own words."""
        code = self.viewer.returncode
        if code == 0:
            return True
        if code != 1:
            return False
        try:
            with open(self.viewer_log, encoding="utf-8", errors="replace") as log:
                output = log.read()
        except OSError:
            return False
        return "LeakSanitizer has encountered a fatal error" in output and \
            "ERROR: " not in output.replace("LeakSanitizer has encountered a fatal error", "")

    def wait_for(self, predicate, seconds, what, viewer_must_run=True):
        end = time.monotonic() + limit(seconds)
        last_error = None
        while True:
            if viewer_must_run and self.viewer_ended():
                raise StepFailure(f"the program {self.describe_end()} while waiting for {what} "
                                  f"(its output: {self.viewer_log})")
            try:
                result = predicate()
                if result:
                    return result
            except StepFailure:
                raise
            except Exception as error:  # the tree changes under the walk: try again
                last_error = error
            if time.monotonic() > end:
                detail = f" (last error: {last_error})" if last_error else ""
                raise StepFailure(f"timed out after {seconds * SCALE:.0f} s waiting for "
                                  f"{what}{detail}")
            time.sleep(0.2)

    def server_log_lines(self, fragment):
        """The requests the demo server logged that hold the fragment."""
        try:
            with open(self.server_log, encoding="utf-8", errors="replace") as log:
                return [line for line in log if " Q: " in line and fragment in line]
        except OSError:
            return []

    def wait_for_log(self, fragment, seconds, what, after=0, viewer_must_run=True):
        return self.wait_for(lambda: len(self.server_log_lines(fragment)) > after, seconds,
                             what, viewer_must_run)

    # -- screenshots -----------------------------------------------------------------------

    def shot(self, step):
        self.step_number += 1
        path = os.path.join(self.shots, f"{self.step_number:02d}-{step}.png")
        from Xlib import X
        root = self.x.screen().root
        image = root.get_image(0, 0, WIDTH, HEIGHT, X.ZPixmap, 0xFFFFFFFF)
        write_png(path, WIDTH, HEIGHT, image.data)
        return path

    # -- input -----------------------------------------------------------------------------

    def _keycode(self, name):
        from Xlib import XK
        keysym = XK.string_to_keysym(name)
        if keysym == 0 and len(name) == 1:
            # Letters beyond Latin-1 (ą, Ł...) have keysyms of their Unicode code point.
            keysym = ord(name) if ord(name) < 0x100 else 0x01000000 | ord(name)
        code = self.x.keysym_to_keycode(keysym)
        if code == 0 and len(name) == 1:
            return self._spare_key(keysym, name), False
        if code == 0:
            raise StepFailure(f"no key gives {name!r} on this keyboard")
        shifted = self.x.keycode_to_keysym(code, 0) != keysym
        return code, shifted

    def _spare_key(self, keysym, name):
        """A key the test keyboard lacks (the Polish letters) is put on an unused key code, as a
        Polish layout gives it a key of its own; the program rereads the keyboard's map before
        the key's press reaches it, as the server sends the change first."""
        spare = getattr(self, "_spare_keys", None)
        if spare is None:
            spare = self._spare_keys = {}
        if keysym in spare:
            return spare[keysym]
        first = self.x.display.info.min_keycode
        count = self.x.display.info.max_keycode - first + 1
        mapping = self.x.get_keyboard_mapping(first, count)
        used = set(spare.values())
        for offset, syms in enumerate(mapping):
            code = first + offset
            if code not in used and not any(syms):
                self.x.change_keyboard_mapping(code, [(keysym, keysym)])
                self.x.sync()
                spare[keysym] = code
                return code
        raise StepFailure(f"no free key code left for {name!r}")

    def _fake(self, kind, detail):
        from Xlib.ext import xtest
        xtest.fake_input(self.x, kind, detail)
        self.x.sync()

    def key(self, combo):
        """Presses a key with its modifiers, e.g. "Return", "ctrl+r", "alt+F4", "shift+Tab"."""
        from Xlib import X
        parts = combo.split("+")
        modifiers = {"ctrl": "Control_L", "alt": "Alt_L", "shift": "Shift_L"}
        held = [self._keycode(modifiers[p.lower()])[0] for p in parts[:-1]]
        code, shifted = self._keycode(parts[-1])
        if shifted:
            held.append(self._keycode("Shift_L")[0])
        for mod in held:
            self._fake(X.KeyPress, mod)
        self._fake(X.KeyPress, code)
        self._fake(X.KeyRelease, code)
        for mod in reversed(held):
            self._fake(X.KeyRelease, mod)

    def type_text(self, text):
        names = {" ": "space", ".": "period", ",": "comma", "-": "minus", "/": "slash",
                 "@": "at", "_": "underscore", ":": "colon"}
        for char in text:
            self.key(names.get(char, char))

    def move_pointer(self, x, y):
        """The pointer moved to a screen point, no button pressed."""
        from Xlib import X
        from Xlib.ext import xtest
        xtest.fake_input(self.x, X.MotionNotify, x=int(x), y=int(y))
        self.x.sync()

    def click(self, x, y, button=1, double=False, held=()):
        """A click at a screen point; buttons 4 and 5 turn the wheel away and towards the user.
        held: modifier keys kept down meanwhile, e.g. ("Shift_L",)."""
        from Xlib import X
        self.move_pointer(x, y)
        codes = [self._keycode(name)[0] for name in held]
        for code in codes:
            self._fake(X.KeyPress, code)
        for _ in range(2 if double else 1):
            self._fake(X.ButtonPress, button)
            self._fake(X.ButtonRelease, button)
        for code in reversed(codes):
            self._fake(X.KeyRelease, code)

    def close_window(self, title):
        """Asks the shown top-level window of that title to close, as a window manager's close
        button does (there is no window manager on this display)."""
        from Xlib import X
        from Xlib.protocol import event
        protocols = self.x.intern_atom("WM_PROTOCOLS")
        delete = self.x.intern_atom("WM_DELETE_WINDOW")
        net_name = self.x.intern_atom("_NET_WM_NAME")
        utf8 = self.x.intern_atom("UTF8_STRING")
        for window in self.x.screen().root.query_tree().children:
            try:
                if window.get_attributes().map_state != X.IsViewable:
                    continue
                prop = window.get_full_property(net_name, utf8)
                name = prop.value.decode("utf-8") if prop else window.get_wm_name()
            except Exception:
                continue
            if name == title:
                message = event.ClientMessage(window=window, client_type=protocols,
                                              data=(32, [delete, X.CurrentTime, 0, 0, 0]))
                window.send_event(message, event_mask=X.NoEventMask)
                self.x.sync()
                return True
        return False

    def popups(self):
        """The shown popups (override-redirect windows) of the X screen: completion lists and
        drop-down menus, which the accessibility tree does not show as windows."""
        from Xlib import X
        shown = []
        for window in self.x.screen().root.query_tree().children:
            try:
                attributes = window.get_attributes()
                if attributes.map_state == X.IsViewable and attributes.override_redirect:
                    shown.append(window)
            except Exception:
                continue
        return shown

    def click_node(self, node, double=False):
        x, y, w, h = self.extents(node)
        self.click(x + w // 2, y + h // 2, double=double)

    def mapped_windows(self):
        """The shown top-level X windows as (id, (x, y, width, height)), bottom to top."""
        from Xlib import X
        shown = []
        # query_tree lists the children bottom to top.
        for window in self.x.screen().root.query_tree().children:
            try:
                if window.get_attributes().map_state != X.IsViewable:
                    continue
                g = window.get_geometry()
            except Exception:
                continue
            shown.append((window.id, (g.x, g.y, g.width, g.height)))
        return shown

    def windows_at(self, x, y):
        """The geometries of the shown X windows holding the point, bottom to top."""
        return [(gx, gy, gw, gh) for _, (gx, gy, gw, gh) in self.mapped_windows()
                if gx <= x < gx + gw and gy <= y < gy + gh]

    def _menu_entry_point(self, node, what):
        """The middle of a menu's entry once the menu's own X window is mapped on top of the
        window it opened from and holds the entry: the entry is reported before the menu is
        mapped and moved to fit the screen."""
        def placed():
            x, y, w, h = self.extents(node)
            point = (x + w // 2, y + h // 2)
            stack = self.windows_at(*point)
            if len(stack) < 2:
                return None
            mx, my, mw, mh = stack[-1]
            inside = mx <= x and my <= y and x + w <= mx + mw and y + h <= my + mh
            return point if inside else None
        return self.wait_for(placed, 60 * SCALE, f"{what} shown in its mapped menu")

    def click_menu_item(self, node, what):
        """Clicks an entry of a menu once its menu is mapped (a click beside it closes it)."""
        x, y = self._menu_entry_point(node, what)
        self.click(x, y)

    def rest_on_menu_item(self, node, what, opened, click_when_nothing_opens=False):
        """Rests the pointer on a menu's entry until opened() finds what it opened, as a user
        reaching for a submenu. A click would race the submenu's own timer: on a loaded machine
        the submenu shows between the press and the release, the release lands beside it and
        every menu closes. The pointer moves again when nothing opened; an entry that opens
        nothing under the pointer (an action of its own) is clicked when so asked."""
        x, y = self._menu_entry_point(node, what)
        for attempt in range(3):
            for dx in (-3, 0):
                self.move_pointer(x + dx, y)
            try:
                return self.wait_for(opened, 10 * (attempt + 1), what)
            except StepFailure:
                if self.viewer_ended() or attempt == 2:
                    raise
                if click_when_nothing_opens:
                    self.click(x, y)
                    return self.wait_for(opened, 60, what)
        return None

    # -- the accessibility tree ------------------------------------------------------------

    def application(self):
        """The viewer's accessible application, found by its process."""
        Atspi = self.Atspi
        self.desktop.clear_cache()
        for index in range(self.desktop.get_child_count()):
            app = self.desktop.get_child_at_index(index)
            if app is None:
                continue
            try:
                if app.get_process_id() == self.viewer.pid:
                    app.set_cache_mask(Atspi.Cache.NONE)
                    return app
            except Exception:
                continue
        return None

    def wait_for_application(self, seconds):
        return self.wait_for(self.application, seconds,
                             "the program to appear on the accessibility bus")

    def role(self, node):
        return node.get_role_name()

    def name(self, node):
        return node.get_name() or ""

    def showing(self, node):
        states = node.get_state_set()
        return states.contains(self.Atspi.StateType.SHOWING)

    def has_state(self, node, state):
        return node.get_state_set().contains(getattr(self.Atspi.StateType, state))

    def extents(self, node):
        rect = node.get_extents(self.Atspi.CoordType.SCREEN)
        return rect.x, rect.y, rect.width, rect.height

    def text(self, node):
        try:
            count = self.Atspi.Text.get_character_count(node)
            return self.Atspi.Text.get_text(node, 0, count)
        except Exception:
            return None

    def children(self, node):
        result = []
        for index in range(node.get_child_count()):
            child = node.get_child_at_index(index)
            if child is not None:
                result.append(child)
        return result

    def walk(self, node, showing_only=True, depth=0):
        """Every node under the node (itself first), skipping hidden branches and the cells of
        tables (read by their own calls: a grid holds hundreds of them)."""
        if depth > 40:
            return
        yield node
        if depth > 0 and self.role(node) == "table":
            return
        for child in self.children(node):
            if showing_only and not self.showing(child):
                continue
            yield from self.walk(child, showing_only, depth + 1)

    def windows(self):
        app = self.application()
        if app is None:
            return []
        return [w for w in self.children(app) if self.showing(w)]

    def find_window(self, title=None, containing=None):
        """A showing window by its title (or one holding a node of that name)."""
        for window in self.windows():
            if title is not None and self.name(window) == title:
                return window
            if containing is not None and self.find(window, name=containing):
                return window
        return None

    def find_all(self, root, name=None, role=None, predicate=None):
        found = []
        for node in self.walk(root):
            if name is not None and self.name(node) != name:
                continue
            if role is not None and self.role(node) not in (
                    role if isinstance(role, tuple) else (role,)):
                continue
            if predicate is not None and not predicate(node):
                continue
            found.append(node)
        return found

    def find(self, root, name=None, role=None, predicate=None):
        for node in self.find_all(root, name, role, predicate):
            return node
        return None

    def dump(self, root, path):
        """The tree as text, for the reader of a failed run."""
        with open(path, "w", encoding="utf-8") as out:
            def visit(node, depth):
                try:
                    x, y, w, h = self.extents(node)
                    out.write(f"{'  ' * depth}{self.role(node)} {self.name(node)!r} "
                              f"[{x},{y} {w}x{h}] desc={node.get_description()!r}\n")
                except Exception as error:
                    out.write(f"{'  ' * depth}? ({error})\n")
                    return
                if depth < 40:
                    for child in self.children(node):
                        if self.showing(child):
                            visit(child, depth + 1)
            visit(root, 0)


# ---------------------------------------------------------------------------------------------
# The runner: a test is a list of steps run in order; the first failing step ends the test.


class Road:
    def __init__(self, session, name):
        self.session = session
        self.name = name
        self.results = []  # (step, passed, message)

    def run(self, steps):
        """Runs (title, step[, recover]) in order. After a failed step the rest is skipped,
        unless the step has a recovery that brings the program to where the next step starts
        (the failure stands), so that one fault does not hide the checks behind it."""
        failed = blocked = False
        for entry in steps:
            title, step = entry[0], entry[1]
            recover = entry[2] if len(entry) > 2 else None
            if blocked:
                self.results.append((title, None, "not run: an earlier step failed"))
                continue
            started = time.monotonic()
            ok = True
            try:
                step()
                self.results.append((title, True, f"{time.monotonic() - started:.1f} s"))
            except StepFailure as error:
                ok = False
                self.results.append((title, False, str(error)))
            except Exception as error:
                ok = False
                # Where the road's code broke, for a fault of the road itself.
                frames = traceback.extract_tb(error.__traceback__)
                where = next((f for f in reversed(frames)
                              if os.path.basename(f.filename).startswith("road")), frames[-1])
                self.results.append((title, False, f"{type(error).__name__}: {error} "
                                     f"({os.path.basename(where.filename)}:{where.lineno})"))
            label = title.replace(" ", "-").replace("/", "-").replace(">", "")[:48]
            try:
                self.session.shot(label + ("" if ok else "-FAILED"))
            except Exception as error:
                print(f"(no screenshot: {error})")
            if ok:
                continue
            failed = True
            try:
                app = self.session.application()
                if app is not None:
                    self.session.dump(app, os.path.join(
                        self.session.shots, f"accessibility-tree-{self.session.step_number:02d}.txt"))
            except Exception:
                pass
            blocked = True
            if recover is not None and not self.session.viewer_ended():
                try:
                    recover()
                    blocked = False
                    self.session.shot(label + "-recovered")
                except Exception as error:
                    self.results.append((f"  (recovery after: {title})", False, str(error)))
        return not failed

    def report(self):
        lines = [f"GUI road {self.name}:"]
        for title, passed, message in self.results:
            mark = {True: "PASS", False: "FAIL", None: "SKIP"}[passed]
            lines.append(f"  {mark}  {title}: {message}")
        return "\n".join(lines)


def main(tests, framing="plain"):
    """Runs the named test: `<script> NAME --viewer V --server S --shots DIR`; the demo server
    speaks the framing given ("plain" or "extended")."""
    import argparse
    parser = argparse.ArgumentParser()
    parser.add_argument("test", choices=sorted(tests))
    parser.add_argument("--viewer", required=True)
    parser.add_argument("--server", required=True)
    parser.add_argument("--shots", required=True)
    args = parser.parse_args()
    shots = os.path.join(args.shots, args.test)
    session = Session(args.viewer, args.server, shots, framing)
    road = Road(session, args.test)
    ok = False

    def on_signal(number, _frame):
        raise SystemExit(f"stopped by signal {number}")

    signal.signal(signal.SIGTERM, on_signal)
    started = time.monotonic()
    try:
        session.start_environment()
        session.start_server()
        ok = road.run(tests[args.test](session))
    except StepFailure as error:
        road.results.append(("set up the X server, the buses and the demo server", False,
                             str(error)))
    finally:
        session.close()
    print(road.report())
    print(f"  ({time.monotonic() - started:.1f} s)")
    if not ok:
        print(f"Screenshots, the program's output and the demo server's log are in {shots}")
    sys.stdout.flush()
    return 0 if ok else 1
