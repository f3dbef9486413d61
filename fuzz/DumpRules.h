#pragma once

#include "conversion/DumpWriter.h"

#include <string>

namespace vorel::fuzz {

// The first way `text` breaks the rules of the dump of `image`, or empty when it keeps them all.
// Written from the rules alone, sharing no code with the writer: the reference it is held to.
std::string ruleBroken(const std::string& image, const std::string& text, LineEnding ending);

} // namespace vorel::fuzz
