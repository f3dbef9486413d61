#!/usr/bin/env bash
# The desktop program started where there is no display to show a window on: one line on stderr
# that points to vorel-convert, exit status 1, no abort and no core. Qt's own warnings stay off
# the terminal unless QT_LOGGING_RULES asks for them.
#   no_display_test.sh VOREL_CONVERTER
set -u
converter=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

expect_no_display() { # name, environment settings...
    local name=$1
    shift
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$@" \
        timeout 30 "$converter" >"$work/out" 2>"$work/err" </dev/null
    local status=$?
    local last
    last=$(tail -n 1 "$work/err")
    if [ "$status" -ne 1 ] || [ -s "$work/out" ] ||
        [[ "$last" != "vorel-converter: "*"use vorel-convert [-o OUTPUT] INPUT" ]]; then
        echo "FAIL: $name: exit status $status, stderr:" >&2
        cat "$work/err" >&2
        failures=$((failures + 1))
    fi
}

expect_only_line() { # name: no other output than the one line
    if [ "$(wc -l <"$work/err")" -ne 1 ]; then
        echo "FAIL: $1: more than one line on stderr" >&2
        failures=$((failures + 1))
    fi
}

expect_no_display "nothing set"
expect_only_line "nothing set"
expect_no_display "X11 asked for without DISPLAY" QT_QPA_PLATFORM=xcb
expect_only_line "X11 asked for without DISPLAY"
expect_no_display "Wayland asked for without WAYLAND_DISPLAY" "QT_QPA_PLATFORM=wayland;xcb"
expect_only_line "Wayland asked for without WAYLAND_DISPLAY"
# A DISPLAY naming a server that is not there: Qt's own warnings stay off the terminal...
expect_no_display "DISPLAY without a server" DISPLAY=:987 XAUTHORITY=/nonexistent
expect_only_line "DISPLAY without a server"
# ...unless QT_LOGGING_RULES asks for them: then Qt says why, before the program's own line.
expect_no_display "Qt's warnings asked for" DISPLAY=:987 XAUTHORITY=/nonexistent \
    "QT_LOGGING_RULES=*.warning=true"
if ! grep -q 'could not connect to display' "$work/err"; then
    echo "FAIL: QT_LOGGING_RULES does not bring Qt's warnings back" >&2
    failures=$((failures + 1))
fi

# Options are read before the display is looked for: --help and --version print on stdout and
# exit 0; an unknown option is one line on stderr, alone, and exit status 2; after "--", an
# argument that starts with "-" is a file.
expect_output() { # name, status, stdout, stderr, arguments...
    local name=$1 status=$2 out=$3 err=$4
    shift 4
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM \
        timeout 30 "$converter" "$@" >"$work/out" 2>"$work/err" </dev/null
    local got=$?
    if [ "$got" -ne "$status" ] || [ "$(cat "$work/out")" != "$out" ] ||
        [ "$(cat "$work/err")" != "$err" ]; then
        echo "FAIL: $name: exit status $got, stdout and stderr:" >&2
        cat "$work/out" "$work/err" >&2
        failures=$((failures + 1))
    fi
}
expect_output "--version" 0 "vorel-converter 2.01" "" --version
expect_output "--version after a file" 0 "vorel-converter 2.01" "" board.txt --version
expect_output "an unknown option" 2 "" "Unknown option: -x." -x board.txt
expect_output "an unknown option, escaped" 2 "" 'Unknown option: --\033[2J.' $'--\e[2J'
# A file after "--" ends as a start with a file does here: no display.
no_display=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$converter" board.txt 2>&1)
expect_output "a file after --" 1 "" "$no_display" -- -x
env -u DISPLAY -u WAYLAND_DISPLAY timeout 30 "$converter" --help >"$work/out" 2>"$work/err"
if [ $? -ne 0 ] || [ "$(head -n 1 "$work/out")" != "Usage: vorel-converter [FILE]..." ] ||
    ! grep -q -- '--version' "$work/out" || [ -s "$work/err" ]; then
    echo "FAIL: --help" >&2
    failures=$((failures + 1))
fi

[ "$failures" -eq 0 ] && echo "no display: all passed"
[ "$failures" -eq 0 ]
