#include "platform/Processors.h"

namespace vorel {

// Without shared memory (which needs a cross-origin isolated page: no page opened from disk is
// one) the web edition runs on the worker's one thread, and reads in turn.
unsigned usableProcessors() {
    return 1;
}

} // namespace vorel
