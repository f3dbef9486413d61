# Sourced by the package tests: `write_fixture DIR` writes dump.txt, a small dump with a data line
# in upper case, an STE line and a data line in lower case followed by text to ignore, and
# expected.bin, the image it describes, made here byte by byte rather than by the program.
write_fixture() {
    printf '%s\n' '00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F  ................' 'STE' \
        'f0 e1 d2 c3 b4 a5 96 87 78 69 5a 4b 3c 2d 1e 0f  text after the pairs' >"$1/dump.txt"
    {
        printf '\x00\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e\x0f'
        head -c 256 /dev/zero
        printf '\xf0\xe1\xd2\xc3\xb4\xa5\x96\x87\x78\x69\x5a\x4b\x3c\x2d\x1e\x0f'
    } >"$1/expected.bin"
}
