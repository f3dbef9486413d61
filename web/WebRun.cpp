#include "web/WebRun.h"

#include "conversion/DumpConverter.h"
#include "conversion/DumpWriter.h"
#include "conversion/OutputName.h"
#include "conversion/TargetWriting.h"
#include "platform/Error.h"
#include "platform/ProgressFigures.h"
#include "platform/ShownName.h"
#include "platform/web/WebFiles.h"

#include <exception>

namespace vorel::web {

namespace {

std::string failureText(const Error& error) {
    std::string text;
    if (!error.path().empty())
        text += shownName(error.path()) + ": ";
    return text + shownName(withFullStop(error.what()));
}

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
    RunRequest request;
    WebInputFile input;
    CountedProgress progress;
    bool done = false;
};

WebRun::WebRun(const RunRequest& request)
    : state_(std::make_unique<State>(State{
          request,
          WebInputFile(request.handle, request.name, static_cast<std::uint64_t>(request.size)),
          {}})) {
    proposedName_ = request.direction == Direction::ToImage ? proposedOutputName(request.name, "/")
                                                            : proposedDumpName(request.name, "/");
}

WebRun::~WebRun() = default;

bool WebRun::step() {
    State& state = *state_;
    if (state.done)
        return false;
    state.done = true;
    try {
        WebTarget target(proposedName_);
        const std::string& name = state.request.name;
        if (state.request.direction == Direction::ToImage) {
            detail::writeTarget(
                state.input, name, target, nullptr,
                [&](BufferedWriter& writer) {
                    return convertDump(state.input, writer, DecoderPath::Best, &state.progress);
                },
                [](const Error&) {});
        } else {
            detail::writeTarget(
                state.input, name, target, nullptr,
                [&](BufferedWriter& writer) {
                    return writeDump(state.input, writer,
                                     state.request.crlf ? LineEnding::CrLf : LineEnding::Lf,
                                     DecoderPath::Best, &state.progress);
                },
                [](const Error&) {});
        }
    } catch (const Error& error) {
        failure_ = failureText(error);
    } catch (const std::exception& error) {
        // Memory the heap could not give (its bound is 64 MiB), with nothing written.
        failure_ = failureText(Error(0, error.what(), state.request.name));
    }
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
