"""Hands each line the test writes to a fake's standard input to `handle`, on the GLib loop."""
import os
import sys

from gi.repository import GLib


def watch_stdin_lines(loop, handle):
    pending = b""

    # Read straight from the descriptor: a buffered reader would sit on a second line that
    # arrived with the first until more input wakes the watch.
    def on_stdin(channel, condition):
        nonlocal pending
        chunk = os.read(sys.stdin.fileno(), 65536)
        if not chunk:
            loop.quit()
            return False
        pending += chunk
        *lines, pending = pending.split(b"\n")
        for line in lines:
            if line.strip():
                handle(line.decode())
        return True

    GLib.io_add_watch(GLib.IOChannel.unix_new(sys.stdin.fileno()), GLib.PRIORITY_DEFAULT, GLib.IO_IN | GLib.IO_HUP, on_stdin)
