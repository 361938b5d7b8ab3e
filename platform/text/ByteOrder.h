#pragma once

#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

namespace corvanta::text {

// The positions of `texts` in byte order (std::string's <), equal texts in their order in `texts`.
// Sorting many texts this way compares integers rather than texts: eight bytes at a time, read as
// one number, so that only texts alike in their first eight bytes look further.
std::vector<std::size_t> byteOrder(std::span<const std::string_view> texts);

// Sorts stably by the byte order of each element's `text(element)`.
template <typename T, typename Text>
void stableSortByBytes(std::vector<T>& elements, Text text) {
    std::vector<std::string_view> texts;
    texts.reserve(elements.size());
    for (const T& element : elements) texts.emplace_back(text(element));
    const std::vector<std::size_t> order = byteOrder(texts);
    std::vector<T> sorted;
    sorted.reserve(elements.size());
    for (const std::size_t position : order) sorted.push_back(std::move(elements[position]));
    elements = std::move(sorted);
}

}  // namespace corvanta::text
