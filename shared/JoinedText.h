#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

namespace corvanta {

// The concatenation of constant texts, built at compile time so that composed constants need
// no start-up initialisation and read the same however often they are used.
template <const std::string_view&... parts>
class JoinedText {
    static constexpr auto storage = [] {
        std::array<char, (parts.size() + ... + 0)> chars{};
        std::size_t at = 0;
        ((std::copy(parts.begin(), parts.end(), chars.begin() + at), at += parts.size()), ...);
        return chars;
    }();

public:
    static constexpr std::string_view value{storage.data(), storage.size()};
};

}  // namespace corvanta
