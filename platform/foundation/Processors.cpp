#include "platform/foundation/Processors.h"

#include <sched.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <thread>
#include <vector>

namespace corvanta {

unsigned usableProcessors() {
    // The kernel refuses a mask smaller than its own, whose size it does not tell: grow until it fits.
    for (std::size_t words = 16; words <= 4096; words *= 2) {
        std::vector<unsigned long> mask(words, 0);
        if (::sched_getaffinity(0, mask.size() * sizeof(unsigned long), reinterpret_cast<cpu_set_t*>(mask.data())) != 0) {
            if (errno == EINVAL) continue;
            break;
        }
        unsigned count = 0;
        for (const unsigned long word : mask) count += static_cast<unsigned>(std::popcount(word));
        return std::max(count, 1u);
    }
    return std::max(std::thread::hardware_concurrency(), 1u);
}

}  // namespace corvanta
