#include "web/WebRun.h"

#include "conversion/Job.h"
#include "platform/Error.h"
#include "platform/ProgressFigures.h"
#include "platform/ShownName.h"
#include "platform/web/WebFiles.h"

#include <exception>

namespace vorel::web {

namespace {

// The command line's words for a failure, without its program name.
std::string failureText(const Error& error) {
    std::string text;
    if (!error.path().empty())
        text += shownName(error.path()) + ": ";
    return text + shownName(withFullStop(error.what()));
}

// The worker cancels by ending the run between steps, not through the run's progress.
class CountedProgress : public Progress {
public:
    void update(std::uint64_t bytesRead, std::optional<std::uint64_t>) override {
        bytesRead_ = bytesRead;
    }
    bool stopRequested() override { return false; }
    std::uint64_t bytesRead() const { return bytesRead_; }

private:
    std::uint64_t bytesRead_ = 0;
};

} // namespace

struct WebRun::State {
    explicit State(const RunRequest& request)
        : request(request),
          job(std::make_unique<WebInputFile>(request.handle, request.name,
                                             static_cast<std::uint64_t>(request.size)),
              request.name) {}

    RunRequest request;
    Job job;
    CountedProgress progress;
    // Before the Job: a run ends before the input it reads.
    std::unique_ptr<JobRun> run;
    bool readToEnd = false;
    bool over = false;
};

WebRun::WebRun(const RunRequest& request) : state_(std::make_unique<State>(request)) {
    proposedName_ =
        request.direction == Direction::ToImage ? state_->job.imageName() : state_->job.dumpName();
}

WebRun::~WebRun() = default;

bool WebRun::step() {
    State& state = *state_;
    if (state.over)
        return false;
    try {
        if (!state.run) {
            Settings settings;
            settings.progress = &state.progress;
            settings.lineEnding = state.request.crlf ? LineEnding::CrLf : LineEnding::Lf;
            auto target = std::make_unique<WebTarget>(proposedName_);
            if (state.request.direction == Direction::ToImage) {
                state.run = state.job.startImage(std::move(target), settings);
            } else {
                state.job.checkImageLength();
                state.run = state.job.startDump(std::move(target), settings);
            }
        }
        if (state.run->step())
            return true;
        // One more step before the run ends and closes its input: in between, the worker may read
        // the File again to tell whether it changed while it was read (web/worker.js).
        if (!state.readToEnd) {
            state.readToEnd = true;
            return true;
        }
        state.run->finish();
    } catch (const Error& error) {
        failure_ = failureText(error);
        failureName_ = error.path().empty() ? std::string() : shownName(error.path());
    } catch (const std::exception& error) {
        // Memory the heap could not give (its bound is 64 MiB).
        failure_ = failureText(Error(0, error.what(), state.request.name));
        failureName_ = shownName(state.request.name);
    }
    // A run that failed discards its target as it ends.
    state.run.reset();
    state.over = true;
    return false;
}

double WebRun::bytesRead() const {
    return static_cast<double>(state_->progress.bytesRead());
}

const std::string& WebRun::progressText(double seconds) {
    progressText_ = progressFigures(state_->progress.bytesRead(),
                                    static_cast<std::uint64_t>(state_->request.size), seconds);
    return progressText_;
}

} // namespace vorel::web
