#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

#include "platform/foundation/Json.h"

namespace corvanta {

// Each stored enumeration specialises this with `texts` (one per case, in declared order) and
// `fallback` (the case that an unknown stored text reads as).
template <typename E>
struct StoredEnumerationTexts;

template <typename E>
concept StoredEnumeration = requires {
    StoredEnumerationTexts<E>::texts;
    StoredEnumerationTexts<E>::fallback;
};

// The stored text of a case.
template <StoredEnumeration E>
constexpr std::string_view toString(E value) {
    return StoredEnumerationTexts<E>::texts[static_cast<std::size_t>(value)];
}

// The case whose stored text is exactly `text` (case-sensitive, no trimming).
template <StoredEnumeration E>
constexpr std::optional<E> fromString(std::string_view text) {
    const auto& texts = StoredEnumerationTexts<E>::texts;
    for (std::size_t index = 0; index < texts.size(); ++index)
        if (texts[index] == text) return static_cast<E>(index);
    return std::nullopt;
}

// Reads a stored value: it must be a JSON string; a text of no case reads as the fallback, so
// files written by a system that knows more cases still read.
template <StoredEnumeration E>
E readStoredEnumeration(const Json& value) {
    return fromString<E>(jsonfield::asString(value)).value_or(StoredEnumerationTexts<E>::fallback);
}

}  // namespace corvanta
