#!/usr/bin/env python3
"""Every way out of the real programs ends the process: started with a private
HOME under the test's X display, each program is made to quit one way and must
end within 2 s (10 s in a sanitizer build) with status 0. The operator's clicks and keys reach the program as
the X server's own events, through its XTest extension.

Usage: quit_processes.py CASE LUMETRA PLAYER DEMO_SHOW
CASE: file-exit | close-button | sigterm | player-quit | player-sigterm | hand-over
      | sigterm-while-connecting | sigterm-while-connecting-to-handed-over-show
      | sigterm-during-gx2-download | sigterm-during-library-lookup
      | file-exit-after-cancelled-library-lookup | close-button-after-cancelled-library-lookup
      | sigterm-during-missing-fixture-boxes | sigterm-after-hand-over-while-chooser-up
"""

import ctypes
import ctypes.util
import os
import shutil
import signal
import socket
import sqlite3
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "player"))
from player_processes import (MAILBOX, ArtNetNode, fail, make_show, own_instance_folders,  # noqa: E402
                              read_settings, start, wait_for_free_instance_lock, write_settings)

# A sanitizer build runs the program several times slower and, as the process ends,
# searches its whole heap for leaks: its quits get more time, a hang still fails.
QUIT_SECONDS = 10 if os.environ.get("ASAN_OPTIONS") or os.environ.get("TSAN_OPTIONS") else 2
# The main window as the framework draws it without a window manager: its own title bar, then the menu bar.
TITLE_BAR = 26
MENU_BAR = 20


class X11:
    """The few Xlib and XTest calls the cases need, through ctypes."""

    def __init__(self):
        self.x = ctypes.CDLL(ctypes.util.find_library("X11"))
        self.xtst = ctypes.CDLL(ctypes.util.find_library("Xtst"))
        self.x.XOpenDisplay.restype = ctypes.c_void_p
        self.x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x.XDefaultRootWindow.restype = ctypes.c_ulong
        self.x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.x.XInternAtom.restype = ctypes.c_ulong
        self.x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        self.x.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                                      ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
                                      ctypes.POINTER(ctypes.c_uint)]
        self.x.XFree.argtypes = [ctypes.c_void_p]
        self.x.XGetWindowProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_long,
                                              ctypes.c_long, ctypes.c_int, ctypes.c_ulong,
                                              ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_int),
                                              ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_ulong),
                                              ctypes.POINTER(ctypes.c_void_p)]
        self.x.XTranslateCoordinates.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_int,
                                                 ctypes.c_int, ctypes.POINTER(ctypes.c_int),
                                                 ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_ulong)]
        self.x.XFlush.argtypes = [ctypes.c_void_p]
        self.x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        self.x.XKeysymToKeycode.restype = ctypes.c_ubyte
        self.x.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.x.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.x.XGetInputFocus.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_int)]
        self.x.XGetGeometry.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong)] \
            + [ctypes.POINTER(ctypes.c_int)] * 2 + [ctypes.POINTER(ctypes.c_uint)] * 4
        self.xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        self.xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        self.xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int,
                                                   ctypes.c_ulong]
        # A window listed a moment ago can be gone when its properties are read (a box
        # closing): Xlib's default handler would end this script and leave the program
        # running with the instance lock. The failed call returns its error instead.
        handler_type = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
        self.x.XSetErrorHandler.argtypes = [handler_type]
        self.ignore_errors = handler_type(lambda display, event: 0)
        self.x.XSetErrorHandler(self.ignore_errors)
        self.display = self.x.XOpenDisplay(None)
        if not self.display:
            fail("no X display")
        self.root = self.x.XDefaultRootWindow(self.display)

    def close(self):
        self.x.XCloseDisplay(self.display)

    def _children(self, window):
        root, parent = ctypes.c_ulong(), ctypes.c_ulong()
        children, count = ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
        if not self.x.XQueryTree(self.display, window, ctypes.byref(root), ctypes.byref(parent),
                                 ctypes.byref(children), ctypes.byref(count)):
            return []
        result = [children[i] for i in range(count.value)]
        if children:
            self.x.XFree(children)
        return result

    def pid(self, window):
        atom = self.x.XInternAtom(self.display, b"_NET_WM_PID", False)
        kind, fmt, items, after = ctypes.c_ulong(), ctypes.c_int(), ctypes.c_ulong(), ctypes.c_ulong()
        data = ctypes.c_void_p()
        if self.x.XGetWindowProperty(self.display, window, atom, 0, 1, False, 6, ctypes.byref(kind),
                                     ctypes.byref(fmt), ctypes.byref(items), ctypes.byref(after),
                                     ctypes.byref(data)) != 0 or not data.value:
            return None
        pid = ctypes.cast(data, ctypes.POINTER(ctypes.c_ulong))[0] if items.value else None
        self.x.XFree(data)
        return pid

    def name(self, window):
        """The window's title; the framework writes it as UTF-8 text."""
        atom = self.x.XInternAtom(self.display, b"WM_NAME", False)
        kind, fmt, items, after = ctypes.c_ulong(), ctypes.c_int(), ctypes.c_ulong(), ctypes.c_ulong()
        data = ctypes.c_void_p()
        if self.x.XGetWindowProperty(self.display, window, atom, 0, 1024, False, 0, ctypes.byref(kind),
                                     ctypes.byref(fmt), ctypes.byref(items), ctypes.byref(after),
                                     ctypes.byref(data)) != 0 or not data.value:
            return ""
        value = ctypes.string_at(data, items.value).decode("utf-8", "replace") if fmt.value == 8 else ""
        self.x.XFree(data)
        return value

    def windows_of(self, pid):
        self.x.XSync(self.display, False)
        return [w for w in self._children(self.root) if self.pid(w) == pid]

    def find_window(self, pid, title_part, timeout):
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            for w in self.windows_of(pid):
                if title_part in self.name(w):
                    return w
            time.sleep(0.1)
        return None

    def has_focus(self, window):
        """Whether the keyboard focus is in the window or one of its children."""
        self.x.XSync(self.display, False)
        focus, revert = ctypes.c_ulong(), ctypes.c_int()
        self.x.XGetInputFocus(self.display, ctypes.byref(focus), ctypes.byref(revert))
        return focus.value == window or focus.value in self._children(window)

    def wait_for_window(self, pid, title_part, timeout=30):
        window = self.find_window(pid, title_part, timeout)
        if window is None:
            fail("no window titled like %r appeared; windows: %r"
                 % (title_part, [self.name(w) for w in self.windows_of(pid)]))
        return window

    def origin(self, window):
        x, y, child = ctypes.c_int(), ctypes.c_int(), ctypes.c_ulong()
        self.x.XTranslateCoordinates(self.display, window, self.root, 0, 0, ctypes.byref(x), ctypes.byref(y),
                                     ctypes.byref(child))
        return x.value, y.value

    def size(self, window):
        root = ctypes.c_ulong()
        x, y = ctypes.c_int(), ctypes.c_int()
        width, height, border, depth = ctypes.c_uint(), ctypes.c_uint(), ctypes.c_uint(), ctypes.c_uint()
        self.x.XGetGeometry(self.display, window, ctypes.byref(root), ctypes.byref(x), ctypes.byref(y),
                            ctypes.byref(width), ctypes.byref(height), ctypes.byref(border), ctypes.byref(depth))
        return width.value, height.value

    def settled(self, window, timeout=15):
        """The window's place and size once they stay the same for half a second (the player's
        window grows to the full screen after it is shown)."""
        end = time.monotonic() + timeout
        last = None
        while time.monotonic() < end:
            now = (self.origin(window), self.size(window))
            if now == last:
                return now
            last = now
            time.sleep(0.5)
        return last

    def click_close_button(self, window):
        """The close button the framework draws at the right end of the window's title bar."""
        (wx, wy), (width, _) = self.settled(window)
        # Both programs' title bars (20 and 26 pixels high) have the button's centre within 3 pixels of this.
        self.click(wx + width - 16, wy + 11)

    def click(self, x, y):
        self.xtst.XTestFakeMotionEvent(self.display, -1, x, y, 0)
        self.x.XFlush(self.display)
        time.sleep(0.2)
        for down in (True, False):
            self.xtst.XTestFakeButtonEvent(self.display, 1, down, 0)
            self.x.XFlush(self.display)
            time.sleep(0.1)

    def key(self, keysym):
        code = self.x.XKeysymToKeycode(self.display, keysym)
        for down in (True, False):
            self.xtst.XTestFakeKeyEvent(self.display, code, down, 0)
            self.x.XFlush(self.display)
            time.sleep(0.05)


XK_RETURN = 0xFF0D
XK_ESCAPE = 0xFF1B
XK_UP = 0xFF52
XK_DOWN = 0xFF54


def threads_of(pid):
    try:
        return len(os.listdir("/proc/%d/task" % pid))
    except FileNotFoundError:
        return 0


def expect_quick_exit(process, what, since):
    """The process ends within QUIT_SECONDS of the gesture, with status 0."""
    try:
        code = process.wait(max(0.1, since + QUIT_SECONDS - time.monotonic()))
    except subprocess.TimeoutExpired:
        left = threads_of(process.pid)
        process.kill()
        process.wait()
        fail("%s: the process was still running %d s later, with %d threads" % (what, QUIT_SECONDS, left))
    if code != 0:
        fail("%s: the process ended with %d" % (what, code))
    print("%s: ended with 0 after %.2f s" % (what, time.monotonic() - since), flush=True)


def sigterm_and_expect_quick_exit(process, what):
    """A log-out: SIGTERM, and the process must end as quickly as after any other quit."""
    gesture = time.monotonic()
    process.send_signal(signal.SIGTERM)
    expect_quick_exit(process, what, gesture)


def wait_until(condition, failure, timeout=30):
    """Polls condition until it holds; after timeout seconds fails with failure() (made then,
    so it can list what is on the display)."""
    end = time.monotonic() + timeout
    while not condition():
        if time.monotonic() > end:
            fail(failure())
        time.sleep(0.1)


def answer(x, pid, title, key):
    """A question is answered as an operator does, with a key, once the box has the keyboard
    (a slow program gives it the focus a while after showing it)."""
    box = x.wait_for_window(pid, title)
    wait_until(lambda: x.has_focus(box), lambda: "the question %r never took the keyboard" % title)
    gesture = time.monotonic()
    x.key(key)
    return gesture


def answer_yes(x, pid, title):
    """Return on the question's "Yes"."""
    return answer(x, pid, title, XK_RETURN)


def running_show(program, home, demo, with_elements, extra_env=None):
    node = ArtNetNode()
    show = make_show(demo, home, "Gala.lsf", node, without_elements=not with_elements)
    write_settings(home, show)
    process = start(program, home, extra_env=extra_env)
    if not node.wait_for_packet(30):
        process.kill()
        process.wait()
        fail("the program sent no Art-Net for its show")
    return process


def open_show_control(x, process):
    """The main window's "Show Control" button: the engine then holds the show's elements as layers."""
    main = x.wait_for_window(process.pid, "Gala")
    (mx, my), (width, _) = x.settled(main)
    # The seven tool-window buttons share the width under the menu bar; "Show Control" is the fifth.
    column = (width - 10) // 7
    x.click(mx + 10 + 4 * column + column // 2, my + TITLE_BAR + MENU_BAR + 25)
    x.wait_for_window(process.pid, "Show Control")
    return main


def quit_through_windows(program, demo, home, prepare, ask, question, what):
    """After prepare, the ask gesture brings up the quit question, which is answered "Yes";
    the process must then end."""
    x = X11()
    process = running_show(program, home, demo, True)
    try:
        window = prepare(x, process)
        ask(x, window)
        x.wait_for_window(process.pid, question)
        expect_quick_exit(process, what, answer_yes(x, process.pid, question))
    finally:
        if process.poll() is None:
            process.kill()
        x.close()


def open_file_menu(x, main):
    """Clicks "File" in the main window's menu bar. The menu is a window of its own, and
    takes the keys once it is there."""
    pid = x.pid(main)
    mx, my = x.settled(main)[0]
    before = set(x.windows_of(pid))
    x.click(mx + 20, my + TITLE_BAR + MENU_BAR // 2)
    wait_until(lambda: set(x.windows_of(pid)) - before, lambda: "the File menu never opened")


def file_exit(x, main):
    open_file_menu(x, main)
    x.key(XK_UP)  # from the top the menu wraps to its last item, "Exit..."
    x.key(XK_RETURN)


def player_window(x, process):
    return x.wait_for_window(process.pid, "Show Player")


def case_sigterm(program, demo, home, what):
    process = running_show(program, home, demo, True)
    sigterm_and_expect_quick_exit(process, what)


def case_hand_over(lumetra, demo, home):
    running = running_show(lumetra, home, demo, False)
    try:
        gesture = time.monotonic()
        launch = start(lumetra, home, args=["Gala.lsf"])
        expect_quick_exit(launch, "the second launch that hands over", gesture)
        if running.poll() is not None:
            fail("the running instance ended")
        sigterm_and_expect_quick_exit(running, "the running instance after the hand-over")
    finally:
        if running.poll() is None:
            running.kill()


# A simulated interface that is not the show's: the search for the show's one runs
# its full five seconds, with the progress window up.
SIMULATED_STROBOX = {"LUMETRA_SIMULATED_STROBOX": "987"}
CONNECTING = "Connecting to Brastel DMX hardware"


def add_missing_strobox(path):
    with sqlite3.connect(path) as db:
        db.execute("INSERT INTO Things (Name, Value) VALUES ('DmxOutput', 'STROBOX|2|55')")


def case_sigterm_while_connecting(lumetra, demo, home):
    """The last show's interface is looked for while the program starts."""
    x = X11()
    show = make_show(demo, home, "Gala.lsf", ArtNetNode())
    add_missing_strobox(show)
    write_settings(home, show)
    process = start(lumetra, home, extra_env=SIMULATED_STROBOX)
    try:
        x.wait_for_window(process.pid, CONNECTING)
        sigterm_and_expect_quick_exit(process, "SIGTERM while the last show's interface is looked for")
    finally:
        if process.poll() is None:
            process.kill()
        x.close()


def case_sigterm_while_connecting_to_handed_over_show(lumetra, demo, home):
    """A show handed over by a second launch opens under the running one's windows."""
    x = X11()
    running = running_show(lumetra, home, demo, False, extra_env=SIMULATED_STROBOX)
    try:
        second = make_show(demo, home, "Second.lsf", ArtNetNode(), without_elements=True)
        add_missing_strobox(second)
        # Handed over while the program may still be starting: it is kept until the program can open it.
        launch = start(lumetra, home, args=["Second.lsf"])
        expect_quick_exit(launch, "the second launch that hands over", time.monotonic())
        if x.find_window(running.pid, CONNECTING, 30) is None:
            fail("the handed-over show was never opened; windows: %r" % [x.name(w) for w in x.windows_of(running.pid)])
        sigterm_and_expect_quick_exit(running, "SIGTERM while the handed-over show's interface is looked for")
    finally:
        if running.poll() is None:
            running.kill()
        x.close()


# A Gx2 whose memory commands take a flash chip's time: erasing its memory alone takes seconds.
SLOW_GX2 = {"LUMETRA_SIMULATED_STROBOX": "987:gx2+slowmemory"}
GX2_WINDOW = "Strobox Gx2 Standalone Playback"
GX2_READY = "Strobox Gx2 box ready!"
DOWNLOADING = "Download cuelist to Strobox Gx2"
NO_CUELIST = "No cuelist selected"
# The tool windows' frame as the framework draws it: a 4-pixel border and a 20-pixel title bar.
TOOL_BORDER = 4
TOOL_TITLE_BAR = 20


def open_gx2_window(x, process):
    """File > "DMX Strobox Gx2 standalone mode...", the item above the separator before "Exit..."."""
    open_file_menu(x, x.wait_for_window(process.pid, "Gala"))
    for key in (XK_UP, XK_UP, XK_RETURN):
        x.key(key)
    return x.wait_for_window(process.pid, GX2_WINDOW)


def click_in_gx2_panel(x, window, place):
    """place(width, height) gives a point of the panel laid out at that size."""
    (wx, wy), (width, height) = x.settled(window)
    inner_width = width - 2 * TOOL_BORDER
    inner_height = height - 2 * TOOL_BORDER - TOOL_TITLE_BAR
    px, py = place(inner_width, inner_height)
    x.click(wx + TOOL_BORDER + px, wy + TOOL_BORDER + TOOL_TITLE_BAR + py)


def gx2_button(top):
    """The right column's buttons, 40 pixels high: "Connect to Gx2" at 34, "Download" at 350."""
    return lambda w, h: (w // 2 + 5 + (w - 30) // 4, top + 20)


def has_window(x, process, title_part):
    return any(title_part in x.name(w) for w in x.windows_of(process.pid))


def wait_for_connect(x, process, what, click=None):
    """A connection's window stays up a second or more, while its loop takes no clicks."""
    if click:
        click()
    if x.find_window(process.pid, CONNECTING, 30) is None:
        fail("%s: the interface was never looked for; windows: %r"
             % (what, [x.name(w) for w in x.windows_of(process.pid)]))
    wait_until(lambda: not has_window(x, process, CONNECTING),
               lambda: "%s: the interface was looked for without end" % what)


def press_return_until_gone(x, process, title):
    """Return on the box's default button once the box has the keyboard; the box then goes."""
    box = x.wait_for_window(process.pid, title)
    wait_until(lambda: x.has_focus(box) or not has_window(x, process, title),
               lambda: "the box %r never took the keyboard" % title)
    x.key(XK_RETURN)
    wait_until(lambda: not has_window(x, process, title), lambda: "the box %r stayed" % title)


def ask_to_download(x, process, window):
    """The show's only cue list (the tree's first row), then "Download cuelist": the download question."""
    click_in_gx2_panel(x, window, lambda w, h: (70, 34 + 8))  # on its text, right of the tree lines
    click_in_gx2_panel(x, window, gx2_button(350))
    wait_until(lambda: has_window(x, process, GX2_READY) or has_window(x, process, NO_CUELIST),
               lambda: "no download question; windows: %r" % [x.name(w) for w in x.windows_of(process.pid)])
    if has_window(x, process, NO_CUELIST):
        fail("the click on the cue list was lost: the program says none is selected")


def start_gx2_download(x, process):
    """Connect, the cue list, Download, and "Yes"."""
    wait_for_connect(x, process, "the show's output")
    window = open_gx2_window(x, process)
    wait_for_connect(x, process, "Connect to Gx2", lambda: click_in_gx2_panel(x, window, gx2_button(34)))
    ask_to_download(x, process, window)
    press_return_until_gone(x, process, GX2_READY)  # "Yes"
    x.wait_for_window(process.pid, DOWNLOADING)


def case_sigterm_during_gx2_download(lumetra, demo, home):
    """The Gx2 window downloads a cue list while its progress window runs its own loop."""
    x = X11()
    show = make_show(demo, home, "Gala.lsf", ArtNetNode())
    with sqlite3.connect(show) as db:
        db.execute("INSERT INTO Things (Name, Value) VALUES ('DmxOutput', 'STROBOX2|1|987|0')")
    write_settings(home, show)
    process = start(lumetra, home, extra_env=SLOW_GX2)
    try:
        start_gx2_download(x, process)
        sigterm_and_expect_quick_exit(process, "SIGTERM during the Gx2 download")
    finally:
        if process.poll() is None:
            process.kill()
        x.close()


class SilentServer:
    """A server on 127.0.0.1 that accepts connections and never answers."""

    def __init__(self):
        self.listener = socket.create_server(("127.0.0.1", 0))
        self.root = "http://127.0.0.1:%d/" % self.listener.getsockname()[1]

    def wait_for_request(self, timeout=30):
        self.listener.settimeout(timeout)
        try:
            self.client, _ = self.listener.accept()
        except socket.timeout:
            fail("no request reached the fixture library's server")

    def close(self):
        self.listener.close()


LIBRARY_WAIT = "Contacting the online fixture library"


def quit_during_library_lookup(lumetra, demo, home, quit_while_waiting):
    """The last show has a fixture the local library lacks; its look-up waits for a server that does
    not answer, behind its waiting window, when quit_while_waiting(x, process) quits."""
    x = X11()
    server = SilentServer()
    show = make_show(demo, home, "Gala.lsf", ArtNetNode(), without_elements=True)
    with sqlite3.connect(show) as db:
        db.execute("INSERT INTO PatchedFixtures (FixtureModeID, CustomName, DmxUniverse, DmxChannel, DeviceNumber) "
                   "VALUES (987654, 'Unknown spot', 0, 500, 999)")
    write_settings(home, show)
    process = start(lumetra, home, extra_env={"LUMETRA_FIXTURE_LIBRARY_ROOT": server.root})
    try:
        answer_yes(x, process.pid, "Unknown fixtures")
        server.wait_for_request()
        x.wait_for_window(process.pid, LIBRARY_WAIT)
        quit_while_waiting(x, process)
    finally:
        if process.poll() is None:
            process.kill()
        server.close()
        x.close()


def cancel_then(quit_gesture, what):
    """Cancel in the waiting window, then a quit at once: the cancelled request holds nothing. The
    fixture left unknown is told in a box (and no download failure box), answered first."""
    def steps(x, process):
        press_return_until_gone(x, process, LIBRARY_WAIT)  # its one button, "Cancel"
        press_return_until_gone(x, process, "Error")  # no fixture data for the unknown spot
        quit_gesture(x, x.wait_for_window(process.pid, "Gala"))
        expect_quick_exit(process, what, time.monotonic())
    return steps


def case_sigterm_during_missing_fixture_boxes(lumetra, demo, home):
    """The last show has many devices without fixture data; the import is declined, and each device
    is told in a box of its own, one after the other. SIGTERM while the first is up ends the whole
    run: the program ends as quickly as after one box, and the opening goes no further (the show's
    outputs never send)."""
    x = X11()
    node = ArtNetNode()
    show = make_show(demo, home, "Gala.lsf", node, without_elements=True)
    with sqlite3.connect(show) as db:
        db.executemany("INSERT INTO PatchedFixtures (FixtureModeID, CustomName, DmxUniverse, DmxChannel, DeviceNumber) "
                       "VALUES (987654, 'Unknown spot', 1, ?, ?)", [(10 * i, 900 + i) for i in range(40)])
    write_settings(home, show)
    # Declined, the import asks nothing; were it not, it would ask a port that takes nothing.
    process = start(lumetra, home, extra_env={"LUMETRA_FIXTURE_LIBRARY_ROOT": "http://127.0.0.1:9/"})
    try:
        answer(x, process.pid, "Unknown fixtures", XK_ESCAPE)  # "No"
        x.wait_for_window(process.pid, "Error")
        sigterm_and_expect_quick_exit(process, "SIGTERM during the first of 40 boxes of devices without fixture data")
        if node.wait_for_packet(1):
            fail("the show's outputs were built during the quit")
    finally:
        if process.poll() is None:
            process.kill()
        x.close()


def case_sigterm_after_hand_over_while_chooser_up(lumetra, demo, home):
    """A second launch hands a show over while the file chooser is up: it waits in the mailbox
    until no box is up. SIGTERM then closes the chooser, and the quit drops the show: it never
    opens, sends no Art-Net and does not become the last show."""
    x = X11()
    running = running_show(lumetra, home, demo, False)
    try:
        open_file_menu(x, x.wait_for_window(running.pid, "Gala"))
        for key in (XK_DOWN, XK_DOWN, XK_RETURN):  # "Open show..."
            x.key(key)
        x.wait_for_window(running.pid, "Choose a show")
        node = ArtNetNode()
        make_show(demo, home, "Second.lsf", node, without_elements=True)
        launch = start(lumetra, home, args=["Second.lsf"])
        expect_quick_exit(launch, "the second launch that hands over", time.monotonic())
        # Left in the mailbox; nothing is collected while the chooser is up.
        if not any(name.endswith(".cmd") for name in os.listdir(MAILBOX)):
            fail("the second launch left nothing in the mailbox")
        sigterm_and_expect_quick_exit(running, "SIGTERM with a handed-over show waiting for the chooser")
        if node.wait_for_packet(1):
            fail("the handed-over show opened during the quit: it sent Art-Net")
        if "Second.lsf" in read_settings(home):
            fail("the handed-over show became the last show")
    finally:
        if running.poll() is None:
            running.kill()
        x.close()


def main():
    if len(sys.argv) != 5:
        fail(__doc__)
    case, lumetra, player, demo = sys.argv[1:]
    if not own_instance_folders():
        wait_for_free_instance_lock()
    home = tempfile.mkdtemp(prefix="lumetra-quit-home-")
    cases = {
        "file-exit": lambda: quit_through_windows(lumetra, demo, home, open_show_control, file_exit,
                                                  "Really close Lumetra?", "File > Exit with the show control window open"),
        "close-button": lambda: quit_through_windows(lumetra, demo, home, open_show_control, X11.click_close_button,
                                                     "Really close Lumetra?", "the main window's close button"),
        "sigterm": lambda: case_sigterm(lumetra, demo, home, "SIGTERM to Lumetra"),
        "player-quit": lambda: quit_through_windows(player, demo, home, player_window, X11.click_close_button,
                                                    "About to exit Lumetra!", "the player's close button"),
        "player-sigterm": lambda: case_sigterm(player, demo, home, "SIGTERM to the player"),
        "hand-over": lambda: case_hand_over(lumetra, demo, home),
        "sigterm-while-connecting": lambda: case_sigterm_while_connecting(lumetra, demo, home),
        "sigterm-while-connecting-to-handed-over-show":
            lambda: case_sigterm_while_connecting_to_handed_over_show(lumetra, demo, home),
        "sigterm-during-gx2-download": lambda: case_sigterm_during_gx2_download(lumetra, demo, home),
        "sigterm-during-library-lookup": lambda: quit_during_library_lookup(
            lumetra, demo, home,
            lambda x, process: sigterm_and_expect_quick_exit(process, "SIGTERM while the fixture library does not answer")),
        "file-exit-after-cancelled-library-lookup": lambda: quit_during_library_lookup(
            lumetra, demo, home, cancel_then(file_exit, "File > Exit after a cancelled look-up")),
        "close-button-after-cancelled-library-lookup": lambda: quit_during_library_lookup(
            lumetra, demo, home, cancel_then(X11.click_close_button, "the close button after a cancelled look-up")),
        "sigterm-during-missing-fixture-boxes": lambda: case_sigterm_during_missing_fixture_boxes(lumetra, demo, home),
        "sigterm-after-hand-over-while-chooser-up":
            lambda: case_sigterm_after_hand_over_while_chooser_up(lumetra, demo, home),
    }
    if case not in cases:
        fail("unknown case " + case)
    try:
        cases[case]()
    finally:
        shutil.rmtree(home, ignore_errors=True)
    print("passed: " + case)


if __name__ == "__main__":
    main()
