#pragma once

#include "platform/FileSystem.h"

#include <memory>
#include <optional>
#include <string>

namespace vorel {

// The target of `path` for the image of a dump that is `input` (nullopt when it is no file that
// could be written over: a pipe). Settled once, here, with the path's links followed and the file
// at the end checked:
// - nothing there, or a regular file: the image goes to a temporary file beside it, in the same
//   folder, which replaces the target on commit() if the name still leads to what was checked
//   here (see ReplacingTarget in PosixTargets.cpp), flushed to the disk first as `flush` says;
// - a character or block device, a FIFO: written straight to, the node left as it is;
// - a socket, a folder, the input itself: refused; and a terminal, unless `content` is text.
std::unique_ptr<OutputTarget> openPosixTarget(const std::string& path,
                                              std::optional<FileIdentity> input,
                                              OutputContent content = OutputContent::Image,
                                              Flush flush = Flush::BeforeReplacing);

// The standard output, written straight to; refused when it is a terminal, unless `content` is
// text. A closed pipe ends the program.
std::unique_ptr<OutputTarget> openPosixStandardOutput(OutputContent content = OutputContent::Image);

} // namespace vorel
