#include "platform/foundation/LargePages.h"

#include <sys/mman.h>

#include <cstdint>

namespace corvanta {

void expectFilledWhole(const void* data, std::size_t bytes) {
    constexpr std::uintptr_t largePage = std::uintptr_t{2} << 20;
    constexpr std::uintptr_t page = 4096;
    if (data == nullptr || bytes < largePage) return;
    // Only whole pages of the buffer: the pages at its ends may hold other allocations.
    const auto start = (reinterpret_cast<std::uintptr_t>(data) + page - 1) & ~(page - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(data) + bytes) & ~(page - 1);
    // Advice only: a kernel without large pages simply declines.
    if (end > start) (void)::madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
}

}  // namespace corvanta
