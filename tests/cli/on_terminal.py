#!/usr/bin/env python3
"""Runs a command with one of its streams on a pseudo-terminal, as a person at a terminal sees it.

  on_terminal.py stdout|stderr TRANSCRIPT [--columns N]
                 [--feed FILE --until TEXT [--resize N | --signal NAME]] -- COMMAND...
  on_terminal.py --probe

--probe exits 0 where a pseudo-terminal can be had, and 1 where none can (a bare chroot without
/dev/pts: "out of pty devices"), with the reason on the standard output, for a skip to quote.

The chosen stream goes to a new pseudo-terminal (N columns wide with --columns), whose output is
saved in TRANSCRIPT; the others stay as they are. With --feed, the command's standard input is a
pipe that gets FILE in small pieces, slowly, until TEXT shows up on the terminal (the command has
answered); then the rest follows at once. With --resize, the terminal then becomes N columns wide,
the command gets SIGWINCH as a terminal's foreground job would, and the feed goes on slowly for
another second and a half before the rest follows. With --signal, the command gets the signal
NAME (TERM, INT, ...) when TEXT shows up, and nothing more is fed. Prints the command's exit
status; a negative one is the signal that ended it.
"""
import fcntl
import os
import pty
import select
import signal
import struct
import subprocess
import sys
import termios


def set_columns(fd, columns):
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 24, columns, 0, 0))


def probe():
    try:
        master, slave = pty.openpty()
    except OSError as error:
        print(f"no pseudo-terminal can be had here ({error})")
        return 1
    os.close(master)
    os.close(slave)
    return 0


def main():
    args = sys.argv[1:]
    if args == ["--probe"]:
        return probe()
    stream, transcript = args[0], args[1]
    args = args[2:]
    feed = until = columns = resize = stop = None
    while args[0] != "--":
        if args[0] == "--feed":
            feed = args[1]
        elif args[0] == "--until":
            until = args[1].encode()
        elif args[0] == "--columns":
            columns = int(args[1])
        elif args[0] == "--resize":
            resize = int(args[1])
        elif args[0] == "--signal":
            stop = getattr(signal, "SIG" + args[1])
        args = args[2:]
    command = args[1:]

    master, slave = pty.openpty()
    if columns:
        set_columns(slave, columns)
    redirect = {stream: slave}
    stdin = subprocess.PIPE if feed else None
    child = subprocess.Popen(command, stdin=stdin, **redirect)
    os.close(slave)

    seen = bytearray()

    def read_terminal(timeout):
        ready, _, _ = select.select([master], [], [], timeout)
        if not ready:
            return False
        try:
            chunk = os.read(master, 65536)
        except OSError:  # EIO: every writer closed its end
            return False
        seen.extend(chunk)
        return bool(chunk)

    if feed:
        with open(feed, "rb") as f:
            data = f.read()
        piece = 16384
        sent = 0
        more = 0  # pieces still to send slowly after the resize
        while sent + piece < len(data):
            if until in seen:
                if stop:
                    child.send_signal(stop)
                    sent = len(data)
                    break
                if resize:
                    set_columns(master, resize)
                    child.send_signal(signal.SIGWINCH)
                    resize = None
                    more = 30
                elif more == 0:
                    break
                else:
                    more -= 1
            child.stdin.write(data[sent:sent + piece])
            child.stdin.flush()
            sent += piece
            read_terminal(0.05)
        try:
            child.stdin.write(data[sent:])
            child.stdin.close()
        except BrokenPipeError:  # ended by --signal
            pass
    # The terminal is read while the command runs: one whose buffer fills blocks its writer.
    while child.poll() is None:
        read_terminal(0.05)
    status = child.wait()
    while read_terminal(0):
        pass
    os.close(master)
    with open(transcript, "wb") as f:
        f.write(seen)
    print(status)


sys.exit(main())
