#pragma once

#include "conversion/DecoderPath.h"
#include "conversion/DumpCounts.h"
#include "conversion/DumpWriter.h"
#include "conversion/Progress.h"
#include "conversion/ReadingPlan.h"
#include "platform/FileSystem.h"

#include <memory>
#include <string>

namespace vorel {

enum class RunOutcome { Converted, Cancelled };

// What a frame chooses for a run. The defaults are what a user gets; the other paths and ways
// give the same result and exist to compare them.
struct Settings {
    DecoderPath path = DecoderPath::Best;   // how a dump's lines are decoded, an image's encoded
    Reading reading;                        // how a dump is read (ReadingPlan.h)
    Progress* progress = nullptr;           // hears of each read or chunk; may stop the run
    LineEnding lineEnding = LineEnding::Lf; // of a dump written
};

struct JobResult {
    RunOutcome outcome = RunOutcome::Cancelled;
    DumpCounts counts;  // what the input held (or was given as a dump); all zero after a cancel
    std::string notice; // the target's (OutputTarget::notice()), once it is in place
};

class JobRun;

// One input and what becomes of it: a dump text converted into its image (writeImage), an image
// written as a dump (writeDump), or a dump decoded with nothing kept (test). Every run ends the
// same way: a failure throws vorel::Error, named after the input where it names no file, and
// leaves the target as it was (an OutputTarget is replaced only on commit); a stop asked through
// Settings::progress is a cancel, with the same guarantee; otherwise the input is closed (which
// tells whether it changed while it was read), the target closed and put in place. A dump that
// breaks the format while it also changed reports the change, the cause.
class Job {
public:
    // Opens `path` through `files`; errors and proposed names come from the path.
    Job(FileSystem& files, const std::string& path);
    // An input that the frame opened, with no path (a browser's file): `name` is what errors
    // call it and what the proposed names are made of.
    Job(std::unique_ptr<InputFile> input, std::string name);

    InputFile& input() { return *input_; }
    const std::string& name() const { return name_; }
    // The names proposed for the outputs, without a folder: NAME.bin for the image of a dump,
    // NAME.txt for the dump of an image (OutputName.h).
    std::string imageName() const;
    std::string dumpName() const;
    // An image whose size is known and no multiple of 16 has no dump: throws that error (named
    // after the input), before a frame asks where the dump goes.
    void checkImageLength() const;

    // The whole run, to its end: the loop of a JobRun.
    JobResult writeImage(std::unique_ptr<OutputTarget> target, const Settings& settings = {});
    JobResult writeDump(std::unique_ptr<OutputTarget> target, const Settings& settings = {});
    JobResult test(const Settings& settings = {});

    // The same runs, driven a step at a time by the frame. The Job must outlive the run.
    std::unique_ptr<JobRun> startImage(std::unique_ptr<OutputTarget> target,
                                       const Settings& settings = {});
    std::unique_ptr<JobRun> startDump(std::unique_ptr<OutputTarget> target,
                                      const Settings& settings = {});
    std::unique_ptr<JobRun> startTest(const Settings& settings = {});

private:
    enum class Direction { ToImage, ToDump, Test };
    std::unique_ptr<JobRun> start(Direction direction, std::unique_ptr<OutputTarget> target,
                                  const Settings& settings);

    std::unique_ptr<InputFile> input_;
    std::string name_;
    std::string proposedFrom_; // name_ as the file layer resolves it
    std::string separators_;   // of both: the file layer's, none for a name without a path
};

// A run of a Job, a step at a time, for a frame that must look in between: sequential reading
// takes one read a step, parallel reading one chunk, and writing a dump one read. The target's
// file receives the output through a buffer (BufferedWriter), in the step that fills it, and the
// rest in the last step; nothing is written to it between steps. The frame may drain what the
// file received and check for a cancel between steps:
//
//     std::unique_ptr<JobRun> run = job.startImage(std::move(target), settings);
//     while (run->step()) { /* drain the target, look for a cancel */ }
//     JobResult result = run->finish();
//
// Destroyed before finish(), after a cancel or a failure, the run discards its target, which stays
// as it was.
class JobRun {
public:
    ~JobRun();
    JobRun(const JobRun&) = delete;
    JobRun& operator=(const JobRun&) = delete;

    // The next step; false once the input is done, or the run was cancelled through
    // Settings::progress. Throws vorel::Error as the Job says; the run is over then.
    bool step();
    // The end of the run, as the Job says, after the steps step() has not yet taken.
    JobResult finish();

private:
    friend class Job;
    struct Parts;
    explicit JobRun(std::unique_ptr<Parts> parts);

    std::unique_ptr<Parts> parts_;
};

} // namespace vorel
