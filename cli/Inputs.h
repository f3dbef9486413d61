#pragma once

#include "platform/Error.h"
#include "platform/FileSystem.h"

#include <optional>
#include <string>
#include <vector>

namespace vorel::cli {

// One INPUT as the run takes it: a name to convert, or a failure to report in its place.
struct Input {
    std::string name;
    std::optional<Error> failure;
};

// The INPUTs of the command line, in order, with wildcards expanded where the file layer does it
// (Windows): a pattern becomes the files it matches, or "No file matches." for it. Elsewhere each
// INPUT stays as it is.
std::vector<Input> expandInputs(FileSystem& files, const std::vector<std::string>& given);

} // namespace vorel::cli
