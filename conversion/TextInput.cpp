#include "conversion/TextInput.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

namespace vorel {

namespace {

// Bytes of a UTF-16 text read at a time.
constexpr std::size_t kRawSize = std::size_t{1} << 16;

bool startsWith(std::string_view bytes, std::string_view mark) {
    return bytes.substr(0, mark.size()) == mark;
}

// One character for each of the `units` code units at `bytes`.
void narrowUnits(const char* bytes, std::size_t units, TextForm::Encoding encoding, char* out) {
    const std::size_t high = encoding == TextForm::Encoding::Utf16Le ? 1 : 0;
    for (std::size_t i = 0; i < units; ++i) {
        const char* unit = bytes + 2 * i;
        out[i] = unit[high] == 0 ? unit[1 - high] : kWideCharacter;
    }
}

} // namespace

TextInput::TextInput(InputFile& file) : file_(file) {
    // Room for the longest mark and the window in UTF-16, made as it fills: as much as the file
    // holds where its size is known (and a byte more, to see its end), the rest only if it grew. A
    // small file costs no window's worth of memory to fill.
    std::string bytes;
    std::size_t size = 0;
    const std::optional<std::uint64_t> known = file.size();
    const auto readUpTo = [this, &bytes, &size, known](std::size_t want) {
        while (size < want && !fileDone_) {
            if (size == bytes.size()) {
                const bool holdsLess = known && *known < want && size <= *known;
                bytes.resize(holdsLess ? static_cast<std::size_t>(*known) + 1 : want);
            }
            size += readFile(&bytes[size], std::min(want, bytes.size()) - size);
        }
    };
    readUpTo(3);
    const std::string_view start(bytes.data(), size);
    std::size_t markSize = 0;
    if (startsWith(start, "\xEF\xBB\xBF")) {
        markSize = 3;
    } else if (startsWith(start, "\xFF\xFE")) {
        markSize = 2;
        form_.encoding = TextForm::Encoding::Utf16Le;
    } else if (startsWith(start, "\xFE\xFF")) {
        markSize = 2;
        form_.encoding = TextForm::Encoding::Utf16Be;
    }

    form_.markSize = markSize;
    if (form_.encoding == TextForm::Encoding::EightBit) {
        readUpTo(markSize + kFormWindow);
        head_.assign(bytes, markSize, size - markSize);
    } else {
        raw_.reset(new char[kRawSize]);
        readUpTo(markSize + 2 * kFormWindow);
        const std::size_t units = (size - markSize) / 2;
        head_.resize(units);
        narrowUnits(bytes.data() + markSize, units, form_.encoding, head_.data());
        if ((size - markSize) % 2 != 0) {
            carry_ = true;
            carried_ = bytes[size - 1];
        }
    }

    const std::string_view window = std::string_view(head_).substr(0, kFormWindow);
    form_.crLineEnds = window.find('\r') != window.npos && window.find('\n') == window.npos;
}

std::size_t TextInput::read(char* buffer, std::size_t size) {
    if (headPos_ < head_.size()) {
        const std::size_t count = std::min(size, head_.size() - headPos_);
        std::memcpy(buffer, head_.data() + headPos_, count);
        headPos_ += count;
        if (headPos_ == head_.size()) {
            std::string().swap(head_);
            headPos_ = 0;
        }
        return count;
    }
    if (form_.encoding == TextForm::Encoding::EightBit)
        return readFile(buffer, size);
    return readUtf16(buffer, size);
}

// Once the file has said it is at its end, it is not asked again: a terminal would wait for a
// second end.
std::size_t TextInput::readFile(char* buffer, std::size_t size) {
    if (fileDone_)
        return 0;
    const std::size_t count = file_.read(buffer, size);
    fileDone_ = count == 0;
    return count;
}

std::size_t TextInput::readUtf16(char* buffer, std::size_t size) {
    for (;;) {
        const std::size_t want = std::min(size, kRawSize / 2) * 2;
        std::size_t have = 0;
        if (carry_) {
            raw_[have++] = carried_;
            carry_ = false;
        }
        const std::size_t count = readFile(raw_.get() + have, want - have);
        if (count == 0) {
            if (have == 0)
                return 0;
            buffer[0] = kWideCharacter; // a lone last byte
            return 1;
        }
        have += count;
        narrowUnits(raw_.get(), have / 2, form_.encoding, buffer);
        if (have % 2 != 0) {
            carry_ = true;
            carried_ = raw_[have - 1];
        }
        if (have / 2 > 0)
            return have / 2;
    }
}

} // namespace vorel
