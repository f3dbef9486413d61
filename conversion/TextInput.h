#pragma once

#include "platform/FileSystem.h"

#include <cstddef>
#include <memory>
#include <string>

namespace vorel {

// How a dump text is written, settled from its start.
//
//  - A byte-order mark at the very start names the encoding and is no part of the text: EF BB BF
//    is UTF-8, read as 8-bit text; FF FE and FE FF are UTF-16, little- and big-endian. Without a
//    mark the text is 8-bit. A mark anywhere else is ordinary text.
//  - In UTF-16 each code unit is one character, and one column. A unit above 0xFF (and a lone
//    last byte) is no hex digit, no blank and no framing character: it is handed on as
//    kWideCharacter, which is none of those either.
//  - The text has CR line ends when its first kFormWindow characters hold a CR but no LF. Every
//    other text has LF or CR LF line ends: a text whose first line is longer than the window and
//    holds a lone CR is one of them, as nothing of its line ends has been seen.
struct TextForm {
    enum class Encoding { EightBit, Utf16Le, Utf16Be };
    Encoding encoding = Encoding::EightBit;
    bool crLineEnds = false;
    std::size_t markSize = 0; // bytes of the byte-order mark before the text
};

inline constexpr std::size_t kFormWindow = 65536;
inline constexpr char kWideCharacter = static_cast<char>(0xFF);

// The characters of a dump text, one byte each, whatever its encoding: the reader's view of the
// file. Made, it has read the start of the file and knows the text's form.
class TextInput {
public:
    explicit TextInput(InputFile& file);

    const TextForm& form() const { return form_; }

    // Reads up to `size` characters; returns 0 only at the end of the text.
    std::size_t read(char* buffer, std::size_t size);

private:
    std::size_t readFile(char* buffer, std::size_t size);
    std::size_t readUtf16(char* buffer, std::size_t size);

    InputFile& file_;
    TextForm form_;
    bool fileDone_ = false;
    std::string head_; // the characters read to settle the form, not yet handed on
    std::size_t headPos_ = 0;
    // UTF-16: the bytes of a read, and a unit's first byte waiting for its second.
    std::unique_ptr<char[]> raw_;
    bool carry_ = false;
    char carried_ = 0;
};

} // namespace vorel
