#!/usr/bin/env bash
# The console signs of Win32ConsoleTargetTest.cpp on a console: their test program started on a
# pseudo-terminal, which Wine makes a console of. The results come back in an XML report, since
# the terminal shows Wine's drawing of its console, not plain lines.
#   console_target_test.sh TESTS_EXE WORK     (WINEPREFIX set by the caller)
set -u
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/../../support/check.sh"
tests_exe=$1
work=$(mktemp -d "$2.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

report=$(printf 'Z:%s' "$work/report.xml" | tr / '\\')
status=$(python3 "$here/../../cli/on_terminal.py" stdout terminal.log -- \
    wine "$tests_exe" "--gtest_output=xml:$report")
check "the tests pass on a console ($status)" test "$status" = 0
check "the names of the console were tried, on the console" \
    grep -q 'name="EveryNameOfTheConsole[A-Za-z]*" [^>]*result="completed"' report.xml
check "nothing failed or skipped" test -z "$(grep -e '<skipped' -e '<failure' report.xml)"

[ "$failures" -gt 0 ] && cat report.xml >&2
echo "console signs: $passes passed, $failures failed"
[ "$failures" -eq 0 ]
