#include "conversion/Job.h"

#include "conversion/DumpConverter.h"
#include "conversion/OutputName.h"
#include "conversion/Steps.h"
#include "platform/BufferedWriter.h"
#include "platform/Error.h"

#include <functional>
#include <stdexcept>
#include <utility>

namespace vorel {

namespace {

// Takes the image of a test and keeps nothing: zeros it is not even handed.
class DiscardedImage : public OutputFile {
public:
    void write(const void*, std::size_t) override {}
    void close() override {}
    const std::string& path() const override { return path_; }
    std::size_t holeBlockSize() const override { return 4096; }
    void skipZeros(std::size_t) override {}

private:
    std::string path_;
};

class NoTarget : public OutputTarget {
public:
    OutputFile& file() override { return file_; }
    void commit() override {}
    const std::string& path() const override { return file_.path(); }

private:
    DiscardedImage file_;
};

} // namespace

struct JobRun::Parts {
    enum class State { Running, Done, Cancelled, Failed, Finished };

    InputFile& input;
    std::string name;
    bool readsImage; // the input is an image, not a dump
    std::function<std::unique_ptr<detail::Steps>(BufferedWriter&)> begin;
    std::unique_ptr<OutputTarget> target;
    std::unique_ptr<BufferedWriter> writer;
    std::unique_ptr<detail::Steps> steps; // last: it uses the writer and the input
    State state = State::Running;

    // Closing tells whether the input changed while it was read; the file layer says it of a
    // dump, which is what it reads most.
    void closeInput() {
        try {
            input.close();
        } catch (const Error& error) {
            if (readsImage && error.code() == code::kSharingViolation)
                throw Error(error.code(), "The image changed while it was being read",
                            error.path());
            throw;
        }
    }

    // An input that breaks the format may only have been cut or rewritten while it was read (a
    // line cut short where the file ended for a moment): the change is the cause, and is what is
    // said. Another failure to close it adds nothing to the format error.
    void reportChangeFirst() {
        try {
            closeInput();
        } catch (const Error& closing) {
            if (closing.code() == code::kSharingViolation)
                throw;
        }
    }

    void discard() {
        steps.reset();
        writer.reset();
        target.reset();
    }
};

JobRun::JobRun(std::unique_ptr<Parts> parts) : parts_(std::move(parts)) {}

JobRun::~JobRun() = default;

bool JobRun::step() {
    using State = Parts::State;
    Parts& run = *parts_;
    if (run.state != State::Running)
        return false;
    try {
        if (!run.steps) {
            run.writer = std::make_unique<BufferedWriter>(run.target->file());
            run.steps = run.begin(*run.writer);
        }
        if (run.steps->step())
            return true;
        run.state = State::Done;
    } catch (const ConversionCancelled&) {
        run.state = State::Cancelled;
        run.discard();
    } catch (const Error& error) {
        run.state = State::Failed;
        run.discard();
        if (error.code() == 0)
            run.reportChangeFirst();
        if (error.path().empty())
            throw error.withPath(run.name);
        throw;
    }
    return false;
}

JobResult JobRun::finish() {
    using State = Parts::State;
    Parts& run = *parts_;
    while (step()) {
    }
    if (run.state == State::Cancelled)
        return {RunOutcome::Cancelled, {}, {}};
    if (run.state != State::Done)
        throw std::logic_error("JobRun::finish() after the run failed or finished");
    run.state = State::Failed;
    run.closeInput();
    run.target->file().close();
    run.target->commit();
    run.state = State::Finished;
    return {RunOutcome::Converted, run.steps->counts(), run.target->notice()};
}

// The names are proposed from the path as the system resolves it: Windows opens "d.txt." as d.txt,
// whose image is d.bin.
Job::Job(FileSystem& files, const std::string& path)
    : input_(files.openRead(path)), name_(path), proposedFrom_(files.resolvedPath(path)),
      separators_(files.folderSeparators()) {}

Job::Job(std::unique_ptr<InputFile> input, std::string name)
    : input_(std::move(input)), name_(std::move(name)), proposedFrom_(name_) {}

std::string Job::imageName() const {
    return proposedOutputName(proposedFrom_, separators_);
}

std::string Job::dumpName() const {
    return proposedDumpName(proposedFrom_, separators_);
}

void Job::checkImageLength() const {
    if (const std::optional<std::uint64_t> size = input_->size(); size && *size % 16 != 0)
        throw imageLengthError(*size).withPath(name_);
}

JobResult Job::writeImage(std::unique_ptr<OutputTarget> target, const Settings& settings) {
    return startImage(std::move(target), settings)->finish();
}

JobResult Job::writeDump(std::unique_ptr<OutputTarget> target, const Settings& settings) {
    return startDump(std::move(target), settings)->finish();
}

JobResult Job::test(const Settings& settings) {
    return startTest(settings)->finish();
}

std::unique_ptr<JobRun> Job::startImage(std::unique_ptr<OutputTarget> target,
                                        const Settings& settings) {
    return start(Direction::ToImage, std::move(target), settings);
}

std::unique_ptr<JobRun> Job::startDump(std::unique_ptr<OutputTarget> target,
                                       const Settings& settings) {
    return start(Direction::ToDump, std::move(target), settings);
}

std::unique_ptr<JobRun> Job::startTest(const Settings& settings) {
    return start(Direction::Test, std::make_unique<NoTarget>(), settings);
}

std::unique_ptr<JobRun> Job::start(Direction direction, std::unique_ptr<OutputTarget> target,
                                   const Settings& settings) {
    InputFile& input = *input_;
    auto parts = std::make_unique<JobRun::Parts>(
        JobRun::Parts{input, name_, direction == Direction::ToDump, nullptr, std::move(target)});
    if (direction == Direction::ToDump)
        parts->begin = [&input, settings](BufferedWriter& writer) {
            return detail::startDumpWriting(input, writer, settings.lineEnding, settings.path,
                                            settings.progress, settings.reading.readSize);
        };
    else
        parts->begin = [&input, settings](BufferedWriter& writer) {
            return detail::startDecoding(input, writer, settings.path, settings.progress,
                                         planReading(input, settings.reading));
        };
    return std::unique_ptr<JobRun>(new JobRun(std::move(parts)));
}

} // namespace vorel
