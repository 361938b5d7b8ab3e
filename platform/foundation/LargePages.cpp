#include "platform/foundation/LargePages.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <new>

namespace corvanta {
namespace {

constexpr std::size_t largePage = std::size_t{2} << 20;
constexpr std::align_val_t largePageAlignment{largePage};
// From this size on a block is worth a large page of its own: clearing one costs less than
// faulting in this much 4 KiB at a time.
constexpr std::size_t largeBlock = largePage / 2;
// From this size on, small pages are faulted in with one call rather than one fault each.
constexpr std::size_t populatedFrom = std::size_t{64} << 10;

// Whole large pages: the last one is faulted in whole anyway.
std::size_t roundedToLargePages(std::size_t bytes) { return (bytes + largePage - 1) / largePage * largePage; }

}  // namespace

void expectFilledWhole(const void* data, std::size_t bytes) {
    constexpr std::uintptr_t page = 4096;
    if (data == nullptr || bytes < populatedFrom) return;
    // The pages the buffer touches. Advice only: other allocations on its end pages lose nothing, and
    // a kernel without large pages, or one too old to populate, simply declines.
    const auto start = reinterpret_cast<std::uintptr_t>(data) & ~(page - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(data) + bytes + page - 1) & ~(page - 1);
    auto populatedEnd = end;
    if (bytes >= largePage) {
        (void)::madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
        // Only its part before the first large page boundary is left to small pages.
        populatedEnd = std::min(end, (start + largePage - 1) & ~std::uintptr_t{largePage - 1});
    }
    if (populatedEnd > start)
        (void)::madvise(reinterpret_cast<void*>(start), populatedEnd - start, MADV_POPULATE_WRITE);
}

void* largeRoom(std::size_t bytes) {
    if (bytes < largeBlock) return ::operator new(bytes);
    const std::size_t rounded = roundedToLargePages(bytes);
    void* room = ::operator new(rounded, largePageAlignment);
    (void)::madvise(room, rounded, MADV_HUGEPAGE);
    return room;
}

void freeLargeRoom(void* room, std::size_t bytes) {
    if (bytes < largeBlock)
        ::operator delete(room);
    else
        ::operator delete(room, largePageAlignment);
}

std::shared_ptr<char[]> largeBuffer(std::size_t bytes) {
    return std::shared_ptr<char[]>(static_cast<char*>(largeRoom(bytes)),
                                   [bytes](char* room) { freeLargeRoom(room, bytes); });
}

}  // namespace corvanta
