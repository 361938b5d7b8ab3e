#include "kit/trash/NameList.h"

#include <algorithm>
#include <limits>

#include "platform/text/ByteOrder.h"

namespace corvanta {

void NameList::reserve(std::size_t names, std::size_t bytes) {
    entries_.reserve(names);
    bytes_.reserve(bytes);
}

void NameList::add(std::string_view name, std::uint32_t number) {
    if (name.size() > std::numeric_limits<std::uint32_t>::max() - bytes_.size()) return;
    entries_.push_back({static_cast<std::uint32_t>(bytes_.size()), static_cast<std::uint32_t>(name.size()), number});
    bytes_.insert(bytes_.end(), name.begin(), name.end());
}

void NameList::sort() {
    const auto byName = [&](const Entry& a, const Entry& b) { return nameOf(a) < nameOf(b); };
    // Names often come nearly in this order already; a stable sort keeps a repeated name's entries
    // in the order they were added.
    if (!std::is_sorted(entries_.begin(), entries_.end(), byName))
        text::arrange(entries_, text::byteOrder(entries_.size(), [&](std::size_t index) { return name(index); }));
    std::size_t kept = 0;
    for (std::size_t index = 0; index < entries_.size(); ++index) {
        const bool addedAgain = index + 1 < entries_.size() && name(index + 1) == name(index);
        if (!addedAgain) entries_[kept++] = entries_[index];
    }
    entries_.resize(kept);
}

}  // namespace corvanta
