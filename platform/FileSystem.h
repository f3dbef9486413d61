#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorel {

// The file layer the conversion runs on. Every operation but remove() reports a failure by throwing
// vorel::Error with the system's code and the user's text; remove() is the clean-up of a failure
// path and must not mask the error that caused it.

// A file opened for reading, binary, shared so that other programs may read it but neither write
// nor delete it while it is open.
class InputFile {
public:
    virtual ~InputFile() = default;
    // Reads up to `size` bytes; returns 0 only at the end of the file.
    virtual std::size_t read(void* buffer, std::size_t size) = 0;
    virtual void close() = 0;
    virtual const std::string& path() const = 0;
    // The size in bytes where the system knows it (a regular file); nullopt for a pipe.
    virtual std::optional<std::uint64_t> size() const { return std::nullopt; }
    // Whether readAt() works: a regular file opened by its name, whose bytes may be read at any
    // offset, from several threads at once (a file whose reads call back into the frame, to keep
    // its window alive while a read waits, must say false). Not the standard input, whose start may
    // lie anywhere.
    virtual bool readsAtOffsets() const { return false; }
    // Reads up to `size` bytes from `offset` on; returns 0 only at or past the end of the file.
    // Where read() goes on after it is not said (Windows moves the file pointer): a file is read
    // either in turn or at offsets.
    virtual std::size_t readAt(void* buffer, std::size_t size, std::uint64_t offset);
};

// A file opened for writing, binary, with the same sharing as an input. Writes go straight to the
// system: callers hand it large blocks (see BufferedWriter).
class OutputFile {
public:
    virtual ~OutputFile() = default;
    virtual void write(const void* data, std::size_t size) = 0;
    virtual void close() = 0;
    virtual const std::string& path() const = 0;

    // Where the file can hold holes (a regular file on POSIX), the size of the blocks a hole is
    // made of; 0 where every byte must be written (a device, a FIFO, standard output, Windows).
    virtual std::size_t holeBlockSize() const { return 0; }
    // Appends `size` zero bytes, leaving a hole where holeBlockSize() says the file can; the file
    // ends after them even when nothing follows. Elsewhere, and by default, they are written.
    virtual void skipZeros(std::size_t size);
};

// Where one image goes, settled once before the conversion. A regular file is replaced through a
// temporary file beside it, which takes its place only on commit(); a device, a FIFO or the
// standard output is written straight to. Destroyed without commit(), the target is discarded:
// the temporary file is removed and an existing file at the target stays exactly as it was.
class OutputTarget {
public:
    virtual ~OutputTarget() = default;
    // Where the bytes go.
    virtual OutputFile& file() = 0;
    // After file().close(): puts the image in place of the target, in one step.
    virtual void commit() = 0;
    // The target as the user named it; errors name it.
    virtual const std::string& path() const = 0;
    // What the target could not keep of the file it replaces, and what it gave instead (a mode
    // narrowed where the group could not be kept), for the frame to say; empty where nothing.
    virtual const std::string& notice() const {
        static const std::string nothing;
        return nothing;
    }
};

// One file, whatever path reaches it: through a symbolic link, "..", or another hard link.
struct FileIdentity {
    std::uint64_t volume = 0;
    std::uint64_t file = 0;
    bool operator==(const FileIdentity& other) const {
        return volume == other.volume && file == other.file;
    }
};

// How errors and messages name the standard streams.
inline constexpr char kStandardInputName[] = "(standard input)";
inline constexpr char kStandardOutputName[] = "(standard output)";

class FileSystem {
public:
    virtual ~FileSystem() = default;

    virtual std::unique_ptr<InputFile> openRead(const std::string& path) = 0;
    virtual std::unique_ptr<InputFile> openStandardInput() = 0;
    virtual bool exists(const std::string& path) = 0;
    // The file `path` names, links followed; nullopt when there is none, or where the system
    // cannot tell (callers then compare the paths).
    virtual std::optional<FileIdentity> identify(const std::string& path) {
        (void)path;
        return std::nullopt;
    }
    // Whether `path` leads (links followed) to a regular file: one that an image replaces through
    // a temporary file, not a device, a FIFO or a folder. By default, whether anything is there.
    virtual bool isRegularFile(const std::string& path) { return exists(path); }
    // The files behind the standard input and output where they are regular files (on Windows,
    // disk files), so that they can be compared with the files a run reads and writes; nullopt for
    // a pipe, a terminal or a device.
    virtual std::optional<FileIdentity> identifyStandardInput() { return std::nullopt; }
    virtual std::optional<FileIdentity> identifyStandardOutput() { return std::nullopt; }
    // The files that `input` names with wildcards, where the system leaves their expansion to the
    // program (Windows: "*" and "?" in the last component), sorted; empty when none matches.
    // nullopt where `input` is no pattern, and always on POSIX, whose shells expand them.
    virtual std::optional<std::vector<std::string>> expandWildcards(const std::string& input) {
        (void)input;
        return std::nullopt;
    }

    // The target for the image of `input`. Fails as creating `target` for writing would, without
    // touching it: a read-only file gives "File access denied", and a target that is the open
    // `input` itself the sharing violation.
    virtual std::unique_ptr<OutputTarget> openOutput(const std::string& target,
                                                     const InputFile& input) = 0;
    virtual std::unique_ptr<OutputTarget> openStandardOutput() = 0;

    // `path` as the system resolves it, made full against the current folder, so that it still
    // names the same file after the current folder changed. On Windows, GetFullPathNameW's form,
    // which also drops the trailing dots and spaces that Windows ignores in a name ("d.txt." opens
    // d.txt). By default, and where no such form can be made, `path` as given: POSIX keeps every
    // name as written, and nothing in the programs changes their current folder there.
    virtual std::string resolvedPath(const std::string& path) { return path; }

    // The characters that end a folder part of a path: "/" on POSIX, "\\/:" on Windows.
    virtual std::string_view folderSeparators() const = 0;
};

// What the outputs of a file layer receive: an image, raw bytes that no terminal is given; or
// text, a dump, which may go to a terminal as to any other output.
enum class OutputContent { Image, Text };

// When an image in a temporary file is flushed to the disk, before it takes the output's name: a
// file that replaces another always is, so that a crash or a failing disk never swaps the old
// image for one the disk has not taken; a new name only when asked (then its name is flushed too).
enum class Flush { BeforeReplacing, Always };

// The file layer of the system the program runs on.
std::unique_ptr<FileSystem> makeNativeFileSystem(OutputContent content = OutputContent::Image,
                                                 Flush flush = Flush::BeforeReplacing);

} // namespace vorel
