/*
 * Decides through a chain of early returns, where the first match gives the reason and an item
 * that passes every test is offered for review. Bundle names are compared as stems from appStem,
 * and the item's stem is computed once for both the own-bundle and the self-move test. Clock,
 * lists and own path all come from the context, and nothing is kept between calls. Reason names
 * are translated in both directions through one table.
 */
#include "shared/SentinelDecision.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <array>
#include <cstdint>

#include "platform/foundation/AppBundleName.h"
#include "platform/text/UnicodeText.h"

namespace corvanta {
namespace {

// Both conversions search this table, so a new reason needs an entry here to be written and read
// back.
constexpr std::array<std::pair<SentinelIgnoreReason, std::string_view>, 4> reasonNames{{
    {SentinelIgnoreReason::notAnApp, "notAnApp"},
    {SentinelIgnoreReason::systemOrSelf, "systemOrSelf"},
    {SentinelIgnoreReason::selfAuthored, "selfAuthored"},
    {SentinelIgnoreReason::alreadyOffered, "alreadyOffered"},
}};

// Only `text` is folded; `lowerSuffix` must already be lower case or its capitals never match.
bool isAsciiCaseInsensitiveSuffix(std::string_view text, std::string_view lowerSuffix) {
    if (text.size() < lowerSuffix.size()) return false;
    const std::string_view tail = text.substr(text.size() - lowerSuffix.size());
    for (std::size_t i = 0; i < tail.size(); ++i) {
        char c = tail[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != lowerSuffix[i]) return false;
    }
    return true;
}

// Drops a final " " followed by one or more decimal digits of any script (general category Nd),
// as the pattern " \d+$" does.
std::string_view withoutTrailingNumber(std::string_view text) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    std::int32_t end = static_cast<std::int32_t>(text.size());
    std::int32_t digitsStart = end;
    while (digitsStart > 0) {
        std::int32_t before = digitsStart;
        UChar32 scalar = 0;
        // Steps back over one whole UTF-8 character; malformed bytes give a negative value and end
        // the run of digits.
        U8_PREV(bytes, 0, before, scalar);
        if (scalar < 0 || u_charType(scalar) != U_DECIMAL_DIGIT_NUMBER) break;
        digitsStart = before;
    }
    // For "Foo 2" the digits start at 4 and the space sits at 3, leaving "Foo". "Foo2" and "2"
    // stay whole, and the test for 0 also keeps the index from going below the start.
    if (digitsStart == end || digitsStart == 0 || text[static_cast<std::size_t>(digitsStart) - 1] != ' ') return text;
    return text.substr(0, static_cast<std::size_t>(digitsStart) - 1);
}

bool isFresh(const SelfMovedApp& move, const SentinelContext& context) {
    // A move dated after `now` has a negative age and does not count; an age of exactly the limit
    // still does.
    const double age = secondsBetween(move.movedAt, context.now);
    return age >= 0 && age <= context.selfMoveTTL;
}

}  // namespace

std::string_view toString(SentinelIgnoreReason reason) {
    for (const auto& [value, name] : reasonNames)
        if (value == reason) return name;
    return {};
}

std::optional<SentinelIgnoreReason> sentinelIgnoreReasonFromString(std::string_view text) {
    for (const auto& [value, name] : reasonNames)
        if (name == text) return value;
    return std::nullopt;
}

namespace SentinelDecision {

std::string appStem(std::string_view name) {
    // Only ASCII letters lower-case into "app", so this matches a full lower-cased comparison.
    if (isAsciiCaseInsensitiveSuffix(name, ".app")) name.remove_suffix(4);
    // The extension must go first, since the number is only recognised at the very end: "Foo
    // 2.app" becomes "Foo 2", then "Foo", then "foo".
    return text::lowercased(withoutTrailingNumber(name));
}

SentinelOutcome evaluate(const TrashedItem& item, const SentinelContext& context) {
    using Reason = SentinelIgnoreReason;
    if (!item.isDirectory) return SentinelOutcome::ignore(Reason::notAnApp);
    if (!hasAppExtension(item.currentTrashURL.path)) return SentinelOutcome::ignore(Reason::notAnApp);
    if (item.originalPath && item.originalPath->starts_with("/System/"))
        return SentinelOutcome::ignore(Reason::systemOrSelf);

    const std::string stem = appStem(item.currentTrashURL.lastPathComponent());
    // Testing that the own path is known first keeps two absent paths from comparing equal.
    if (context.ownBundlePath &&
        (item.originalPath == context.ownBundlePath ||
         appStem(paths::lastPathComponent(*context.ownBundlePath)) == stem))
        return SentinelOutcome::ignore(Reason::systemOrSelf);

    for (const auto& move : context.selfMoves) {
        // An expired move no longer silences the item, but a later entry for the same application
        // still can.
        if (!isFresh(move, context)) continue;
        // With an original path known, only the exact path counts, never the name.
        const bool sameApp = item.originalPath ? move.bundlePath == *item.originalPath : appStem(move.basename) == stem;
        if (sameApp) return SentinelOutcome::ignore(Reason::selfAuthored);
    }

    // An item without a bundle identifier cannot be matched here and goes on to be offered.
    if (item.bundleIdentifier && context.recentlyOfferedBundleIDs.contains(*item.bundleIdentifier))
        return SentinelOutcome::ignore(Reason::alreadyOffered);
    return SentinelOutcome::offerReview(item.currentTrashURL, item.bundleIdentifier);
}

}  // namespace SentinelDecision
}  // namespace corvanta
