#pragma once

#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

namespace corvanta::text {

// The text at a position, read as often as sorting needs, so that no list of the texts is made.
using TextAt = std::function<std::string_view(std::size_t position)>;

// The positions 0 to `count` - 1 with their texts in byte order (std::string's <), equal texts in
// position order. Sorting many texts this way compares integers rather than texts: eight bytes at a
// time, read as one number, so that only texts alike in their first eight bytes look further.
std::vector<std::size_t> byteOrder(std::size_t count, const TextAt& textAt);

// Puts `elements[order[place]]` at each place, following the permutation's cycles so that no second
// list is made; `order` records which places are done.
template <typename T, typename Allocator>
void arrange(std::vector<T, Allocator>& elements, std::vector<std::size_t> order) {
    for (std::size_t start = 0; start < order.size(); ++start) {
        if (order[start] == start) continue;
        T held = std::move(elements[start]);
        std::size_t place = start;
        while (order[place] != start) {
            const std::size_t from = order[place];
            elements[place] = std::move(elements[from]);
            order[place] = place;
            place = from;
        }
        elements[place] = std::move(held);
        order[place] = place;
    }
}

// Sorts stably by the byte order of each element's `text(element)`.
template <typename T, typename Text>
void stableSortByBytes(std::vector<T>& elements, Text text) {
    arrange(elements, byteOrder(elements.size(), [&](std::size_t position) -> std::string_view {
                return text(elements[position]);
            }));
}

}  // namespace corvanta::text
