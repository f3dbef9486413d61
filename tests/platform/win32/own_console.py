#!/usr/bin/env python3
"""Runs a command on a new pseudo-terminal, its controlling terminal and all its standard streams:
under Wine, a console that belongs to the program alone, as Windows gives one to a program
started from Explorer.

  own_console.py TRANSCRIPT [--stdin FILE] -- COMMAND...

With --stdin, the standard input is FILE instead. When the program asks for a key ("Press any
key"), it is given a second first, in which it must not end; then a key is pressed. Prints how
the program ended: "by itself STATUS", "on a key STATUS", "before the key STATUS" (it asked and
did not wait), or "never" (it is killed after a minute). The terminal's output goes to TRANSCRIPT.
"""
import os
import pty
import select
import signal
import sys
import time

PROMPT = b"Press any key"


def main():
    args = sys.argv[1:]
    transcript = args[0]
    args = args[1:]
    stdin_file = None
    while args[0] != "--":
        if args[0] == "--stdin":
            stdin_file = args[1]
        args = args[2:]
    command = args[1:]

    # Wine treats a terminal that is not the program's controlling one differently, and takes
    # seconds to start and end on it: pty.fork makes it the controlling terminal.
    pid, master = pty.fork()
    if pid == 0:
        if stdin_file:
            os.dup2(os.open(stdin_file, os.O_RDONLY), 0)
        os.execvp(command[0], command)

    seen = bytearray()
    status = None

    def ended():
        nonlocal status
        if status is None:
            done, code = os.waitpid(pid, os.WNOHANG)
            if done:
                status = os.waitstatus_to_exitcode(code)
        return status is not None

    def read_terminal(timeout):
        ready, _, _ = select.select([master], [], [], timeout)
        if not ready:
            return False
        try:
            chunk = os.read(master, 65536)
        except OSError:  # EIO: every writer closed its end
            time.sleep(timeout)
            return False
        seen.extend(chunk)
        return bool(chunk)

    def ended_within(seconds):
        deadline = time.monotonic() + seconds
        while not ended() and time.monotonic() < deadline:
            read_terminal(0.1)
        return ended()

    deadline = time.monotonic() + 60
    while not ended() and PROMPT not in seen and time.monotonic() < deadline:
        read_terminal(0.1)
    if ended():
        how = "by itself"
    elif PROMPT not in seen:
        how = "never"
    elif ended_within(1):
        how = "before the key"
    else:
        os.write(master, b"x")
        how = "on a key" if ended_within(60) else "never"
    if how == "never":
        os.kill(pid, signal.SIGKILL)
        os.waitpid(pid, 0)
    while read_terminal(0):
        pass
    os.close(master)
    with open(transcript, "wb") as f:
        f.write(seen)
    print(how if how == "never" else "%s %d" % (how, status))


main()
