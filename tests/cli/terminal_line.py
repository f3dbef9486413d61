#!/usr/bin/env python3
"""Checks what a program drew on one terminal line, as a terminal COLUMNS wide would show it.

  terminal_line.py TRANSCRIPT COLUMNS [COLUMNS_BEFORE]

The transcript is read as UTF-8 and played on one row of cells: "\\r" returns to its start, "ESC [K"
erases from the cursor to the row's end, a character takes the columns Unicode gives it (East Asian
wide and fullwidth two, marks none). Fails when a line feed or another escape appears, when a frame
(the text between two "\\r") would reach the last column, or when anything but spaces is left at the
end in the COLUMNS the terminal has then. COLUMNS_BEFORE is the width the terminal had before a
resize in mid-run: the row is as wide as the wider of the two, as a terminal that narrowed still
holds what it showed in the columns it keeps. Prints the widest frame's columns.
"""
import sys
import unicodedata


def columns_of(character):
    if unicodedata.combining(character) or unicodedata.category(character) in ("Mn", "Me", "Cf"):
        return 0
    return 2 if unicodedata.east_asian_width(character) in ("W", "F") else 1


def main():
    transcript, columns = sys.argv[1], int(sys.argv[2])
    row = max(columns, int(sys.argv[3]) if len(sys.argv) > 3 else 0)
    with open(transcript, "rb") as f:
        text = f.read().decode("utf-8", errors="replace")
    problems = []
    if "\n" in text:
        problems.append("a line feed")
    cells = [" "] * row
    cursor = widest = 0
    for frame in text.split("\r"):
        cursor = 0
        at = 0
        while at < len(frame):
            if frame.startswith("\x1b[K", at):
                cells[cursor:] = [" "] * (row - cursor)
                at += 3
                continue
            character = frame[at]
            at += 1
            if character == "\x1b":
                problems.append("an escape other than ESC [K: %r" % frame)
                break
            width = columns_of(character)
            if width == 0:
                continue
            if cursor + width > row - 1:
                problems.append("a frame past column %d: %r" % (row - 1, frame))
                break
            cells[cursor] = character
            if width == 2:
                cells[cursor + 1] = ""
            cursor += width
        widest = max(widest, cursor)
    left = "".join(cells[:columns]).strip()
    if left:
        problems.append("left after the erase: %r" % left)
    for problem in problems:
        print("terminal_line.py: " + problem, file=sys.stderr)
    print(widest)
    return 1 if problems else 0


sys.exit(main())
