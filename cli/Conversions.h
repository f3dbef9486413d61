#pragma once

#include "conversion/DecoderPath.h"
#include "platform/Console.h"
#include "platform/FileSystem.h"

#include <optional>
#include <string>
#include <vector>

namespace vorel::cli {

// The INPUTs of one command line, converted one after another through the desktop program's
// conversion run, with the command line answering in place of its two dialogs. Remembers the
// outputs it wrote, so that a later INPUT whose image would go to one of them (a.txt and a.dat
// both propose a.bin) fails instead of replacing it; and an image never replaces another INPUT of
// the same run (`vorel-convert dump dump.bin` leaves dump.bin to be converted in its turn).
class Conversions {
public:
    // `files` maps "-" to the standard streams (see StandardStreams).
    Conversions(Console& console, FileSystem& files, DecoderPath decoder, bool showProgress,
                const std::vector<std::string>& inputs);

    // Converts `input` into `output`, or beside it under the proposed name; "-" as input writes
    // the standard output unless `output` says otherwise. Returns false after a failure, which it
    // has reported on stderr.
    bool convert(const std::string& input, const std::optional<std::string>& output);

private:
    std::string outputFor(const std::string& input, const std::optional<std::string>& output,
                          const std::string& proposedName) const;
    bool writtenBefore(const std::string& output);
    bool anotherInput(const std::string& output, const std::string& input);
    void remember(const std::string& output);
    void report(const std::string& line);

    Console& console_;
    FileSystem& files_;
    DecoderPath decoder_;
    bool showProgress_;
    std::vector<FileIdentity> written_;
    std::vector<std::string> writtenPaths_;
    std::vector<FileIdentity> inputs_;
};

} // namespace vorel::cli
