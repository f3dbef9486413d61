#include "platform/Processors.h"

#include <bitset>
#include <windows.h>

namespace vorel {

unsigned usableProcessors() {
    // The process's affinity mask, which `start /affinity` and job objects narrow; beyond 64
    // processors it covers only the process's group, which is what its threads run on.
    DWORD_PTR process = 0;
    DWORD_PTR system = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0)
        return static_cast<unsigned>(std::bitset<sizeof(DWORD_PTR) * 8>(process).count());
    return 1;
}

} // namespace vorel
