#pragma once

namespace corvanta {

// The processors the calling thread may run on, which the threads it starts inherit: fewer than the
// machine's when the process is held to some by an affinity mask or a container's processor set.
// At least 1.
unsigned usableProcessors();

}  // namespace corvanta
