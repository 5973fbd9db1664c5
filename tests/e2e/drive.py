"""Driving a running program through real X input (xdotool) on a virtual display.

The programs keep a map of their visible windows and named controls in the file named by
DRAPERON_WIDGET_MAP (framework/widgets/WidgetMap.h); a control is found there by its component
name and clicked at its centre. Every wait polls the map or the X server with a deadline, so a slow
machine waits longer and a fast one not at all.
"""

import os
import subprocess
import time


CYRILLIC = dict(zip("абвгдежзийклмнопрстуфхцчшщъьюя",
                    "a be ve ghe de ie zhe ze i shorti ka el em en o pe er es te u ef ha tse che sha shcha "
                    "hardsign softsign yu ya".split()))


class Failure(Exception):
    pass


class Control:
    def __init__(self, fields):
        self.path, self.cls = fields[0], fields[1]
        self.x, self.y, self.w, self.h = (int(v) for v in fields[2:6])
        self.flags = fields[6]
        self.text = fields[7] if len(fields) > 7 else ""

    @property
    def name(self):
        return self.path.rsplit("/", 1)[-1]

    @property
    def window(self):
        return self.path.split("/", 1)[0]

    @property
    def enabled(self):
        return "E" in self.flags

    @property
    def checked(self):
        return "C" in self.flags

    def rows(self):
        """The rows a list shows (the map writes "rows=N|first|second|...")."""
        parts = self.text.split("|")
        return parts[1:] if parts and parts[0].startswith("rows=") else []

    def __repr__(self):
        return f"{self.path} {self.cls} {self.x},{self.y} {self.w}x{self.h} {self.flags} {self.text[:60]!r}"


class Display:
    """One program on one X display."""

    def __init__(self, display, map_file, shots_dir, timeout=30):
        self.display = display
        self.map_file = map_file
        self.shots_dir = shots_dir
        self.timeout = timeout
        self.env = dict(os.environ, DISPLAY=display)

    # ---- the map ----
    def controls(self):
        try:
            with open(self.map_file, encoding="utf-8") as f:
                lines = f.read().splitlines()
        except FileNotFoundError:
            return []
        return [Control(line.split("\t")) for line in lines if line.count("\t") >= 6]

    def windows(self):
        return [c for c in self.controls() if "/" not in c.path]

    def find(self, name, window=None):
        """The visible control of that name, in the named window or the active one first."""
        found = [c for c in self.controls() if "/" in c.path and c.name == name
                 and (window is None or c.window == window)]
        if not found:
            return None
        active = [w.path for w in self.windows() if "A" in w.flags]
        for c in found:
            if c.window in active:
                return c
        return found[-1]

    def wait(self, what, predicate, timeout=None):
        deadline = time.monotonic() + (timeout or self.timeout)
        while True:
            result = predicate()
            if result:
                return result
            if time.monotonic() > deadline:
                self.shot("timeout")
                raise Failure(f"timed out waiting for {what}")
            time.sleep(0.1)

    def control(self, name, window=None, enabled=True):
        def ready():
            c = self.find(name, window)
            return c if c and (c.enabled or not enabled) and c.w > 0 and c.h > 0 else None
        return self.wait(f"control {name}", ready)

    def window(self, name_or_title, timeout=None):
        def shown():
            for w in self.windows():
                if w.path == name_or_title or name_or_title in w.text:
                    return w
            return None
        return self.wait(f"window {name_or_title}", shown, timeout)

    def active_window(self, name_or_title, timeout=None):
        def active():
            for w in self.windows():
                if "A" in w.flags and (w.path == name_or_title or name_or_title in w.text):
                    return w
            return None
        return self.wait(f"active window {name_or_title}", active, timeout)

    def gone(self, name_or_title, timeout=None):
        self.wait(f"window {name_or_title} to close",
                  lambda: not any(w.path == name_or_title or name_or_title in w.text
                                  for w in self.windows()), timeout)

    def x_window(self, title, timeout=None):
        """Waits until the X server shows a window whose title matches, as the window manager sees it."""
        try:
            subprocess.run(["xdotool", "search", "--sync", "--name", title], env=self.env,
                           check=True, stdout=subprocess.DEVNULL, timeout=timeout or self.timeout)
        except subprocess.TimeoutExpired:
            self.shot("timeout")
            raise Failure(f"timed out waiting for the X window {title!r}")

    # ---- input ----
    def xdotool(self, *args):
        subprocess.run(["xdotool", *[str(a) for a in args]], env=self.env, check=True)

    def move(self, x, y):
        self.xdotool("mousemove", "--sync", x, y)

    def click_at(self, x, y, button=1, repeat=1):
        self.move(x, y)
        self.xdotool("click", "--repeat", repeat, "--delay", 80, button)

    def click(self, name, window=None, button=1, repeat=1):
        c = self.control(name, window)
        self.click_at(c.x + c.w // 2, c.y + c.h // 2, button, repeat)
        return c

    def key(self, *keys):
        self.xdotool("key", "--delay", 40, *keys)

    def type(self, text):
        """Types text; Cyrillic letters go as key names, which xdotool maps onto free keys."""
        run = ""
        for ch in text:
            name = CYRILLIC.get(ch.lower())
            if name is None:
                run += ch
                continue
            if run:
                self.xdotool("type", "--delay", 30, run)
                run = ""
            # xdotool lends a spare key to each such letter; the program must see the loan
            # before the key is lent again.
            self.key(("shift+Cyrillic_" if ch.isupper() else "Cyrillic_") + name)
            time.sleep(0.15)
        if run:
            self.xdotool("type", "--delay", 30, run)

    def fill(self, name, text, window=None):
        """Clicks into a text field, replaces what it holds, and waits until it shows the text."""
        self.click(name, window)
        self.key("ctrl+a")
        self.type(text)
        self.wait(f"{name} to show {text!r}",
                  lambda: (c := self.find(name, window)) and text in c.text)

    # ---- pictures ----
    shot_count = 0

    def shot(self, label):
        Display.shot_count += 1
        path = os.path.join(self.shots_dir, f"{Display.shot_count:02d}-{label}.png")
        grab = os.environ.get("E2E_GRAB", "e2e_grab")
        subprocess.run([grab, path], env=self.env, check=False,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return path
