#!/usr/bin/env python3
"""The real programs, started as processes with a private HOME under the test's
X display: the player plays the last show and quits through the quit sequence
without touching the show's window positions; a second launch of either
program hands its command line to the running one and ends, whatever either
side's environment, or, when the mailbox folder is not the user's own or no
running program reads it, says so in the saved language and ends with a failure.

Usage: player_processes.py CASE LUMETRA PLAYER DEMO_SHOW
CASE: starts-and-quits | lumetra-hands-over-to-player | player-hands-over-to-lumetra
      | hand-over-across-environments | hand-over-refused | hand-over-unread
"""

import ctypes
import fcntl
import os
import shutil
import signal
import socket
import sqlite3
import subprocess
import sys
import tempfile
import time
from xml.sax.saxutils import quoteattr

# The framework's single-instance lock, shared by both programs and by every run on this machine.
INSTANCE_LOCK = "/var/tmp/juceAppLock_Lumetra"
# The hand-over mailboxes, one folder per user: both programs and every run of this user.
MAILBOXES = "/tmp/lumetra-%d" % os.getuid()
MAILBOX = os.path.join(MAILBOXES, "Lumetra")
SKIPPED = 77


def fail(message):
    print("FAILED: " + message, flush=True)
    sys.exit(1)


def own_instance_folders():
    """Gives this run its own lock folder and mailbox folder: both are machine-wide, and
    other runs on this machine start the programs at the same time. Mounts private to this
    process and its children; False where the system allows none."""
    libc = ctypes.CDLL(None, use_errno=True)
    libc.mount.argtypes = [ctypes.c_char_p, ctypes.c_char_p, ctypes.c_char_p, ctypes.c_ulong, ctypes.c_char_p]
    clone_newns, clone_newuser, ms_rec, ms_private = 0x00020000, 0x10000000, 0x4000, 0x40000
    uid, gid = os.getuid(), os.getgid()
    if libc.unshare(clone_newns) != 0:
        if libc.unshare(clone_newuser | clone_newns) != 0:
            return False
        # The same user inside, so the programs' checks of who owns their folders hold as outside.
        for name, text in (("setgroups", "deny"), ("uid_map", "%d %d 1" % (uid, uid)),
                           ("gid_map", "%d %d 1" % (gid, gid))):
            with open("/proc/self/" + name, "w") as f:
                f.write(text)
    if libc.mount(b"none", b"/", None, ms_rec | ms_private, None) != 0:
        fail("cannot make this run's mounts private: errno %d" % ctypes.get_errno())
    # The mailboxes' folder as the mount point: made here if missing, never through a symlink.
    os.makedirs(MAILBOXES, mode=0o700, exist_ok=True)
    if os.path.islink(MAILBOXES):
        fail(MAILBOXES + " is a symlink")
    for folder, mode in (("/var/tmp", "1777"), (MAILBOXES, "0700")):
        if libc.mount(b"tmpfs", folder.encode(), b"tmpfs", 0, ("mode=" + mode).encode()) != 0:
            fail("cannot mount a folder of this run's own on %s: errno %d" % (folder, ctypes.get_errno()))
    return True


def wait_for_free_instance_lock(timeout=120):
    """Another run's program holds the lock: starting now would hand our command line to it."""
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        try:
            with open(INSTANCE_LOCK, "a+") as f:
                fcntl.lockf(f, fcntl.LOCK_EX | fcntl.LOCK_NB)
                fcntl.lockf(f, fcntl.LOCK_UN)
            return
        except FileNotFoundError:
            return
        except OSError:
            time.sleep(0.5)
    fail("another Lumetra kept the single-instance lock")


class ArtNetNode:
    """A UDP socket of our own on 127.0.0.1 in place of the show's Art-Net node."""

    def __init__(self):
        self.sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.sock.bind(("127.0.0.1", 0))
        self.port = self.sock.getsockname()[1]

    def wait_for_packet(self, timeout):
        self.sock.settimeout(0.5)
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            try:
                data = self.sock.recv(2048)
            except socket.timeout:
                continue
            if len(data) == 530 and data[:8] == b"Art-Net\0":
                return True
        return False


def make_show(demo, folder, name, node, positions=(), without_elements=False):
    path = os.path.join(folder, name)
    shutil.copyfile(demo, path)
    with sqlite3.connect(path) as db:
        db.execute("UPDATE Things SET Value = ? WHERE Name = 'DmxOutput'",
                   ("ARTNET|1|%d|127.0.0.1|0|0" % node.port,))
        if without_elements:
            # Loaded show-control elements are engine layers, and opening another show
            # would first ask whether to stop them.
            db.execute("DELETE FROM Triggers")
            db.execute("DELETE FROM ShowControls")
        for key, value in positions:
            db.execute("INSERT INTO Things (Name, Identifier, Value) VALUES (?, -1, ?)", (key, value))
    return path


def position_rows(path):
    with sqlite3.connect(path) as db:
        return db.execute("SELECT Name, Value FROM Things WHERE Name LIKE '%Pos' ORDER BY Name").fetchall()


def write_settings(home, last_show, language=None):
    folder = os.path.join(home, ".config", "Lumetra")
    os.makedirs(folder, exist_ok=True)
    values = [("lastShow", last_show)] + ([("language", language)] if language else [])
    with open(os.path.join(folder, "Lumetra.settings"), "w") as f:
        f.write('<?xml version="1.0" encoding="UTF-8"?>\n<PROPERTIES>\n'
                + "".join('  <VALUE name="%s" val=%s/>\n' % (name, quoteattr(value)) for name, value in values)
                + '</PROPERTIES>\n')


def read_settings(home):
    with open(os.path.join(home, ".config", "Lumetra", "Lumetra.settings")) as f:
        return f.read()


def start(program, home, args=(), extra_env=None, stderr=None, desktop=True):
    """desktop: started from the desktop, with a runtime folder; else as from su, cron or
    a kiosk script, without one."""
    env = dict(os.environ)
    env["HOME"] = home
    env.pop("XDG_RUNTIME_DIR", None)
    if desktop:
        runtime = os.path.join(home, "run")
        os.makedirs(runtime, mode=0o700, exist_ok=True)
        env["XDG_RUNTIME_DIR"] = runtime
    env.pop("XDG_CONFIG_HOME", None)
    env.pop("LUMETRA_AUTOQUIT_MS", None)
    # The surface comms poll 127.0.0.1 instead of broadcasting.
    env["LUMETRA_PENDRA_LOOPBACK_POLL_PORT"] = "9"
    env.update(extra_env or {})
    return subprocess.Popen([program, *args], env=env, cwd=home, stderr=stderr)


def wait_exit(process, timeout, what):
    try:
        return process.wait(timeout)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()
        fail(what + " did not end within %d s" % timeout)


def end_running(process, what):
    """The framework quits on an interrupt, through the application's shut-down."""
    process.send_signal(signal.SIGINT)
    code = wait_exit(process, 30, what)
    if code != 0:
        fail("%s ended with %d after the interrupt" % (what, code))


def starts_and_quits(lumetra, player, demo, home):
    node = ArtNetNode()
    positions = [("LumetraPos", "20 20 500 300"), ("LumetraShowPlayerPos", "40 40 800 600")]
    show = make_show(demo, home, "Gala.lsf", node, positions)
    write_settings(home, show)
    stored = position_rows(show)

    process = start(player, home, extra_env={"LUMETRA_AUTOQUIT_MS": "4000"})
    if not node.wait_for_packet(30):
        wait_exit(process, 30, "the player")
        fail("the player sent no Art-Net for its last show")
    code = wait_exit(process, 30, "the player")
    if code != 0:
        fail("the player ended with %d" % code)
    if position_rows(show) != stored:
        fail("the player changed the stored window positions: %r" % position_rows(show))
    if show not in read_settings(home):
        fail("the saved settings lost the last show")


def hands_over(first, second, demo, home, first_name, second_name, first_desktop=True, second_desktop=True):
    node_a, node_b = ArtNetNode(), ArtNetNode()
    show_a = make_show(demo, home, "First.lsf", node_a, without_elements=True)
    show_b = make_show(demo, home, "Second.lsf", node_b)
    write_settings(home, show_a)

    running = start(first, home, desktop=first_desktop)
    try:
        if not node_a.wait_for_packet(30):
            fail(first_name + " sent no Art-Net for its last show")
        # A relative path: the running program gets it made absolute against the second launch's folder.
        launch = start(second, home, args=["Second.lsf"], desktop=second_desktop)
        code = wait_exit(launch, 30, "the second launch (%s)" % second_name)
        if code != 0:
            fail("the second launch (%s) ended with %d" % (second_name, code))
        if not node_b.wait_for_packet(30):
            fail(first_name + " did not open the show handed over by " + second_name)
        if running.poll() is not None:
            fail(first_name + " ended")
    finally:
        if running.poll() is None:
            end_running(running, first_name)


def hand_over_across_environments(lumetra, player, demo, home):
    """One side started from the desktop, the other from a shell without its runtime folder."""
    for first_desktop, order in ((True, "desktop, then shell"), (False, "shell, then desktop")):
        hands_over(player, lumetra, demo, home, "the player (%s)" % order, "Lumetra (%s)" % order,
                   first_desktop=first_desktop, second_desktop=not first_desktop)


# What a refused launch says in each language: that its show went nowhere (with the show's
# path for %s), and that no running program reads the mailbox.
NOT_HANDED = {"English": ('could not be handed "%s"', "No running Lumetra of this user reads the folder "),
              "Deutsch": ('"%s" konnte nicht übergeben werden', "Kein laufendes Lumetra dieses Benutzers liest den Ordner ")}


def refused_launch(second, home, show, what, language="English"):
    """A second launch that cannot be sure its show is read: says so, in the saved language,
    and ends with a failure. Its stderr."""
    launch = start(second, home, args=[show], stderr=subprocess.PIPE)
    try:
        _, err = launch.communicate(timeout=30)
    except subprocess.TimeoutExpired:
        launch.kill()
        fail("the second launch did not end within 30 s")
    err = err.decode("utf-8", "replace")
    if launch.returncode == 0:
        fail("the second launch ended with 0 having handed over nothing (%s); stderr: %r" % (what, err))
    if NOT_HANDED[language][0] % os.path.join(home, show) not in err:
        fail("the second launch did not say in %s which show went nowhere (%s): %r" % (language, what, err))
    return err


def hand_over_refused(first, second, demo, home):
    """The program's mailbox folder is a symlink: the messages would go where its maker chose."""
    node = ArtNetNode()
    show = make_show(demo, home, "First.lsf", node, without_elements=True)
    write_settings(home, show)
    target = tempfile.mkdtemp(dir=home)
    os.symlink(target, MAILBOX)

    running = start(first, home)
    try:
        if not node.wait_for_packet(30):
            fail("the player sent no Art-Net for its last show")
        err = refused_launch(second, home, "Second.lsf", "symlinked mailbox")
        if MAILBOX not in err:
            fail("the second launch did not name the refused folder: %r" % err)
        if os.listdir(target):
            fail("something was written through the symlink: %r" % os.listdir(target))
        if running.poll() is not None:
            fail("the player ended")
    finally:
        if running.poll() is None:
            end_running(running, "the player")


def hand_over_unread(lumetra, home):
    """The single-instance lock is held, but by nothing that reads this user's mailbox (another
    user's program: the lock is machine-wide): the launch must not end as if it had handed over."""
    for language in ("English", "Deutsch"):
        # The language saved by the user's running program: the second launch speaks it too.
        write_settings(home, "", None if language == "English" else language)
        settings = read_settings(home)
        with open(INSTANCE_LOCK, "a+") as lock:
            fcntl.lockf(lock, fcntl.LOCK_EX | fcntl.LOCK_NB)
            err = refused_launch(lumetra, home, "Second.lsf", "no running program reads the mailbox", language)
        if read_settings(home) != settings:
            fail("the second launch changed the settings, which are the running program's: %r" % read_settings(home))
        if NOT_HANDED[language][1] + MAILBOX not in err:
            fail("the second launch did not name in %s the folder nobody reads: %r" % (language, err))
        left = [name for name in os.listdir(MAILBOX) if name.endswith(".cmd")] if os.path.isdir(MAILBOX) else []
        if left:
            fail("the unread message was left for a later start to open: %r" % left)


def main():
    if len(sys.argv) != 5:
        fail(__doc__)
    case, lumetra, player, demo = sys.argv[1:]
    if not own_instance_folders():
        if case in ("hand-over-refused", "hand-over-unread"):
            # These change the mailbox and hold the lock, which are the whole machine's here.
            print("skipped: no private mounts for " + case)
            sys.exit(SKIPPED)
        wait_for_free_instance_lock()
    home = tempfile.mkdtemp(prefix="lumetra-player-home-")
    try:
        if case == "starts-and-quits":
            starts_and_quits(lumetra, player, demo, home)
        elif case == "lumetra-hands-over-to-player":
            hands_over(player, lumetra, demo, home, "the player", "Lumetra")
        elif case == "player-hands-over-to-lumetra":
            hands_over(lumetra, player, demo, home, "Lumetra", "the player")
        elif case == "hand-over-across-environments":
            hand_over_across_environments(lumetra, player, demo, home)
        elif case == "hand-over-refused":
            hand_over_refused(player, lumetra, demo, home)
        elif case == "hand-over-unread":
            hand_over_unread(lumetra, home)
        else:
            fail("unknown case " + case)
    finally:
        shutil.rmtree(home, ignore_errors=True)
    print("passed: " + case)


if __name__ == "__main__":
    main()
