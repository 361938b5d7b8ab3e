#include "platform/text/LocalizedComparison.h"

#include <unicode/coll.h>
#include <unicode/uloc.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/text/UnicodeText.h"

namespace corvanta::text {
namespace {

std::unique_ptr<icu::Collator> makeCollator(const char* localeName) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(icu::Locale(localeName), status));
    if (U_FAILURE(status) || !collator) {
        status = U_ZERO_ERROR;
        collator.reset(icu::Collator::createInstance(icu::Locale::getRoot(), status));
        if (U_FAILURE(status)) return nullptr;
    }
    collator->setStrength(icu::Collator::SECONDARY);
    collator->setAttribute(UCOL_NORMALIZATION_MODE, UCOL_ON, status);
    return collator;
}

// ICU maps C and POSIX to "en_US_POSIX", whose collation orders letters by case and byte value.
const char* userCollationLocale() {
    static const std::string name = [] {
        const std::string found = uloc_getDefault();
        return found == "en_US_POSIX" ? std::string() : found;
    }();
    return name.c_str();
}

std::weak_ordering compareWith(icu::Collator* collator, std::string_view a, std::string_view b) {
    if (!collator) return a <=> b;
    UErrorCode status = U_ZERO_ERROR;
    const UCollationResult result = collator->compareUTF8(icu::StringPiece(a.data(), static_cast<std::int32_t>(a.size())),
                                                           icu::StringPiece(b.data(), static_cast<std::int32_t>(b.size())), status);
    if (result == UCOL_LESS) return std::weak_ordering::less;
    if (result == UCOL_GREATER) return std::weak_ordering::greater;
    return std::weak_ordering::equivalent;
}

// Collators are not safe to share between threads; each thread keeps its own.
icu::Collator* userCollator() {
    thread_local const std::unique_ptr<icu::Collator> collator = makeCollator(userCollationLocale());
    return collator.get();
}

// The UTF-16 form of `text`. A short ASCII text (most names) is widened into `buffer`, which the
// result then reads, without decoding it as UTF-8.
icu::UnicodeString utf16Of(std::string_view text, std::array<char16_t, 128>& buffer) {
    if (text.size() <= buffer.size() && isASCII(text)) {
        std::copy(text.begin(), text.end(), buffer.begin());
        return icu::UnicodeString(false, buffer.data(), static_cast<std::int32_t>(text.size()));
    }
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())));
}

// Appends the key of `text` to `bytes`.
void appendSortKey(std::string& bytes, std::string_view text) {
    icu::Collator* collator = userCollator();
    if (!collator) {
        bytes.append(text);
        return;
    }
    std::array<char16_t, 128> buffer;
    const icu::UnicodeString unicode = utf16Of(text, buffer);
    const std::size_t start = bytes.size();
    std::size_t room = 64;
    for (;;) {
        bytes.resize(start + room);
        const std::int32_t length = collator->getSortKey(unicode, reinterpret_cast<std::uint8_t*>(bytes.data() + start),
                                                         static_cast<std::int32_t>(room));
        if (length <= 0) {
            bytes.resize(start);
            bytes.append(text);
            return;
        }
        // The length counts the key's closing zero byte, which is left out.
        if (static_cast<std::size_t>(length) <= room) {
            bytes.resize(start + static_cast<std::size_t>(length) - 1);
            return;
        }
        room = static_cast<std::size_t>(length);
    }
}

}  // namespace

std::weak_ordering localizedCaseInsensitiveCompare(std::string_view a, std::string_view b) {
    return compareWith(userCollator(), a, b);
}

std::string localizedCaseInsensitiveSortKey(std::string_view text) {
    std::string key;
    appendSortKey(key, text);
    return key;
}

void LocalizedSortKeys::reserve(std::size_t count) { ends_.reserve(count); }

void LocalizedSortKeys::append(std::string_view text) {
    appendSortKey(bytes_, text);
    ends_.push_back(bytes_.size());
}

std::weak_ordering localizedCaseInsensitiveCompare(std::string_view a, std::string_view b, const char* localeName) {
    return compareWith(makeCollator(localeName).get(), a, b);
}

}  // namespace corvanta::text
