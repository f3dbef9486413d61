#pragma once

#include "platform/posix/Descriptor.h"

#include <string>

namespace vorel {

// Where an output path leads, settled once: the folder that holds the final name (open, so that
// a folder renamed or swapped later cannot redirect anything made in it) and that name, which is
// no symbolic link.
struct OutputPath {
    Descriptor folder;
    std::string name;
    // The folder as messages show it: the path's and the links' folder parts, ending in '/', or
    // empty for the current folder.
    std::string shownFolder;
};

// Follows `path` one component at a time, as open() would, with each symbolic link (in a folder
// part or at the end) read and followed once, here and no later. A link is followed only where
// the kernel's protected-link rule (fs.protected_symlinks) lets open() follow it, whatever the
// machine's setting: not a link in a sticky folder that anyone may write, unless the link belongs
// to the caller or to the folder's owner. Such a link is "File access denied". A path that ends
// in a folder is "File access denied" too; a missing folder part "Invalid filename". Errors name
// `path`.
OutputPath resolveOutputPath(const std::string& path);

} // namespace vorel
