#pragma once

#include <memory>
#include <optional>
#include <string>

namespace vorel::web {

// What the worker asks of one file: convert it in the direction chosen on the page.
enum class Direction { ToImage, ToDump };

struct RunRequest {
    int handle = 0;   // the worker's File
    std::string name; // the File's name
    double size = 0;  // its bytes
    Direction direction = Direction::ToImage;
    bool crlf = false; // line ends of a dump written
};

// One file's conversion (a Job of the core) as the worker drives it: a step at a time, the result's
// bytes handed to the worker's JavaScript as they are written (platform/web/WebFiles.h), so that
// the worker can write them out, and see a Cancel, between steps. Destroyed before it is done, the
// run is discarded and leaves nothing.
class WebRun {
public:
    explicit WebRun(const RunRequest& request);
    ~WebRun();

    // The name the result is offered under.
    const std::string& proposedName() const { return proposedName_; }
    // Runs the next step; false once the run is over, done or failed.
    bool step();
    // After the run: the failure as the command line words it, without its program name
    // ("board.txt: Line 1: too short for 16 hex pairs."); nullopt when it was converted.
    const std::optional<std::string>& failure() const { return failure_; }
    // The name the failure begins with, as shown there ("board.txt"); empty where it names none.
    const std::string& failureName() const { return failureName_; }
    // The input's bytes read so far.
    double bytesRead() const;
    // The progress as the other programs show it: "1.5 GiB of 2.0 GiB (75%), 812.0 MiB/s", after
    // `seconds` of the run; valid until the next call.
    const std::string& progressText(double seconds);

private:
    struct State;
    std::unique_ptr<State> state_;
    std::string proposedName_;
    std::optional<std::string> failure_;
    std::string failureName_;
    std::string progressText_;
};

} // namespace vorel::web
