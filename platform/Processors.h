#pragma once

namespace vorel {

// The processors this process may run on: fewer than the machine has where it is confined to some
// of them (taskset, a container's CPU set, a job object). At least 1.
unsigned usableProcessors();

} // namespace vorel
