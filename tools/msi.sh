#!/usr/bin/env bash
# Builds the Windows installer from packaging/vorel-converter.wxs with wixl (msitools), then adds
# with msibuild what wixl leaves out (see the .wxs):
#   tools/msi.sh FOLDER VERSION OUTPUT
# FOLDER holds vorel-converter.exe, vorel-convert.exe, README.txt, LICENSE.txt and vorel.ico;
# VERSION is the version Windows Installer compares, three numbers (2.1.0).
set -eu
if [ $# -ne 3 ]; then
  echo "usage: tools/msi.sh FOLDER VERSION OUTPUT" >&2
  exit 2
fi
version=$2
output=$(realpath -m "$3")
root=$(cd "$(dirname "$0")/.." && pwd)
# wixl takes only relative paths of the files it packs.
cd "$1"
wxs=$root/packaging/vorel-converter.wxs

# The UpgradeCode of the .wxs: the same for every version, so that each one finds the others.
upgrade_code=$(sed -n 's/.*UpgradeCode="\([0-9A-F-]*\)".*/\1/p' "$wxs")

# The ProductCode: the same package version always gets the same one, so that the package run
# again finds its own product installed (a repair, never a second entry), and another version
# another one (an upgrade). A name-based UUID (RFC 4122 version 5: SHA-1 of the namespace's 16
# bytes and the name) of the version, in the UpgradeCode's namespace.
product_code() {
  local hash
  hash=$({
    printf '%s' "${upgrade_code//-/}" | xxd -r -p
    printf 'vorel-converter %s' "$1"
  } | sha1sum)
  local variant=$(((0x${hash:16:1} & 0x3) | 0x8))
  printf '%s-%s-5%s-%x%s-%s\n' "${hash:0:8}" "${hash:8:4}" "${hash:13:3}" "$variant" \
    "${hash:17:3}" "${hash:20:12}" | tr a-f A-F
}

wixl -a x64 -D Version="$version" -D ProductCode="$(product_code "$version")" \
  -D SourceDir=. -o "$output" "$wxs"

# vorel-convert.exe's folder on the system PATH, appended ("[~];" keeps what is there) and taken
# away again on removal ("=-*": set at install, removed at uninstall, the system's variable).
# wixl has no Environment element: the table and the two standard actions, at their usual places
# in the sequence, are added to the built package.
tables=$(mktemp -d "$output.XXXXXX")
trap 'rm -rf "$tables"' EXIT
printf '%s\t%s\t%s\t%s\r\n' \
  Environment Name Value Component_ \
  s72 l255 L255 s72 \
  Environment Environment '' '' \
  SystemPath '=-*PATH' '[~];[INSTALLDIR]' CommandLineProgram |
  sed 's/\t*\r$/\r/' >"$tables/Environment.idt"
sequence="INSERT INTO InstallExecuteSequence (Action, Sequence) VALUES"
msibuild "$output" -i "$tables/Environment.idt" \
  -q "$sequence ('RemoveEnvironmentStrings', 3300)" -q "$sequence ('WriteEnvironmentStrings', 5200)"

# What WiX reads from each program's version record and wixl does not: the file version and the
# languages of its translations (decimal LANGIDs), which make it a versioned file to Windows
# Installer. A versioned file has no MsiFileHash row; the texts keep theirs.
windres=$(command -v x86_64-w64-mingw32-windres || command -v windres)
version_record() { # program: "VERSION LANGUAGES", from the record as windres reads it back
  local version languages= language
  version=$("$windres" -J coff -O rc -i "$1" |
    sed -n 's/^ *FILEVERSION *\([0-9]*\), *\([0-9]*\), *\([0-9]*\), *\([0-9]*\)$/\1.\2.\3.\4/p')
  # "Translation" holds pairs of a language and a code page.
  for language in $("$windres" -J coff -O rc -i "$1" |
    sed -n 's/^ *VALUE "Translation", *//p' | tr -d ' ' | tr ',' '\n' | sed -n 'p;n'); do
    languages+=${languages:+,}$((language))
  done
  echo "$version $languages"
}
updates=()
for file in vorel-converter.exe vorel-convert.exe; do
  read -r file_version languages <<<"$(version_record "$file")"
  if [ -z "$file_version" ] || [ -z "$languages" ]; then
    echo "tools/msi.sh: no version record in $file" >&2
    exit 1
  fi
  key=${file//-/_}
  updates+=(-q "UPDATE File SET Version = '$file_version', Language = '$languages' WHERE File = '$key'"
    -q "DELETE FROM MsiFileHash WHERE File_ = '$key'")
done
# wixl ignores Absent="disallow" (msidbFeatureAttributesUIDisallowAbsent, 16).
msibuild "$output" "${updates[@]}" -q "UPDATE Feature SET Attributes = 16 WHERE Feature = 'Programs'"
