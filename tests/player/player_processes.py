#!/usr/bin/env python3
"""The real programs, started as processes with a private HOME under the test's
X display: the player plays the last show and quits through the quit sequence
without touching the show's window positions; a second launch of either
program hands its command line to the running one and ends, or, when the
mailbox folder is not the user's own, says so and ends with a failure.

Usage: player_processes.py CASE LUMETRA PLAYER DEMO_SHOW
CASE: starts-and-quits | lumetra-hands-over-to-player | player-hands-over-to-lumetra
      | hand-over-refused
"""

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


def fail(message):
    print("FAILED: " + message, flush=True)
    sys.exit(1)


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


def write_settings(home, last_show):
    folder = os.path.join(home, ".config", "Lumetra")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "Lumetra.settings"), "w") as f:
        f.write('<?xml version="1.0" encoding="UTF-8"?>\n<PROPERTIES>\n'
                '  <VALUE name="lastShow" val=%s/>\n</PROPERTIES>\n' % quoteattr(last_show))


def read_settings(home):
    with open(os.path.join(home, ".config", "Lumetra", "Lumetra.settings")) as f:
        return f.read()


def start(program, home, args=(), extra_env=None, stderr=None):
    env = dict(os.environ)
    env["HOME"] = home
    # The hand-over mailboxes in a runtime folder of the run's own: not the user's, nor /tmp's.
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


def hands_over(first, second, demo, home, first_name, second_name):
    node_a, node_b = ArtNetNode(), ArtNetNode()
    show_a = make_show(demo, home, "First.lsf", node_a, without_elements=True)
    show_b = make_show(demo, home, "Second.lsf", node_b)
    write_settings(home, show_a)

    running = start(first, home)
    try:
        if not node_a.wait_for_packet(30):
            fail(first_name + " sent no Art-Net for its last show")
        # A relative path: the running program gets it made absolute against the second launch's folder.
        launch = start(second, home, args=["Second.lsf"])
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


def hand_over_refused(first, second, demo, home):
    """The mailbox folder is a symlink, as anyone could have left in /tmp."""
    node = ArtNetNode()
    show = make_show(demo, home, "First.lsf", node, without_elements=True)
    write_settings(home, show)
    runtime = os.path.join(home, "run")
    os.makedirs(runtime, mode=0o700)
    target = tempfile.mkdtemp(dir=home)
    link = os.path.join(runtime, "lumetra")
    os.symlink(target, link)

    running = start(first, home)
    try:
        if not node.wait_for_packet(30):
            fail("the player sent no Art-Net for its last show")
        launch = start(second, home, args=["Second.lsf"], stderr=subprocess.PIPE)
        try:
            _, err = launch.communicate(timeout=30)
        except subprocess.TimeoutExpired:
            launch.kill()
            fail("the second launch did not end within 30 s")
        err = err.decode("utf-8", "replace")
        if launch.returncode == 0:
            fail("the second launch ended with 0 having handed over nothing; stderr: %r" % err)
        expected = ['could not be handed "%s"' % os.path.join(home, "Second.lsf"), link]
        if not all(part in err for part in expected):
            fail("the second launch did not say what went wrong: %r" % err)
        if os.listdir(target):
            fail("something was written through the symlink: %r" % os.listdir(target))
        if running.poll() is not None:
            fail("the player ended")
    finally:
        if running.poll() is None:
            end_running(running, "the player")


def main():
    if len(sys.argv) != 5:
        fail(__doc__)
    case, lumetra, player, demo = sys.argv[1:]
    wait_for_free_instance_lock()
    home = tempfile.mkdtemp(prefix="lumetra-player-home-")
    try:
        if case == "starts-and-quits":
            starts_and_quits(lumetra, player, demo, home)
        elif case == "lumetra-hands-over-to-player":
            hands_over(player, lumetra, demo, home, "the player", "Lumetra")
        elif case == "player-hands-over-to-lumetra":
            hands_over(lumetra, player, demo, home, "Lumetra", "the player")
        elif case == "hand-over-refused":
            hand_over_refused(player, lumetra, demo, home)
        else:
            fail("unknown case " + case)
    finally:
        shutil.rmtree(home, ignore_errors=True)
    print("passed: " + case)


if __name__ == "__main__":
    main()
