#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/foundation/LargePages.h"

namespace corvanta {

// Names, each with a number, held in one buffer: many names cost a few allocations rather than one
// or more each. Once sorted, they are in byte order (listing order), so that a list sorted alike is
// matched against them in one pass.
class NameList {
public:
    // Room for `names` names of `bytes` in all.
    void reserve(std::size_t names, std::size_t bytes);
    // Adds `name` with `number`; a name added again keeps the number it was added with last. Beyond
    // 4 GiB of names, which no genuine source holds, further ones are dropped.
    void add(std::string_view name, std::uint32_t number);
    // Puts the names in byte order, each name once, with its last number.
    void sort();

    std::size_t size() const { return entries_.size(); }
    std::string_view name(std::size_t index) const { return nameOf(entries_[index]); }
    std::uint32_t number(std::size_t index) const { return entries_[index].number; }

private:
    struct Entry {
        std::uint32_t start;  // in bytes_
        std::uint32_t length;
        std::uint32_t number;
    };
    std::string_view nameOf(const Entry& entry) const { return {bytes_.data() + entry.start, entry.length}; }

    std::vector<char, LargePageAllocator<char>> bytes_;
    std::vector<Entry, LargePageAllocator<Entry>> entries_;
};

}  // namespace corvanta
