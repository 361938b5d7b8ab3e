#pragma once

#include <cstddef>

namespace corvanta {

// Tells the kernel that the fresh buffer at `data` will be filled whole, so that it may back it with
// large pages: touching memory for the first time costs a page fault per 4 KiB otherwise, which
// weighs heavily in building the rows of a large Trash. Buffers under a large page are left alone.
void expectFilledWhole(const void* data, std::size_t bytes);

// The same for the room a vector has reserved.
template <typename Vector>
void expectFilledWhole(const Vector& vector) {
    expectFilledWhole(vector.data(), vector.capacity() * sizeof(*vector.data()));
}

}  // namespace corvanta
