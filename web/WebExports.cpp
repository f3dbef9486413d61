// The functions the worker calls, in C so that the names are the worker's to use as they are.
#include "web/WebRun.h"

#include <emscripten.h>

using vorel::web::Direction;
using vorel::web::RunRequest;
using vorel::web::WebRun;

extern "C" {

// `direction`: 0 a dump to its image, 1 an image to its dump (with CR LF line ends where `crlf`).
EMSCRIPTEN_KEEPALIVE WebRun* vorel_open(int handle, const char* name, double size, int direction,
                                        int crlf) {
    RunRequest request;
    request.handle = handle;
    request.name = name;
    request.size = size;
    request.direction = direction == 0 ? Direction::ToImage : Direction::ToDump;
    request.crlf = crlf != 0;
    return new WebRun(request);
}

EMSCRIPTEN_KEEPALIVE const char* vorel_proposed_name(const WebRun* run) {
    return run->proposedName().c_str();
}

EMSCRIPTEN_KEEPALIVE int vorel_step(WebRun* run) {
    return run->step() ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE double vorel_bytes_read(const WebRun* run) {
    return run->bytesRead();
}

EMSCRIPTEN_KEEPALIVE const char* vorel_progress_text(WebRun* run, double seconds) {
    return run->progressText(seconds).c_str();
}

// Null when the run converted its file.
EMSCRIPTEN_KEEPALIVE const char* vorel_failure(const WebRun* run) {
    return run->failure() ? run->failure()->c_str() : nullptr;
}

EMSCRIPTEN_KEEPALIVE const char* vorel_failure_name(const WebRun* run) {
    return run->failureName().c_str();
}

// Ends the run; one not done is discarded.
EMSCRIPTEN_KEEPALIVE void vorel_close(WebRun* run) {
    delete run;
}

} // extern "C"
