#include "platform/text/LocalizedComparison.h"

#include <unicode/coleitr.h>
#include <unicode/coll.h>
#include <unicode/tblcoll.h>
#include <unicode/ucol.h>
#include <unicode/uloc.h>
#include <unicode/uniset.h>
#include <unicode/unistr.h>
#include <unicode/usetiter.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/LargePages.h"
#include "platform/text/ByteOrder.h"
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

bool isAsciiText(const icu::UnicodeString& text) {
    for (std::int32_t index = 0; index < text.length(); ++index)
        if (text.charAt(index) >= 0x80) return false;
    return true;
}

// Whether `c` collates as a single collation element (one expanded into several would not order
// by one weight).
bool collatesAsOneElement(const icu::RuleBasedCollator& collator, char16_t c) {
    std::unique_ptr<icu::CollationElementIterator> elements(
        collator.createCollationElementIterator(icu::UnicodeString(c)));
    if (!elements) return false;
    UErrorCode status = U_ZERO_ERROR;
    int count = 0;
    while (elements->next(status) != icu::CollationElementIterator::NULLORDER && U_SUCCESS(status)) ++count;
    return U_SUCCESS(status) && count <= 1;
}

// Why the collator's order of ASCII texts cannot be a table: an ASCII text that the collator joins
// into one (a contraction such as Danish "aa") or a character it expands into several; none when
// there is neither. The root collation has neither (a test holds it to that), so only what the
// locale tailors is read: enumerating every contraction of the collation instead costs tens of
// milliseconds, paid by the first sort of every process.
std::optional<std::string> asciiJoinedBeyondRoot(const icu::Collator& collator) {
    const auto* rules = dynamic_cast<const icu::RuleBasedCollator*>(&collator);
    if (!rules) return "its collation is not rule-based";
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<icu::UnicodeSet> tailored(rules->getTailoredSet(status));
    if (U_FAILURE(status) || !tailored) return "its tailored characters cannot be read";
    for (icu::UnicodeSetIterator item(*tailored); item.next();) {
        if (item.isString()) {
            if (std::string text; isAsciiText(item.getString()))
                return "its collation joins \"" + item.getString().toUTF8String(text) + "\" into one letter";
        } else if (item.getCodepoint() < 0x80 && !collatesAsOneElement(*rules, static_cast<char16_t>(item.getCodepoint()))) {
            return std::string("its collation expands \"") + static_cast<char>(item.getCodepoint()) + "\" into several letters";
        }
    }
    return std::nullopt;
}

// The collator's order of ASCII texts by a table, where the collator lets one decide it: each ASCII
// character then collates as one weight of its own (none for ignorable ones, one shared by upper and
// lower case), texts compare by their sequences of weights, and no contraction or expansion joins
// ASCII characters. The table is read from the collator itself, character by character, so that
// it orders every pair of ASCII texts exactly as the collator does, several times faster.
class AsciiOrder {
public:
    explicit AsciiOrder(const icu::Collator* collator) {
        refusal_ = collator ? build(*collator) : std::optional<std::string>("there is no collator");
        valid_ = !refusal_;
    }
    const std::optional<std::string>& refusal() const { return refusal_; }

    bool applies(std::string_view a, std::string_view b) const { return valid_ && isASCII(a) && isASCII(b); }
    bool applies(std::string_view text) const { return valid_ && isASCII(text); }

    // For ASCII texts only (see applies).
    std::weak_ordering compare(std::string_view a, std::string_view b) const {
        // Bytes both texts begin with weigh alike in both, so the order is decided after them.
        const auto differ = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
        std::size_t i = static_cast<std::size_t>(differ.first - a.begin());
        std::size_t j = i;
        for (;;) {
            while (i < a.size() && weights_[static_cast<unsigned char>(a[i])] == 0) ++i;
            while (j < b.size() && weights_[static_cast<unsigned char>(b[j])] == 0) ++j;
            if (i == a.size() || j == b.size()) return (i == a.size()) == (j == b.size()) ? std::weak_ordering::equivalent
                                                       : i == a.size()                  ? std::weak_ordering::less
                                                                                        : std::weak_ordering::greater;
            const auto x = weights_[static_cast<unsigned char>(a[i++])];
            const auto y = weights_[static_cast<unsigned char>(b[j++])];
            if (x != y) return x < y ? std::weak_ordering::less : std::weak_ordering::greater;
        }
    }

    // A key of an ASCII text whose byte order is the order above.
    template <typename Text>
    void appendKey(Text& bytes, std::string_view text) const {
        // At most a weight per character, written in place and cut to those written.
        std::size_t end = bytes.size();
        bytes.resize(end + text.size());
        for (const char c : text)
            if (const auto weight = weights_[static_cast<unsigned char>(c)]; weight != 0)
                bytes[end++] = static_cast<char>(weight);
        bytes.resize(end);
    }

private:
    // Fills the table; why it cannot be one, or none.
    std::optional<std::string> build(const icu::Collator& collator) {
        UErrorCode status = U_ZERO_ERROR;
        if (collator.getAttribute(UCOL_NUMERIC_COLLATION, status) != UCOL_OFF ||
            collator.getAttribute(UCOL_ALTERNATE_HANDLING, status) != UCOL_NON_IGNORABLE ||
            collator.getAttribute(UCOL_CASE_LEVEL, status) != UCOL_OFF || U_FAILURE(status))
            return "its collation orders numbers by value, passes over punctuation or weighs case";
        if (auto joined = asciiJoinedBeyondRoot(collator)) return joined;
        std::unique_ptr<icu::Collator> primary(collator.clone());
        if (!primary) return "its collator cannot be copied";
        primary->setStrength(icu::Collator::PRIMARY);
        const auto order = [&](const icu::Collator& by, const icu::UnicodeString& x, const icu::UnicodeString& y) {
            return by.compare(x, y, status);
        };
        const auto single = [](char16_t c) { return icu::UnicodeString(c); };
        const auto quoted = [](char16_t c) { return std::string("\"") + static_cast<char>(c) + "\""; };
        const icu::UnicodeString empty;
        std::vector<char16_t> characters;
        for (char16_t c = 1; c < 0x80; ++c) {
            const bool ignorable = order(collator, single(c), empty) == UCOL_EQUAL;
            // A character that weighs only beyond the first level would not order by one weight.
            if (ignorable != (order(*primary, single(c), empty) == UCOL_EQUAL))
                return "its collation weighs " + quoted(c) + " only beyond the first level";
            if (!ignorable) characters.push_back(c);
        }
        std::stable_sort(characters.begin(), characters.end(),
                         [&](char16_t x, char16_t y) { return order(collator, single(x), single(y)) == UCOL_LESS; });
        std::uint8_t weight = 0;
        for (std::size_t index = 0; index < characters.size(); ++index) {
            const char16_t c = characters[index];
            const bool sameAsPrevious =
                index > 0 && order(collator, single(characters[index - 1]), single(c)) == UCOL_EQUAL;
            // Characters told apart only beyond the first level would decide before later characters do.
            if (index > 0 && !sameAsPrevious && order(*primary, single(characters[index - 1]), single(c)) == UCOL_EQUAL)
                return "its collation tells " + quoted(characters[index - 1]) + " and " + quoted(c) +
                       " apart only beyond the first level";
            if (!sameAsPrevious) ++weight;
            weights_[c] = weight;
        }
        if (U_FAILURE(status)) return "its collator failed to compare letters";
        weights_[0] = 0;
        return std::nullopt;
    }

    std::array<std::uint8_t, 128> weights_{};
    bool valid_ = false;
    std::optional<std::string> refusal_;
};

std::weak_ordering compareWith(icu::Collator* collator, const AsciiOrder& ascii, std::string_view a,
                               std::string_view b) {
    if (!collator) return a <=> b;
    if (ascii.applies(a, b)) return ascii.compare(a, b);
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

// The table depends only on the user's collation and is never changed, so threads share one:
// reading it from the collator is costly and would otherwise be paid again on every new thread.
const AsciiOrder& userAsciiOrder() {
    static const AsciiOrder order(makeCollator(userCollationLocale()).get());
    return order;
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
template <typename Text>
void appendSortKey(Text& bytes, std::string_view text) {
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
    return compareWith(userCollator(), userAsciiOrder(), a, b);
}

std::optional<std::string> asciiOrderRefusal() {
    if (!userCollator()) return "there is no collator";
    return userAsciiOrder().refusal();
}

std::string localizedCaseInsensitiveSortKey(std::string_view text) {
    std::string key;
    appendSortKey(key, text);
    return key;
}

void LocalizedSortKeys::reserve(std::size_t count, std::size_t textBytes) {
    entries_.reserve(count);
    bytes_.reserve(2 * textBytes);
}

void LocalizedSortKeys::append(std::string_view text) {
    const std::size_t start = bytes_.size();
    const AsciiOrder& ascii = userAsciiOrder();
    const bool byTable = userCollator() && ascii.applies(text);
    if (byTable)
        ascii.appendKey(bytes_, text);
    else
        appendSortKey(bytes_, text);
    const std::size_t keyLength = bytes_.size() - start;
    bytes_.append(text);
    entries_.push_back({start, keyLength, text.size(), byTable});
}

std::vector<std::size_t> LocalizedSortKeys::ranks() const {
    // Keys of one kind sort by their bytes; the two kinds' orders then merge by comparing texts.
    const auto orderOfKind = [&](bool byTable) {
        std::vector<std::size_t> indices;
        indices.reserve(entries_.size());
        for (std::size_t index = 0; index < entries_.size(); ++index)
            if (entries_[index].byTable == byTable) indices.push_back(index);
        std::vector<std::size_t> order =
            byteOrder(indices.size(), [&](std::size_t place) { return key(entries_[indices[place]]); });
        for (std::size_t& place : order) place = indices[place];
        return order;
    };
    std::vector<std::size_t> tableOrder = orderOfKind(true);
    std::vector<std::size_t> collatorOrder = orderOfKind(false);
    // Texts of one kind, as most lists are, need no merge.
    std::vector<std::size_t> order;
    if (collatorOrder.empty()) {
        order = std::move(tableOrder);
    } else if (tableOrder.empty()) {
        order = std::move(collatorOrder);
    } else {
        order.reserve(entries_.size());
        std::merge(tableOrder.begin(), tableOrder.end(), collatorOrder.begin(), collatorOrder.end(),
                   std::back_inserter(order), [&](std::size_t a, std::size_t b) { return compare(a, b) < 0; });
    }
    std::vector<std::size_t> ranks;
    ranks.reserve(order.size());
    expectFilledWhole(ranks);
    ranks.resize(order.size());
    std::size_t rank = 0;
    for (std::size_t place = 0; place < order.size(); ++place) {
        if (place > 0 && compare(order[place - 1], order[place]) != 0) ++rank;
        ranks[order[place]] = rank;
    }
    return ranks;
}

int LocalizedSortKeys::compareTexts(const Entry& x, const Entry& y) const {
    const std::string_view all(bytes_);
    const auto order = localizedCaseInsensitiveCompare(all.substr(x.start + x.keyLength, x.textLength),
                                                       all.substr(y.start + y.keyLength, y.textLength));
    return order < 0 ? -1 : order > 0 ? 1 : 0;
}

std::weak_ordering localizedCaseInsensitiveCompare(std::string_view a, std::string_view b, const char* localeName) {
    const auto collator = makeCollator(localeName);
    return compareWith(collator.get(), AsciiOrder(collator.get()), a, b);
}

}  // namespace corvanta::text
