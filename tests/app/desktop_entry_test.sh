#!/usr/bin/env bash
# The desktop entry is offered through "Open with" but can never become the program that opens
# text files by default: GIO, in data and configuration folders of the test's own (no
# mimeapps.list, so the choice is GIO's), in the set-ups where an entry for text/plain took over
# from the only text editor: the entry in an earlier data folder than the editor's, the entry in
# ~/.local with update-desktop-database run, and the entry beside the editor. A control entry that
# declares text/plain shows that the set-ups do hand the default to such an entry.
#   desktop_entry_test.sh DESKTOP_ENTRY
set -u
. "$(dirname "${BASH_SOURCE[0]}")/../support/check.sh"
entry=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The tools' complaints about the bare set-ups go to a log in this folder, never to a system node.
discarded=$work/discarded.log

check "the entry is valid" desktop-file-validate "$entry"
check "the entry has keywords" grep -q '^Keywords=..*;$' "$entry"

# Text and its subtypes, as a file manager sees a README, a CSV file, a C source, a script.
types=(text/plain text/markdown text/csv text/x-csrc application/x-shellscript)

editor_entry() {
    printf '%s\n' '[Desktop Entry]' 'Type=Application' 'Name=Text Editor' 'Exec=editor %F' \
        'Categories=Utility;TextEditor;' 'MimeType=text/plain;'
}

# Prints, for each type, the entry GIO picks as its default in the set-up, with `candidate` as
# vorel-converter.desktop.
defaults() { # candidate, set-up
    local root=$work/$2
    rm -rf "$root"
    mkdir -p "$root/bin" "$root/home/.local/share/applications" "$root/early/applications" \
        "$root/system/applications" "$root/config"
    # GIO offers an entry only when its program is on PATH.
    printf '#!/bin/sh\n' >"$root/bin/vorel-converter"
    cp "$root/bin/vorel-converter" "$root/bin/editor"
    chmod +x "$root/bin/vorel-converter" "$root/bin/editor"
    editor_entry >"$root/system/applications/editor.desktop"
    local folder
    case $2 in
    earlier) folder=$root/early/applications ;;
    local) folder=$root/home/.local/share/applications ;;
    beside) folder=$root/system/applications ;;
    esac
    cp "$1" "$folder/vorel-converter.desktop"
    for folder in "$root/home/.local/share/applications" "$root/early/applications" \
        "$root/system/applications"; do
        update-desktop-database "$folder" 2>>"$discarded"
    done
    local type
    for type in "${types[@]}"; do
        env HOME="$root/home" PATH="$root/bin:$PATH" XDG_DATA_HOME="$root/home/.local/share" \
            XDG_DATA_DIRS="$root/early:$root/system:$work/shared" XDG_CONFIG_HOME="$root/config" \
            XDG_CONFIG_DIRS="$root/config" gio mime "$type" 2>>"$discarded" | head -n 1
    done
}

# The system's MIME database, which says which type is a subtype of another, without the system's
# desktop entries.
mkdir "$work/shared"
ln -s /usr/share/mime "$work/shared/mime"

# The entry as shipped, and the control: the same entry offered for text/plain.
sed 's/^MimeType=.*//' "$entry" >"$work/control.desktop"
echo 'MimeType=text/plain;' >>"$work/control.desktop"

for setup in earlier local beside; do
    shipped=$(defaults "$entry" "$setup")
    check "$setup: never the default for text" test -z "$(grep vorel-converter <<<"$shipped")"
    control=$(defaults "$work/control.desktop" "$setup")
    if [ "$setup" != beside ]; then
        check "$setup: the set-up hands text to an entry declaring text/plain" \
            test "$(grep -c 'vorel-converter.desktop$' <<<"$control")" -eq "${#types[@]}"
    fi
done

echo "$passes passed, $failures failed"
[ "$failures" -eq 0 ]
