#pragma once

#include <string>
#include <sys/types.h>

namespace vorel {

// The file an image replaces, as the access it gave is read from it: `fd` open on it, or, where
// the caller may write the file but not read it, `path`, a name that leads to it (an O_PATH
// descriptor's entry under /proc/self/fd), read through the path functions.
struct ReplacedFile {
    int fd = -1;
    std::string path;
};

// Puts the access list (POSIX ACL) of `from` on `to`, the file that is to take its place, before
// its mode is set: with an access list the mode's group bits are the list's mask, and copied on
// their own they would give the owning group what only the mask allowed. Named users and groups
// keep exactly their entries; an access list that `to` inherited from its folder's default list
// is replaced. Where the file system has no access lists, nothing happens and the mode carries
// everything. An access list that cannot be read or put on `to` is an error, "The output's access
// list could not be kept; not replaced": a file silently wider than before is worse than no image.
// Returns what the owning group could do with `from` (whose mode is `mode`): the mode's group bits,
// or with a list beyond them, its owning group's entry within the mask.
mode_t keepAccessList(const ReplacedFile& from, int to, mode_t mode, const std::string& shownPath);

// Puts the extended attributes of `from` on `to`, but for the access lists (see above) and
// security.capability: a privilege does not move onto new contents, as set-user-ID bits do not
// move to another owner. A security.* attribute the caller may not set (a label only the system
// may give) is left to what the file got anyway; any other attribute that cannot be kept is an
// error, "The output's extended attributes could not be kept; not replaced". Nothing happens
// where the file system has no extended attributes.
void keepExtendedAttributes(const ReplacedFile& from, int to, const std::string& shownPath);

} // namespace vorel
