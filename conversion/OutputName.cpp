/*
 * Proposes names for a converted file from its input path: the last path component, found after
 * the last separator, loses everything from its last '.' and gets ".bin" or ".txt"; folderOf
 * returns the part that precedes that component.
 */
#include "conversion/OutputName.h"

namespace vorel {

namespace {

// The index just past the last separator, or 0 when there is none: "a/b.c" with "/" gives 2.
std::size_t nameStart(std::string_view path, std::string_view separators) {
    const std::size_t last = path.find_last_of(separators);
    return last == std::string_view::npos ? 0 : last + 1;
}

std::string withExtension(std::string_view inputPath, std::string_view separators,
                          std::string_view extension) {
    std::string_view name = inputPath.substr(nameStart(inputPath, separators));
    // Only the last dot counts, so "x.tar.gz" becomes "x.tar.bin", and ".profile" becomes ".bin".
    const std::size_t dot = name.rfind('.');
    if (dot != std::string_view::npos)
        name = name.substr(0, dot);
    return std::string(name) + std::string(extension);
}

} // namespace

std::string proposedOutputName(std::string_view inputPath, std::string_view separators) {
    return withExtension(inputPath, separators, ".bin");
}

std::string proposedDumpName(std::string_view inputPath, std::string_view separators) {
    return withExtension(inputPath, separators, ".txt");
}

std::string folderOf(std::string_view path, std::string_view separators) {
    return std::string(path.substr(0, nameStart(path, separators)));
}

} // namespace vorel
