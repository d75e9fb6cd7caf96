#!/usr/bin/env python3
"""The keys the operator sends to the command line get there. The real program runs on
an X display of its own; the operator's clicks and keys come from xdotool.

escape-in-programmer (the default): Escape in a tool window sends what is typed next to
the command line, also under a window manager (openbox), which activates a window some
time after the program asks for it. "1 @ 50" opens the programmer, and the line typed
next, "7 @ .5", still reaches the command line; Escape in the programmer, "6 @ .5" and
Return must set device 6 to 50 %, seen in the show's Art-Net on 127.0.0.1. A SIGTERM then
(a log-out) must end the program although the programmer holds unsaved levels.

click-after-question: without a window manager, a line whose question ("Channels in use")
is answered with Return leaves the X focus on no window; a click into the command line
must then take the next line: "patch 21/24 @ 1:101" patches its devices into the show.

effect-then-record: under the window manager, "7/8 @ FULL" opens the programmer, then an
effect typed on the command line shows its parameters there; the line typed next,
"record cue 40", still reaches the command line and records look 40 into the show.

Usage: command_line_focus.py LUMETRA DEMO_SHOW [KEY_DELAY_MS [CASE]]
KEY_DELAY_MS: xdotool's pause between typed keys (60 unless given; 0 types at machine speed).
Skipped (status 77, with the reason) when Xvfb, xdotool or the case's window manager is
missing or the window manager does not start.
"""

import os
import select
import shutil
import signal
import socket
import sqlite3
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "player"))
from player_processes import (ArtNetNode, fail, make_show, start, wait_for_free_instance_lock,  # noqa: E402
                              write_settings)

SKIPPED = 77
SCREEN = "1600x1000x24"


def skip(reason):
    print("SKIPPED: " + reason, flush=True)
    sys.exit(SKIPPED)


class Desktop:
    """A private Xvfb display, with openbox on it unless asked without, so that no other test's
    windows are in the way."""

    def __init__(self, key_delay_ms, window_manager=True):
        self.key_delay_ms = key_delay_ms
        needed = ("Xvfb", "xdotool") + (("openbox", "xprop") if window_manager else ())
        missing = [p for p in needed if shutil.which(p) is None]
        if missing:
            skip("not installed: " + " ".join(missing))
        self.processes = []
        read_end, write_end = os.pipe()
        self.processes.append(subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", SCREEN, "-nolisten", "tcp"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        os.close(write_end)
        # The server writes its number and a line end; the pipe stays open while it runs
        # (a server that finds it closed gives up).
        self.display_pipe = read_end
        number = b""
        end = time.monotonic() + 20
        while not number.endswith(b"\n") and time.monotonic() < end:
            if not select.select([read_end], [], [], 1)[0]:
                continue
            piece = os.read(read_end, 16)
            if not piece:
                break
            number += piece
        number = number.strip()
        if not number:
            self.close()
            skip("Xvfb did not start")
        self.env = dict(os.environ, DISPLAY=":" + number.decode())
        if not window_manager:
            return
        self.processes.append(subprocess.Popen(["openbox"], env=self.env, stdout=subprocess.DEVNULL,
                                               stderr=subprocess.DEVNULL))
        if not self.until(lambda: "window id" in self.run("xprop", "-root", "_NET_SUPPORTING_WM_CHECK"), 20):
            self.close()
            skip("openbox did not start")

    def close(self):
        for p in reversed(self.processes):
            if p.poll() is None:
                p.terminate()
                p.wait()
        os.close(self.display_pipe)

    def run(self, *args):
        result = subprocess.run(args, env=self.env, capture_output=True, text=True)
        return result.stdout.strip() if result.returncode == 0 else ""

    @staticmethod
    def until(condition, timeout):
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            if condition():
                return True
            time.sleep(0.1)
        return False

    def active_title(self):
        return self.run("xdotool", "getactivewindow", "getwindowname")

    def wait_until_active(self, title_part, what):
        if not self.until(lambda: title_part in self.active_title(), 30):
            fail("%s never became the active window; active: %r" % (what, self.active_title()))

    def window_id(self, name_pattern, what, shown=False):
        """The window whose name matches (shown: and that is on the screen). A search walks every
        window on the display and gives up when one of them vanishes on the way (the window
        manager's come and go): it is asked again."""
        ids = []

        def found():
            ids[:] = self.run("xdotool", "search", *(["--onlyvisible"] if shown else []),
                              "--name", name_pattern).split()
            return bool(ids)

        if not self.until(found, 30):
            fail("%s was not found on the display" % what)
        return ids[0]

    def focused_window(self):
        return self.run("xdotool", "getwindowfocus")

    def click(self, window, x, y):
        self.run("xdotool", "mousemove", "--window", window, str(x), str(y), "click", "1")

    def key(self, name):
        self.run("xdotool", "key", name)

    def type(self, text):
        self.run("xdotool", "type", "--delay", str(self.key_delay_ms), text)


def add_dimmers(show):
    """Generic dimmers as devices 6 and 7 on channels 41 and 42 beside the demo show's five."""
    with sqlite3.connect(show) as db:
        db.execute("INSERT INTO PatchedFixtures (FixtureModeID, CustomName, DmxUniverse, DmxChannel, DeviceNumber, "
                   "PanMode, TiltMode) VALUES (-1, 'Dim 6', 0, 40, 6, 0, 0), (-1, 'Dim 7', 0, 41, 7, 0, 0)")


def wait_for_levels(node, wanted, timeout):
    """The first universe's channels (1-based) until every wanted one has its level; the last frame otherwise."""
    node.sock.settimeout(0.5)
    end = time.monotonic() + timeout
    last = {}
    while time.monotonic() < end:
        try:
            data = node.sock.recv(2048)
        except socket.timeout:
            continue
        if len(data) != 530 or data[:8] != b"Art-Net\0":
            continue
        last = {channel + 1: level for channel, level in enumerate(data[18:]) if level}
        if all(last.get(c) == level for c, level in wanted.items()):
            return True, last
    return False, last


def first_line(desktop, node, line, wanted):
    """Once the show plays: Escape, then a line typed on the main window, whose levels reach the output."""
    if not node.wait_for_packet(30):
        fail("the program sent no Art-Net for its show")
    desktop.wait_until_active("Gala", "the main window")
    # Typed at once: Escape's move to the command line is done before the next key is handled.
    desktop.key("Escape")
    desktop.type(line)
    desktop.key("Return")
    ok, levels = wait_for_levels(node, wanted, 10)
    if not ok:
        fail("\"%s\" on the main window's command line did not reach the output: %r" % (line, levels))


def escape_in_programmer(desktop, node, process):
    first_line(desktop, node, "1 @ 50", {1: 127})

    # The window manager activates the programmer that the line opened; the next line
    # still belongs on the command line.
    desktop.type("7 @ .5")
    desktop.key("Return")
    ok, levels = wait_for_levels(node, {1: 127, 42: 127}, 10)
    if not ok:
        fail("the line typed after \"1 @ 50\" opened the programmer did not reach the output (active window %r): %r"
             % (desktop.active_title(), levels))

    # The first line's programmer was activated and the keys taken back; the operator's hand
    # then moves to the mouse. An activation before the program has seen its own line's one
    # is indistinguishable from it (a loaded machine answers late) and is taken back.
    desktop.wait_until_active("Gala", "the main window, after the line raised the programmer")
    time.sleep(0.5)
    desktop.run("xdotool", "windowactivate", desktop.window_id(r"\[Programmer\]", "the programmer"))
    desktop.wait_until_active("[Programmer]", "the programmer, activated by the operator")

    # Typed at once again, before the window manager has activated the main window.
    desktop.key("Escape")
    desktop.type("6 @ .5")
    desktop.key("Return")
    ok, levels = wait_for_levels(node, {1: 127, 41: 127, 42: 127}, 10)
    if not ok:
        fail("after Escape in the programmer, \"6 @ .5\" did not reach the output (active window %r): %r"
             % (desktop.active_title(), levels))

    # A log-out now: the programmer holds unsaved levels, but nobody is there to answer its question.
    process.send_signal(signal.SIGTERM)
    try:
        code = process.wait(5)
    except subprocess.TimeoutExpired:
        fail("SIGTERM with unsaved levels in the programmer: still running 5 s later (active window %r)"
             % desktop.active_title())
    if code != 0:
        fail("SIGTERM with unsaved levels in the programmer: the process ended with %d" % code)
    print("passed: Escape in the programmer, then typed keys reach the command line")


def stored_values(show, sql):
    """The first column of the query's rows in the show; none while the program is writing the file."""
    try:
        with sqlite3.connect("file:%s?mode=ro" % show, uri=True) as db:
            return {row[0] for row in db.execute(sql)}
    except sqlite3.OperationalError:
        return set()


def patched_devices(show):
    """The show's device numbers."""
    return stored_values(show, "SELECT DeviceNumber FROM PatchedFixtures")


def click_after_question(desktop, show):
    main = desktop.window_id("Gala", "the main window", shown=True)
    if not desktop.until(lambda: desktop.focused_window() == main, 30):
        fail("the main window never took the keyboard; focus: %r" % desktop.focused_window())

    # The entry field lies at the window's lower left: the command line's bottom row, 35 pixels
    # high, ends 10 pixels above the window's lower edge. A click there starts each line (Escape
    # would also have the command line take back the keys for a while, which hides the fault).
    height = int(desktop.run("xdotool", "getwindowgeometry", "--shell", main).split("HEIGHT=")[1].split()[0])
    entry = (30, height - 27)

    # 1:1 is device 1's: the program asks, and Return answers "Yes".
    desktop.click(main, *entry)
    desktop.type("patch 20 @ 1:1")
    desktop.key("Return")
    box = desktop.window_id("Channels in use", "the question of \"patch 20 @ 1:1\"", shown=True)
    if not desktop.until(lambda: desktop.focused_window() == box, 30):
        fail("the question never took the keyboard; focus: %r" % desktop.focused_window())
    desktop.key("Return")
    if not desktop.until(lambda: 20 in patched_devices(show)
                         and not desktop.run("xdotool", "search", "--onlyvisible", "--name", "Channels in use"), 30):
        fail("\"Yes\" to the question did not patch device 20: %r" % sorted(patched_devices(show)))

    desktop.click(main, *entry)
    if not desktop.until(lambda: desktop.focused_window() == main, 30):
        fail("the click into the command line left the keyboard elsewhere; focus: %r" % desktop.focused_window())
    desktop.type("patch 21/24 @ 1:101")
    desktop.key("Return")
    if not desktop.until(lambda: {21, 22, 23, 24} <= patched_devices(show), 10):
        fail("the line typed after a click into the command line did not run: devices %r"
             % sorted(patched_devices(show)))
    print("passed: after a question, a click into the command line takes the next line")


def look_numbers(show):
    """The show's recorded (not temporary) look numbers."""
    return stored_values(show, "SELECT Number FROM Looks WHERE IsTemp=0")


def effect_then_record(desktop, node, show):
    first_line(desktop, node, "7/8 @ FULL", {42: 255})
    # The programmer the line opened was activated and the keys taken back.
    desktop.window_id(r"\[Programmer\]", "the programmer")
    desktop.wait_until_active("Gala", "the main window, after the line opened the programmer")

    desktop.type('fx "DimmerChase" 0.5 100')
    desktop.key("Return")
    desktop.type("record cue 40")
    desktop.key("Return")
    if not desktop.until(lambda: 40 in look_numbers(show), 10):
        fail("the line typed after the effect did not record look 40 (active window %r, focus %r): looks %r"
             % (desktop.active_title(), desktop.focused_window(), sorted(look_numbers(show))))
    print("passed: after an effect line, the next line reaches the command line")


CASES = ("escape-in-programmer", "click-after-question", "effect-then-record")


def main():
    if len(sys.argv) not in (3, 4, 5) or (len(sys.argv) == 5 and sys.argv[4] not in CASES):
        fail(__doc__)
    lumetra, demo = sys.argv[1:3]
    key_delay_ms = int(sys.argv[3]) if len(sys.argv) >= 4 else 60
    case = sys.argv[4] if len(sys.argv) == 5 else CASES[0]
    wait_for_free_instance_lock()  # before the display starts: a failed wait must leave no server behind
    desktop = Desktop(key_delay_ms, window_manager=case != "click-after-question")
    home = tempfile.mkdtemp(prefix="lumetra-focus-home-")
    process = None
    try:
        node = ArtNetNode()
        show = make_show(demo, home, "Gala.lsf", node, without_elements=True)
        add_dimmers(show)
        write_settings(home, show)
        process = start(lumetra, home, extra_env={"DISPLAY": desktop.env["DISPLAY"]})
        if case == "escape-in-programmer":
            escape_in_programmer(desktop, node, process)
        elif case == "effect-then-record":
            effect_then_record(desktop, node, show)
        else:
            click_after_question(desktop, show)
    finally:
        if process is not None and process.poll() is None:
            process.kill()
            process.wait()
        desktop.close()
        shutil.rmtree(home, ignore_errors=True)


if __name__ == "__main__":
    main()
