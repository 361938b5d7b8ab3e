#pragma once

#include <cstddef>
#include <memory>

namespace corvanta {

// Tells the kernel that the fresh buffer at `data` will be filled whole: touching memory for the
// first time costs a page fault per 4 KiB otherwise, which weighs heavily in building the rows of a
// large Trash. A buffer of a large page or more may be backed with large pages; the rest of it (its
// part before the first large page), or a smaller buffer of 64 KiB or more, is faulted in at once.
// Smaller buffers are left alone.
void expectFilledWhole(const void* data, std::size_t bytes);

// The same for the room a vector has reserved.
template <typename Vector>
void expectFilledWhole(const Vector& vector) {
    expectFilledWhole(vector.data(), vector.capacity() * sizeof(*vector.data()));
}

// Room for `bytes`: from half a large page on, it starts at one and is advised as above, so that all
// of it costs a fault per large page. Free it with freeLargeRoom and the same size.
void* largeRoom(std::size_t bytes);
void freeLargeRoom(void* room, std::size_t bytes);

// Room for `bytes` that will be filled whole, owned by whoever holds the pointer.
std::shared_ptr<char[]> largeBuffer(std::size_t bytes);

// An allocator whose large blocks are largeRoom: a container that grows large is filled at a fault
// per large page. Small blocks come from the heap, as with std::allocator.
template <typename T>
struct LargePageAllocator {
    using value_type = T;

    LargePageAllocator() = default;
    template <typename U>
    LargePageAllocator(const LargePageAllocator<U>&) {}

    T* allocate(std::size_t count) { return static_cast<T*>(largeRoom(count * sizeof(T))); }
    void deallocate(T* room, std::size_t count) { freeLargeRoom(room, count * sizeof(T)); }

    template <typename U>
    friend bool operator==(const LargePageAllocator&, const LargePageAllocator<U>&) {
        return true;
    }
};

}  // namespace corvanta
