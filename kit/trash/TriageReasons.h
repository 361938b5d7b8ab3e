#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string_view>

namespace corvanta {

// Why a Trash item is in its lane: at most three texts, held in place so that a row of a large Trash
// costs no allocation for them. The texts are not owned: they are fixed texts (string literals or
// static tables) that outlive every row.
class TriageReasons {
public:
    static constexpr std::size_t capacity = 3;
    using value_type = std::string_view;
    using const_iterator = const std::string_view*;
    using iterator = const_iterator;

    TriageReasons() = default;
    // Keeps the first `capacity` texts.
    TriageReasons(std::initializer_list<std::string_view> reasons) {
        for (const auto reason : reasons) append(reason);
    }

    // Ignored once full.
    void append(std::string_view reason) {
        if (count_ < capacity) texts_[count_++] = reason;
    }

    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    std::string_view operator[](std::size_t index) const { return texts_[index]; }
    const_iterator begin() const { return texts_.data(); }
    const_iterator end() const { return texts_.data() + count_; }

    friend bool operator==(const TriageReasons& a, const TriageReasons& b) { return std::ranges::equal(a, b); }

private:
    std::array<std::string_view, capacity> texts_{};
    std::uint8_t count_ = 0;
};

}  // namespace corvanta
