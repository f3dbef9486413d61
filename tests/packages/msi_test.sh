#!/usr/bin/env bash
# The Windows installer as people get it. msiinfo reads its tables back; then, under Wine in a
# prefix made afresh in the temporary folder: a quiet install puts the files, the Start menu
# shortcut, "Open with", the uninstall entry and the PATH entry in place, and the installed
# program converts; a repair puts back what was deleted; a higher version built here replaces it
# with one entry left; the lower one is then refused; the removal takes away everything the
# install added, and nothing of the user's.
#   msi_test.sh MSI FOLDER    (FOLDER: the files the MSI was built from, for the higher version)
#
# Wine's msiexec differs from Windows' in places, and the test says where it goes around them:
# it has no /f (the repair is run as the REINSTALL property that /fa stands for), puts a
# per-machine shortcut in the user's Start menu, writes no message of a failed launch condition
# to the log, and leaves the separator of a removed PATH entry behind.
set -u
export LC_ALL=C
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/../support/check.sh"
. "$here/fixture.sh"
msi=$(realpath "$1")
files=$(realpath "$2")
work=$(mktemp -d)
cleanup() {
    [ -n "${WINEPREFIX:-}" ] && wineserver --kill 2>>"$work/wine.log"
    rm -rf "$work"
}
trap cleanup EXIT
# msiinfo writes the streams of a table it exports into the current folder.
cd "$work"

# The UpgradeCode every version carries: another one would make the next version install beside
# this one instead of replacing it.
upgrade_code='{D7A82C70-80B3-4D93-B344-7677A672E4CE}'
project=$here/../../CMakeLists.txt
version=$(sed -n 's/^project(VorelConverter VERSION \([0-9]*\.[0-9]*\.[0-9]*\).*/\1/p' "$project")
version_text=$(sed -n 's/^set(VOREL_PRODUCT_VERSION_TEXT "\(.*\)")$/\1/p' "$project")
higher=${version%.*}.$((${version##*.} + 1))

# --- The package's tables, and the same version built again, and a higher one.
property() { # package, name
    msiinfo export "$1" Property | tr -d '\r' | awk -F '\t' -v name="$2" '$1 == name { print $2 }'
}
check "ProductName" test "$(property "$msi" ProductName)" = "Vorel converter"
check "Manufacturer" test "$(property "$msi" Manufacturer)" = "Vorel converter developers"
check "ProductVersion is the project's" test "$(property "$msi" ProductVersion)" = "$version"
check "UpgradeCode" test "$(property "$msi" UpgradeCode)" = "$upgrade_code"
check "installed per machine" test "$(property "$msi" ALLUSERS)" = 1
check "ARPCOMMENTS names the MIT licence" grep -q 'MIT licence' <<<"$(property "$msi" ARPCOMMENTS)"
icon=$(property "$msi" ARPPRODUCTICON)
check "ARPPRODUCTICON names an icon of the package" \
    grep -qx "$icon" <<<"$(msiinfo export "$msi" Icon | tr -d '\r' | cut -f 1)"
# The elements that take a file type over (Extension, ProgId, Verb) fill these tables.
tables=$(msiinfo tables "$msi")
for table in Extension ProgId Verb MIME Class; do
    check "no $table table" test -z "$(grep -x "$table" <<<"$tables")"
done
check "no default value written for .txt" \
    test -z "$(msiinfo export "$msi" Registry | tr -d '\r' |
        awk -F '\t' 'tolower($3) ~ /(^|\\)\.txt$/ && $4 == ""')"

# What a WiX build writes and wixl leaves to tools/msi.sh: each program a versioned file, with the
# file version and language of its version record (so that a repair or an update compares
# versions) and no MsiFileHash row, a table for unversioned files only; the texts unversioned,
# with their hashes; a feature that cannot be set absent (msidbFeatureAttributesUIDisallowAbsent);
# ARPINSTALLLOCATION set by a type-51 action from [INSTALLDIR] before RegisterProduct reads it.
rows() { # package, table: its rows, without the three lines of column names, types and keys
    msiinfo export "$1" "$2" | tr -d '\r' | tail -n +4
}
file_version=$(sed -n 's/^project(VorelConverter VERSION \([0-9.]*\) .*/\1/p' "$project")
file_row() { rows "$msi" File | awk -F '\t' -v id="$1" '$1 == id { print $5 "|" $6 "|" $7 }'; }
hashed() { rows "$msi" MsiFileHash | awk -F '\t' -v id="$1" '$1 == id' | grep -q .; }
unhashed() { ! hashed "$1"; }
for file in vorel_converter.exe vorel_convert.exe; do
    check "$file: version $file_version, language 1049 (Russian)" \
        test "$(file_row "$file")" = "$file_version|1049|512"
    check "$file: no MsiFileHash row" unhashed "$file"
done
for file in README.txt LICENSE.txt; do
    check "$file: unversioned" test "$(file_row "$file")" = "||512"
    check "$file: a MsiFileHash row" hashed "$file"
done
check "the feature cannot be set absent" \
    test "$(rows "$msi" Feature | awk -F '\t' '$1 == "Programs" { print $8 }')" = 16
check "ARPINSTALLLOCATION is set from [INSTALLDIR] by a type-51 action" \
    test "$(rows "$msi" CustomAction)" = \
    "$(printf 'SetARPINSTALLLOCATION\t51\tARPINSTALLLOCATION\t[INSTALLDIR]\t')"
check "no Property row for ARPINSTALLLOCATION" test -z "$(property "$msi" ARPINSTALLLOCATION)"
# An action's condition and number in the sequence, as condition|number.
sequenced() { rows "$msi" InstallExecuteSequence | awk -F '\t' -v a="$1" '$1 == a { print $2 "|" $3 }'; }
location=$(sequenced SetARPINSTALLLOCATION)
check "the action runs without a condition" test "${location%%|*}" = "" -a -n "$location"
check "the action runs once the folders are known and before RegisterProduct" \
    test "${location#*|}" -gt "$(sequenced CostFinalize | cut -d '|' -f 2)" -a \
    "${location#*|}" -lt "$(sequenced RegisterProduct | cut -d '|' -f 2)"

"$here/../../tools/msi.sh" "$files" "$version" "$work/again.msi"
"$here/../../tools/msi.sh" "$files" "$higher" "$work/higher.msi"
product_code=$(property "$msi" ProductCode)
higher_code=$(property "$work/higher.msi" ProductCode)
check "the same version built again has the same ProductCode" \
    test "$(property "$work/again.msi" ProductCode)" = "$product_code"
check "a higher version has another ProductCode" test "$higher_code" != "$product_code"

# --- A fresh Wine prefix, kept off the home of whoever runs the tests: no display, HOME and the
# XDG folders in the test's folder, and no menu builder to turn the shortcut and the .txt
# registration into .desktop and MIME files.
unset DISPLAY WAYLAND_DISPLAY
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share \
    XDG_CACHE_HOME=$work/home/.cache XDG_STATE_HOME=$work/home/.local/state \
    XDG_RUNTIME_DIR=$work/home/runtime
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
export WINEPREFIX=$work/wineprefix WINEDEBUG=-all \
    WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree,mshtml="
mkdir -p "$WINEPREFIX"
wineserver --persistent
wineboot --init >>"$work/wine.log" 2>&1

# A GUID as Windows Installer writes it in its own keys: the first three groups reversed, the
# two digits of each byte after them swapped.
packed() {
    local hex=${1//[-\{\}]/} reversed= group i
    for group in 0:8 8:4 12:4; do
        for ((i = ${group%:*} + ${group#*:} - 1; i >= ${group%:*}; i--)); do
            reversed+=${hex:i:1}
        done
    done
    printf '%s%s\n' "$reversed" "$(sed 's/\(.\)\(.\)/\2\1/g' <<<"${hex:16}")"
}
codes=()
windows_path() { printf 'Z:%s' "${1//\//\\}"; }
unix_path() {
    local path=${1#[Cc]:\\}
    printf '%s/drive_c/%s' "$WINEPREFIX" "${path//\\//}"
}
msiexec() { wine msiexec "$@" /qn >>"$work/wine.log" 2>&1; }
refused() { ! msiexec "$@"; }
query() { wine reg query "$@" 2>>"$work/wine.log" | tr -d '\r'; }
export_key() { wine reg export "$1" "$(windows_path "$2")" /y >>"$work/wine.log" 2>&1; }
# The entries of "Installed apps" named Vorel converter: one line each, publisher and version.
entries() {
    query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' /s | awk '
        /^HKEY_/ { if (name == "Vorel converter") print publisher "|" version
                   name = ""; publisher = ""; version = "" }
        $1 == "DisplayName" { sub(/^ *DisplayName +REG_SZ +/, ""); name = $0 }
        $1 == "Publisher" { sub(/^ *Publisher +REG_SZ +/, ""); publisher = $0 }
        $1 == "DisplayVersion" { sub(/^ *DisplayVersion +REG_SZ +/, ""); version = $0 }
        END { if (name == "Vorel converter") print publisher "|" version }'
}
path_entries() {
    query 'HKLM\System\CurrentControlSet\Control\Session Manager\Environment' /v PATH |
        sed -n 's/^ *PATH *REG[_A-Z]* *//p' | tr ';' '\n' | grep -v '^$'
}

# The user's things: a dump and its image beside the install folder, and .txt opened by their
# editor, for the machine and by their own choice.
program_files=$WINEPREFIX/drive_c/Program\ Files
installed=$program_files/Vorel\ converter
mkdir -p "$work/files" "$work/user"
write_fixture "$work/files"
cp "$work/files/dump.txt" "$program_files/board.txt"
cp "$work/files/expected.bin" "$program_files/board.bin"
cp "$work/files/dump.txt" "$work/files/expected.bin" "$work/user/"
printf '%s\r\n' 'Windows Registry Editor Version 5.00' '' \
    '[HKEY_LOCAL_MACHINE\Software\Classes\.txt]' '@="txtfile"' '"Content Type"="text/plain"' '' \
    '[HKEY_LOCAL_MACHINE\Software\Classes\.txt\OpenWithProgids]' '"txtfile"=""' '' \
    '[HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Explorer\FileExts\.txt\UserChoice]' \
    '"ProgId"="txtfile"' '' >"$work/user.reg"
wine reg import "$(windows_path "$work/user.reg")" >>"$work/wine.log" 2>&1
txt_key='HKLM\Software\Classes\.txt'
choice_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\FileExts\.txt'
export_key "$txt_key" "$work/txt-before.reg"
export_key "$choice_key" "$work/choice-before.reg"
path_entries >"$work/path-before"
# Windows Installer's own folder, which every Windows has; Wine makes it at the first install.
mkdir -p "$WINEPREFIX/drive_c/windows/Installer"
find "$WINEPREFIX/drive_c" | sort >"$work/files-before"

# --- Installed.
check "msiexec /i installs quietly" \
    msiexec /i "$(windows_path "$msi")" /l*v "$(windows_path "$work/install.log")"
check "the install folder holds the two programs, README.txt and LICENSE.txt" \
    test "$(ls "$installed" | tr '\n' ' ')" = \
    "LICENSE.txt README.txt vorel-convert.exe vorel-converter.exe "
for name in vorel-converter.exe vorel-convert.exe README.txt LICENSE.txt; do
    check "the installed $name is the packed one" cmp "$installed/$name" "$files/$name"
done
cd "$work/files"
wine 'C:\Program Files\Vorel converter\vorel-convert.exe' dump.txt >>"$work/wine.log" 2>&1
check "the installed vorel-convert.exe converts a dump" cmp dump.bin expected.bin
check "vorel-convert is found on PATH" \
    test "$(wine cmd /c 'vorel-convert --version' 2>>"$work/wine.log" | tr -d '\r')" = \
    "vorel-convert $version_text"
check "PATH holds the install folder, after what was there" \
    test "$(path_entries)" = "$(cat "$work/path-before")"$'\n''C:\Program Files\Vorel converter\'

programs=$(sed -n 's/^Property(S): ProgramMenuFolder = \(.*\)$/\1/p' "$work/install.log" | tail -1)
shortcut=$(unix_path "$programs")/Vorel\ converter.lnk
check "the Start menu holds the shortcut" test -f "$shortcut"
check "the shortcut starts the installed desktop program" \
    grep -qFx 'C:\Program Files\Vorel converter\vorel-converter.exe' <<<"$(strings -a "$shortcut")"
shortcut_icon=$(strings -a -el "$shortcut" | grep -oi '[a-z]:\\.*\.ico$')
check "the shortcut shows the program's icon" test -s "$(unix_path "$shortcut_icon")"

command='"C:\Program Files\Vorel converter\vorel-converter.exe" "%1"'
apps=$(query 'HKLM\Software\Classes\Applications\vorel-converter.exe' /s)
check "Applications\\vorel-converter.exe has its FriendlyAppName" \
    grep -qE '^ +FriendlyAppName +REG_SZ +Vorel converter$' <<<"$apps"
check "Applications\\vorel-converter.exe supports .txt" \
    grep -qE '\\SupportedTypes$' <<<"$(grep -B1 -E '^ +\.txt +REG_SZ' <<<"$apps")"
check "Applications\\vorel-converter.exe opens with the installed program" \
    grep -qF "(Default)    REG_SZ    $command" <<<"$apps"
progid=$(query 'HKLM\Software\Classes\VorelConverter.Dump' /s)
check "the ProgID's command names the installed program" \
    grep -qF "(Default)    REG_SZ    $command" \
    <<<"$(grep -A1 -F 'VorelConverter.Dump\shell\open\command' <<<"$progid")"
check "the ProgID's icon is the program's" \
    grep -qF '(Default)    REG_SZ    "C:\Program Files\Vorel converter\vorel-converter.exe",0' \
    <<<"$(grep -A1 -F 'VorelConverter.Dump\DefaultIcon' <<<"$progid")"
open_with=$(query 'HKCR\.txt\OpenWithProgids')
check ".txt offers the ProgID in Open with" grep -qE '^ +VorelConverter\.Dump +REG_' <<<"$open_with"
check ".txt still offers the user's editor" grep -qE '^ +txtfile +REG_' <<<"$open_with"
check ".txt still opens with the user's editor" \
    grep -qE '^ +\(Default\) +REG_SZ +txtfile$' <<<"$(query 'HKCR\.txt' /ve)"
check "one uninstall entry, with publisher and version" \
    test "$(entries)" = "Vorel converter developers|$version"
check "the entry names the install folder" \
    grep -qFx '    InstallLocation    REG_SZ    C:\Program Files\Vorel converter\' \
    <<<"$(query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' /s)"
check "the entry shows the program's icon" \
    grep -qiE '^ +ProductIcon +REG_SZ +.*\.ico$' \
    <<<"$(query 'HKLM\Software\Classes\Installer\Products' /s)"

# --- Repaired, and installed again.
rm "$installed/vorel-convert.exe" "$installed/README.txt"
check "a repair (what msiexec /fa runs) succeeds" \
    msiexec /i "$(windows_path "$msi")" REINSTALL=ALL REINSTALLMODE=a
check "the repair puts the deleted files back" \
    cmp "$installed/vorel-convert.exe" "$files/vorel-convert.exe"
check "the same package again succeeds" msiexec /i "$(windows_path "$msi")"
check "the same package again leaves one entry" \
    test "$(entries)" = "Vorel converter developers|$version"

# --- Upgraded, then the older version refused.
check "a higher version installs" msiexec /i "$(windows_path "$work/higher.msi")"
check "the higher version leaves one entry, its own" \
    test "$(entries)" = "Vorel converter developers|$higher"
check "the files are still there after the upgrade" cmp "$installed/vorel-convert.exe" \
    "$files/vorel-convert.exe"
check "the lower version is refused" \
    refused /i "$(windows_path "$msi")" /l*v "$(windows_path "$work/lower.log")"
check "the higher version stays installed" \
    test "$(entries)" = "Vorel converter developers|$higher"
check "the refusal is the downgrade check's" grep -q '^Property(S): WIX_DOWNGRADE_DETECTED = {' \
    "$work/lower.log"
check "the refusal has its message" \
    grep -qP '^NOT WIX_DOWNGRADE_DETECTED\t.*newer version of Vorel converter' \
    <<<"$(msiinfo export "$msi" LaunchCondition | tr -d '\r')"

# --- Removed.
check "msiexec /x removes it" msiexec /x "$(windows_path "$work/higher.msi")"
check "no entry left" test -z "$(entries)"
find "$WINEPREFIX/drive_c" | sort >"$work/files-after"
check "every file and folder the install added is gone" \
    diff "$work/files-before" "$work/files-after"
export_key "$txt_key" "$work/txt-after.reg"
export_key "$choice_key" "$work/choice-after.reg"
check "the machine's .txt association is as it was" cmp "$work/txt-before.reg" "$work/txt-after.reg"
check "the user's .txt choice is as it was" cmp "$work/choice-before.reg" "$work/choice-after.reg"
check "PATH is as it was" test "$(path_entries)" = "$(cat "$work/path-before")"
# The whole registry, as the Wine server writes it to the prefix's files when it ends: nothing
# names the program, or either product in the plain or the packed form Windows Installer's own
# keys use.
wineserver --kill
wineserver --wait
for code in "$product_code" "$higher_code"; do
    codes+=(-e "${code:1:36}" -e "$(packed "$code")")
done
for hive in system.reg user.reg userdef.reg; do
    check "no key or value of the program left in $hive" \
        test -z "$(grep -iF -e vorel "${codes[@]}" "$WINEPREFIX/$hive")"
done
check "the dump beside the install folder stays" \
    cmp "$program_files/board.txt" "$work/user/dump.txt"
check "the image beside the install folder stays" \
    cmp "$program_files/board.bin" "$work/user/expected.bin"

echo "packages (Windows installer): $passes passed, $failures failed"
[ "$failures" -eq 0 ]
