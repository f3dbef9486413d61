#pragma once

#include <string>
#include <string_view>

namespace vorel {

// The name proposed for the image: the last component of `inputPath` (what follows the last of
// `separators`) with its extension, what follows the last '.', replaced by ".bin"; a component
// without '.' gets ".bin" appended. No folder: a dot in a folder name is no extension.
std::string proposedOutputName(std::string_view inputPath, std::string_view separators);
// The same with ".txt", the dump text's extension: the name proposed for the dump of an image.
std::string proposedDumpName(std::string_view inputPath, std::string_view separators);

// The folder part of `path`, up to and including its last separator; empty for a bare name.
std::string folderOf(std::string_view path, std::string_view separators);

} // namespace vorel
