#pragma once

#include "platform/Error.h"

#include <string>
#include <string_view>

namespace vorel::cli {

// "vorel-convert: FILE: message." on one line, the name shown escaped.
std::string errorLine(const Error& error);
// "vorel-convert: what is wrong", the usage and the hint, for a wrong command line.
std::string usageErrorText(std::string_view problem);

} // namespace vorel::cli
