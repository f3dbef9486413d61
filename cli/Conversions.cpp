#include "cli/Conversions.h"

#include "cli/Messages.h"
#include "cli/ProgressLine.h"
#include "cli/ShownName.h"
#include "conversion/ConversionRun.h"
#include "conversion/OutputName.h"
#include "platform/Error.h"

#include <algorithm>
#include <exception>
#include <functional>
#include <memory>

namespace vorel::cli {

namespace {

class CommandLineDialogs : public Dialogs {
public:
    using Answer = std::function<std::string(const std::string& proposedName)>;

    CommandLineDialogs(std::string input, Answer output)
        : input_(std::move(input)), output_(std::move(output)) {}

    std::optional<std::string> askInputPath() override { return input_; }
    std::optional<std::string> askOutputPath(const std::string& proposedName,
                                             const std::string&) override {
        return output_(proposedName);
    }

private:
    std::string input_;
    Answer output_;
};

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

} // namespace

Conversions::Conversions(Console& console, FileSystem& files, DecoderPath decoder,
                         bool showProgress, const std::vector<std::string>& inputs)
    : console_(console), files_(files), decoder_(decoder), showProgress_(showProgress) {
    for (const std::string& input : inputs)
        if (const std::optional<FileIdentity> identity = files_.identify(input))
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

bool Conversions::writtenBefore(const std::string& output) {
    if (const std::optional<FileIdentity> identity = files_.identify(output))
        return std::find(written_.begin(), written_.end(), *identity) != written_.end();
    return std::find(writtenPaths_.begin(), writtenPaths_.end(), output) != writtenPaths_.end();
}

// The output is one of the run's INPUTs, though not the one being converted: the file layer
// reports that one itself ("I/O error 32"), as the desktop program does.
bool Conversions::anotherInput(const std::string& output, const std::string& input) {
    const std::optional<FileIdentity> identity = files_.identify(output);
    return identity && !(files_.identify(input) == identity) &&
           std::find(inputs_.begin(), inputs_.end(), *identity) != inputs_.end();
}

void Conversions::remember(const std::string& output) {
    writtenPaths_.push_back(output);
    if (const std::optional<FileIdentity> identity = files_.identify(output))
        written_.push_back(*identity);
}

bool Conversions::convert(const std::string& input, const std::optional<std::string>& output) {
    std::string chosen;
    CommandLineDialogs dialogs(input, [&](const std::string& proposedName) {
        chosen = outputFor(input, output, proposedName);
        if (writtenBefore(chosen))
            throw Error(0, "Written earlier in this run; not replaced",
                        chosen == "-" ? kStandardOutputName : chosen);
        if (anotherInput(chosen, input))
            throw Error(0, "An INPUT of this run; not replaced", chosen);
        return chosen;
    });
    try {
        RunOutcome outcome;
        {
            std::unique_ptr<Progress> progress;
            if (showProgress_) {
                const std::string name = input == "-" ? kStandardInputName : input;
                progress = std::make_unique<ProgressLine>(
                    shownName(name),
                    [this](std::string_view text) {
                        try {
                            console_.write(Console::Stream::Error, text);
                        } catch (const Error&) {
                            // A progress line that cannot be shown is no reason to stop.
                        }
                    },
                    &ProgressLine::Clock::now, [this] { return console_.interruptionRequested(); });
            } else {
                progress = std::make_unique<InterruptionOnly>(console_);
            }
            outcome = runConversion(dialogs, files_, decoder_, progress.get());
        }
        if (outcome == RunOutcome::Cancelled)
            console_.endInterrupted();
        remember(chosen);
        return true;
    } catch (const Error& error) {
        report(errorLine(error));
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
