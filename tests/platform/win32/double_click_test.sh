#!/usr/bin/env bash
# vorel-convert.exe started as a double click starts it: with no argument, in a console of its
# own. Under Wine a program started on a terminal gets such a console, one that no other program
# shares: there the help shows, then the line that says where the program is meant to run, and the
# program waits for a key. With an argument, with its input not the console, or in a console that
# cmd shares, it ends by itself as before. Then on the virtual display `start` opens a console
# window for it alone, as Explorer does: a key pressed there ends the program, with the help's
# status 0 (the usage error would give 2).
#   double_click_test.sh CONVERT_EXE WORK     (WINEPREFIX and DISPLAY set by the caller)
set -u
here=$(dirname "${BASH_SOURCE[0]}")
. "$here/../../support/check.sh"
. "$here/../../support/window.sh"
convert_exe=$1
work=$(mktemp -d "$2.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
# The X errors of windows that go while window.sh looks for them.
window_log=$work/window.log
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

# own_console.py's verdict for the command; what the terminal showed, without CRs, in shown.log.
run() {
    python3 "$here/own_console.py" terminal.log "$@" 2>>wine.log
    tr -d '\r' <terminal.log >shown.log
}
shows() { grep -qF -- "$1" shown.log; }
: >empty.txt

check "double-clicked, it waits for a key and ends with 0" \
    test "$(run -- wine "$convert_exe")" = "on a key 0"
check "double-clicked, it shows the usage" shows 'Usage: vorel-convert [OPTION]... INPUT...'
check "double-clicked, it shows the help" shows '-o, --output=FILE'
check "double-clicked, it says where it is meant to run" \
    shows 'vorel-convert is a command-line program: run it from a console or PowerShell.'
check "double-clicked, it asks for a key" shows 'Press any key to close this window.'

# Each row: its name, what own_console.py says, a line the terminal shows, then the command line.
while IFS='|' read -r name verdict line arguments; do
    eval "command=($arguments)"
    check "$name: $verdict" test "$(run "${command[@]}")" = "$verdict"
    check "$name: shows $line" shows "$line"
    check "$name: asks for no key" test -z "$(grep -F 'Press any key' shown.log)"
done <<ROWS
--version, a console of its own|by itself 0|vorel-convert 2.01|-- wine "$convert_exe" --version
an empty argument, a console of its own|by itself 1|vorel-convert: |-- wine "$convert_exe" ""
no argument, from cmd's console|by itself 2|Try 'vorel-convert --help'.|-- wine cmd /c "$(printf 'Z:%s' "${convert_exe//\//\\}")"
no argument, the input a file|by itself 2|Try 'vorel-convert --help'.|--stdin empty.txt -- wine "$convert_exe"
ROWS

# A console window of its own, as a double click in Explorer makes it.
timeout 60 wine start /wait /unix "$convert_exe" 2>>wine.log &
started=$!
console=$(window 'vorel-convert\.exe$')
check "start opens a console window for the program" test -n "$console"
[ -n "$console" ] && xdotool key --window "$console" x 2>>wine.log
wait "$started"
check "a key pressed in the window ends the program with the help's status" test $? -eq 0

echo "vorel-convert double click: $passes passed, $failures failed"
[ "$failures" -eq 0 ]
