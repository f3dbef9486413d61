#!/usr/bin/env bash
# The programs' import tables hold no 8-bit ("A") function for files, file dialogs or message
# boxes: those map a character outside the code page to a lookalike and so name another file.
#   imports_test.sh OBJDUMP EXE...
set -u
. "$(dirname "${BASH_SOURCE[0]}")/../../support/check.sh"
objdump=$1
shift

# "dll function" for each import.
imports() {
    "$objdump" -p "$1" | awk '
        /DLL Name:/ { dll = tolower($3) }
        /^[ \t]+[0-9a-f]+[ \t]+[0-9]+[ \t]+[A-Za-z_0-9]+$/ { print dll, $3 }'
}

for exe in "$@"; do
    table=$(imports "$exe")
    name=$(basename "$exe")
    check "$name: the import table is read" grep -q '^kernel32.dll ' <<<"$table"
    check "$name: CreateFileW imported" grep -q '^kernel32.dll CreateFileW$' <<<"$table"
    forbidden=$(grep -E '^(comdlg32\.dll [A-Za-z]+A|user32\.dll MessageBox[A-Za-z]*A|kernel32\.dll [A-Za-z]*(File|Directory|Path|Drive|Volume)[A-Za-z]*A|shell32\.dll [A-Za-z]+A)$' <<<"$table")
    check "$name: no 8-bit function for names (${forbidden//$'\n'/, })" test -z "$forbidden"
done

echo "$passes passed, $failures failed"
[ "$failures" -eq 0 ]
