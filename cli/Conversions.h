#pragma once

#include "cli/DoneLine.h"
#include "conversion/Job.h"
#include "platform/Console.h"
#include "platform/FileSystem.h"

#include <optional>
#include <string>
#include <vector>

namespace vorel::cli {

// What each INPUT of a run is for, and how it is done.
struct Task {
    Direction direction = Direction::ToImage;
    Settings settings;         // of every run; its progress is the run's own
    bool showProgress = false; // a progress line on stderr
    bool force = false;        // a regular file that was there before the run may be replaced
    bool verbose = false;      // a line on stderr for each INPUT done
};

// The INPUTs of one command line, each a Job run one after another. Each output, the standard
// output included, is checked before anything is written to it:
// - an output that an earlier INPUT of the run wrote is not replaced (a.txt and a.dat both propose
//   a.bin: the second fails);
// - an image never replaces another INPUT of the same run (`vorel-convert dump dump.bin` leaves
//   dump.bin to be converted in its turn), nor its own (the standard output appended to the dump);
// - a regular file that was there before the run is kept unless Task::force says to replace it.
// Files are compared by identity, so a link, another path or a redirection of the standard
// output to the same file is caught.
// The same holds for dumps written (-d); a test (-t) writes nothing and only reads.
class Conversions {
public:
    // `files` maps "-" to the standard streams (see StandardStreams).
    Conversions(Console& console, FileSystem& files, const std::vector<std::string>& inputs,
                const Task& task);

    // Converts `input` into `output`, or beside it under the proposed name; "-" as input writes
    // the standard output unless `output` says otherwise. Returns false after a failure, which it
    // has reported on stderr. A test reads `input` and ignores `output`.
    bool convert(const std::string& input, const std::optional<std::string>& output);

private:
    std::string outputFor(const std::string& input, const std::optional<std::string>& output,
                          const std::string& proposedName) const;
    std::optional<FileIdentity> inputIdentity(const std::string& input);
    std::optional<FileIdentity> outputIdentity(const std::string& output);
    std::optional<FileIdentity> checkOutput(const std::string& input, const std::string& output);
    void remember(const std::string& output, std::optional<FileIdentity> before);
    JobResult run(const std::string& input, const std::optional<std::string>& output,
                  Progress* progress);
    void report(const std::string& line);

    Console& console_;
    FileSystem& files_;
    Task task_;
    // Each output written, as it was before the run replaced it and as it is after: the standard
    // output may still be the file that a replaced name led to.
    std::vector<FileIdentity> written_;
    std::vector<std::string> writtenPaths_;
    std::vector<FileIdentity> inputs_;
};

} // namespace vorel::cli
