#!/usr/bin/env python3
"""Checks what a program drew on one terminal line, as a terminal COLUMNS wide would show it.

  terminal_line.py TRANSCRIPT COLUMNS

The transcript is read as UTF-8 and played on one row of cells: "\\r" returns to its start, a
character takes the columns Unicode gives it (East Asian wide and fullwidth two, marks none). Fails
when a line feed appears, when a frame (the text between two "\\r") would reach the last column, or
when anything but spaces is left at the end. Prints the widest frame's columns.
"""
import sys
import unicodedata


def columns_of(character):
    if unicodedata.combining(character) or unicodedata.category(character) in ("Mn", "Me", "Cf"):
        return 0
    return 2 if unicodedata.east_asian_width(character) in ("W", "F") else 1


def main():
    transcript, columns = sys.argv[1], int(sys.argv[2])
    with open(transcript, "rb") as f:
        text = f.read().decode("utf-8", errors="replace")
    problems = []
    if "\n" in text:
        problems.append("a line feed")
    cells = [" "] * columns
    cursor = widest = 0
    for frame in text.split("\r"):
        cursor = 0
        for character in frame:
            width = columns_of(character)
            if width == 0:
                continue
            if cursor + width > columns - 1:
                problems.append("a frame past column %d: %r" % (columns - 1, frame))
                break
            cells[cursor] = character
            if width == 2:
                cells[cursor + 1] = ""
            cursor += width
        widest = max(widest, cursor)
    left = "".join(cells).strip()
    if left:
        problems.append("left after the erase: %r" % left)
    for problem in problems:
        print("terminal_line.py: " + problem, file=sys.stderr)
    print(widest)
    return 1 if problems else 0


sys.exit(main())
