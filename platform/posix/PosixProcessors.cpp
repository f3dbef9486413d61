#include "platform/Processors.h"

#include <thread>
#if defined(__linux__)
#include <sched.h>
#endif

namespace vorel {

unsigned usableProcessors() {
#if defined(__linux__)
    // std::thread::hardware_concurrency() counts every processor of the machine, even under
    // taskset; the affinity mask is what the scheduler will actually use.
    cpu_set_t set;
    if (::sched_getaffinity(0, sizeof set, &set) == 0) {
        const int count = CPU_COUNT(&set);
        if (count > 0)
            return static_cast<unsigned>(count);
    }
#endif
    const unsigned count = std::thread::hardware_concurrency();
    return count > 0 ? count : 1;
}

} // namespace vorel
