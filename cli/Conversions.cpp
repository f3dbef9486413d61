#include "cli/Conversions.h"

#include "cli/Messages.h"
#include "cli/ProgressLine.h"
#include "cli/ShownName.h"
#include "conversion/OutputName.h"
#include "platform/Error.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <memory>

namespace vorel::cli {

namespace {

// Without a progress line, the conversion still hears of an interruption that the system only
// reports (see Console::interruptionRequested).
class InterruptionOnly : public Progress {
public:
    explicit InterruptionOnly(Console& console) : console_(console) {}
    void update(std::uint64_t, std::optional<std::uint64_t>) override {}
    bool stopRequested() override { return console_.interruptionRequested(); }

private:
    Console& console_;
};

std::string shownInput(const std::string& input) {
    return input == "-" ? kStandardInputName : input;
}

std::string shownOutput(const std::string& output) {
    return output == "-" ? kStandardOutputName : output;
}

// How messages name a file whose name is empty, which no system takes.
constexpr char kEmptyName[] = "''";

template <typename T> bool contains(const std::vector<T>& items, const T& item) {
    return std::find(items.begin(), items.end(), item) != items.end();
}

} // namespace

Conversions::Conversions(Console& console, FileSystem& files,
                         const std::vector<std::string>& inputs, const Task& task)
    : console_(console), files_(files), task_(task) {
    for (const std::string& input : inputs)
        if (const std::optional<FileIdentity> identity = inputIdentity(input))
            inputs_.push_back(*identity);
}

std::string Conversions::outputFor(const std::string& input,
                                   const std::optional<std::string>& output,
                                   const std::string& proposedName) const {
    if (output)
        return *output;
    if (input == "-")
        return "-";
    return folderOf(input, files_.folderSeparators()) + proposedName;
}

std::optional<FileIdentity> Conversions::inputIdentity(const std::string& input) {
    return input == "-" ? files_.identifyStandardInput() : files_.identify(input);
}

std::optional<FileIdentity> Conversions::outputIdentity(const std::string& output) {
    return output == "-" ? files_.identifyStandardOutput() : files_.identify(output);
}

// The checks of one output, in this order: the run's own files first, then a file the user had.
// Returns what the output is now, for remember().
std::optional<FileIdentity> Conversions::checkOutput(const std::string& input,
                                                     const std::string& output) {
    if (output.empty())
        throw Error::fromCode(code::kInvalidFilename, kEmptyName);
    const std::optional<FileIdentity> identity = outputIdentity(output);
    if (identity ? contains(written_, *identity) : contains(writtenPaths_, output))
        throw Error(0, "Written earlier in this run; not replaced", shownOutput(output));
    const std::optional<FileIdentity> own = inputIdentity(input);
    // The image over its own dump is the sharing violation, as the file layer reports it for a
    // file output; here, before anything is written, it holds for the standard output too, which
    // is written straight.
    if (identity && own == identity)
        throw Error::fromCode(code::kSharingViolation, shownOutput(output));
    if (identity && contains(inputs_, *identity))
        throw Error(0, kInputOfThisRun, shownOutput(output));
    // Devices, FIFOs and the standard output are written to, as the user asked.
    if (!task_.force && output != "-" && files_.isRegularFile(output))
        throw Error(0, output + " exists; not replaced (-f replaces it).", shownInput(input));
    return identity;
}

void Conversions::remember(const std::string& output, std::optional<FileIdentity> before) {
    writtenPaths_.push_back(output);
    if (before)
        written_.push_back(*before);
    if (const std::optional<FileIdentity> after = outputIdentity(output))
        written_.push_back(*after);
}

// The run of one INPUT: its output checked before it is opened, as the desktop program would
// ask for it, after the input is opened and, for a dump, its length checked.
JobResult Conversions::run(const std::string& input, const std::optional<std::string>& output,
                           Progress* progress) {
    Settings settings = task_.settings;
    settings.progress = progress;
    Job job(files_, input);
    if (task_.direction == Direction::Test)
        return job.test(settings);
    const bool toDump = task_.direction == Direction::ToDump;
    if (toDump)
        job.checkImageLength();
    const std::string chosen = outputFor(input, output, toDump ? job.dumpName() : job.imageName());
    const std::optional<FileIdentity> before = checkOutput(input, chosen);
    std::unique_ptr<OutputTarget> target = files_.openOutput(chosen, job.input());
    const JobResult result = toDump ? job.writeDump(std::move(target), settings)
                                    : job.writeImage(std::move(target), settings);
    if (result.outcome == RunOutcome::Converted)
        remember(chosen, before);
    if (!result.notice.empty())
        report(errorLine(Error(0, result.notice, chosen)));
    return result;
}

bool Conversions::convert(const std::string& input, const std::optional<std::string>& output) {
    try {
        if (input.empty())
            throw Error::fromCode(code::kInvalidFilename, kEmptyName);
        const auto start = std::chrono::steady_clock::now();
        JobResult result;
        {
            std::unique_ptr<Progress> progress;
            if (task_.showProgress) {
                progress = std::make_unique<ProgressLine>(
                    shownName(shownInput(input)),
                    [this](std::string_view text) {
                        // Told before the line is drawn and after it is erased: an interruption
                        // in between erases it once more, which does no harm.
                        const bool stands = text != ProgressLine::kErased;
                        if (stands)
                            console_.lineStands(Console::Stream::Error, true);
                        try {
                            console_.write(Console::Stream::Error, text);
                        } catch (const Error&) {
                            // A progress line that cannot be shown is no reason to stop.
                        }
                        if (!stands)
                            console_.lineStands(Console::Stream::Error, false);
                    },
                    &ProgressLine::Clock::now, [this] { return console_.interruptionRequested(); },
                    [this] { return console_.columns(Console::Stream::Error); });
            } else {
                progress = std::make_unique<InterruptionOnly>(console_);
            }
            result = run(input, output, progress.get());
        }
        if (result.outcome == RunOutcome::Cancelled)
            console_.endInterrupted();
        if (task_.verbose)
            report(doneLine(
                shownName(shownInput(input)), task_.direction, result.counts,
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count()));
        return true;
    } catch (const Error& error) {
        // The run names a format error by the INPUT as given; "-" is the standard input.
        report(errorLine(input == "-" && error.path() == "-" ? error.withPath(kStandardInputName)
                                                             : error));
    } catch (const std::exception& error) {
        report("vorel-convert: " + shownName(error.what()) + "\n");
    }
    return false;
}

void Conversions::report(const std::string& line) {
    try {
        console_.write(Console::Stream::Error, line);
    } catch (const Error&) {
        // Nowhere left to say it; the exit status still does.
    }
}

} // namespace vorel::cli
