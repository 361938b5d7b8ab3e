#include "platform/text/ByteOrder.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <utility>

#include "platform/foundation/LargePages.h"

namespace corvanta::text {
namespace {

// The eight bytes of `text` from `offset` as a big-endian number, missing bytes read as zeros: of two
// texts alike before `offset`, the one with the smaller number never sorts after the other.
std::uint64_t eightBytesAt(std::string_view text, std::size_t offset) {
    std::array<unsigned char, 8> bytes{};
    if (offset < text.size()) text.copy(reinterpret_cast<char*>(bytes.data()), bytes.size(), offset);
    std::uint64_t value = 0;
    for (const unsigned char byte : bytes) value = value << 8 | byte;
    return value;
}

struct Entry {
    std::uint64_t bytes;  // eight bytes of the text, from where its range's texts begin to differ
    std::size_t position;
};

// Entries from `begin` to `end` whose texts agree in their first `offset` bytes.
struct Range {
    std::size_t begin;
    std::size_t end;
    std::size_t offset;
};

// Below this many entries, comparing them is quicker than counting their bytes.
constexpr std::size_t fewEntries = 64;

// Sorts entries in position order by their bytes, keeping that order among equal ones. Many are
// sorted by their bytes one at a time from the lowest (a radix sort), passing over a byte that
// all of them share; `spare` is room for as many.
void sortByBytes(std::span<Entry> entries, std::span<Entry> spare) {
    if (entries.size() < fewEntries) {
        std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
            return a.bytes != b.bytes ? a.bytes < b.bytes : a.position < b.position;
        });
        return;
    }
    // Every byte's counts in one pass: a pass moves entries but never changes how many hold each byte.
    std::array<std::array<std::size_t, 256>, 8> counts{};
    for (const Entry& entry : entries)
        for (std::size_t byte = 0; byte < 8; ++byte) ++counts[byte][(entry.bytes >> (8 * byte)) & 0xFF];
    std::span<Entry> from = entries;
    std::span<Entry> to = spare.first(entries.size());
    for (int shift = 0; shift < 64; shift += 8) {
        const auto digit = [shift](const Entry& entry) { return (entry.bytes >> shift) & 0xFF; };
        std::array<std::size_t, 256>& places = counts[static_cast<std::size_t>(shift / 8)];
        if (std::find(places.begin(), places.end(), from.size()) != places.end()) continue;
        std::size_t place = 0;
        for (std::size_t& count : places) count = std::exchange(place, place + count);
        for (const Entry& entry : from) to[places[digit(entry)]++] = entry;
        std::swap(from, to);
    }
    if (from.data() != entries.data()) std::copy(from.begin(), from.end(), entries.begin());
}

}  // namespace

std::vector<std::size_t> byteOrder(std::size_t count, const TextAt& textAt) {
    // The entries and the radix sort's spare room in one buffer, which a large list fills whole.
    std::vector<Entry, LargePageAllocator<Entry>> buffer;
    buffer.reserve(2 * count);
    for (std::size_t position = 0; position < count; ++position) buffer.push_back({eightBytesAt(textAt(position), 0), position});
    buffer.resize(2 * count);
    const std::span<Entry> entries = std::span(buffer).first(count);
    const std::span<Entry> spare = std::span(buffer).subspan(count);
    std::vector<Range> pending{{0, entries.size(), 0}};
    while (!pending.empty()) {
        const Range range = pending.back();
        pending.pop_back();
        const auto at = [&](std::size_t index) { return entries.begin() + static_cast<std::ptrdiff_t>(index); };
        sortByBytes(std::span(at(range.begin), at(range.end)), spare);
        // Texts alike in these eight bytes are told apart by the next eight, unless they all end here:
        // then they are alike but for trailing zero bytes, and the shorter ones come first.
        const std::size_t next = range.offset + 8;
        const auto size = [&](const Entry& entry) { return textAt(entry.position).size(); };
        for (std::size_t begin = range.begin, end = begin; begin < range.end; begin = end) {
            while (end < range.end && entries[end].bytes == entries[begin].bytes) ++end;
            if (end - begin == 1) continue;
            if (std::all_of(at(begin), at(end), [&](const Entry& entry) { return size(entry) <= next; })) {
                std::sort(at(begin), at(end), [&](const Entry& a, const Entry& b) {
                    return size(a) != size(b) ? size(a) < size(b) : a.position < b.position;
                });
                continue;
            }
            for (auto entry = at(begin); entry != at(end); ++entry)
                entry->bytes = eightBytesAt(textAt(entry->position), next);
            pending.push_back({begin, end, next});
        }
    }
    std::vector<std::size_t> positions;
    positions.reserve(entries.size());
    expectFilledWhole(positions);
    for (const Entry& entry : entries) positions.push_back(entry.position);
    return positions;
}

}  // namespace corvanta::text
