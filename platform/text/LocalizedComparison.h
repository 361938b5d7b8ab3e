#pragma once

#include <compare>
#include <string_view>

namespace corvanta::text {

// The program's one ordering of names shown to the user, standing in for the platform's localized
// case-insensitive comparison: the collation of the user's locale (LC_ALL, LC_COLLATE or LANG,
// read once) at secondary strength, so letter case is ignored while accents still count, and
// canonically equivalent texts compare equal. The C and POSIX locales use the root collation.
// Safe to call from any thread.
std::weak_ordering localizedCaseInsensitiveCompare(std::string_view a, std::string_view b);

// The same comparison against an explicit locale name ("de", "sv_SE", "" for root), for tests.
std::weak_ordering localizedCaseInsensitiveCompare(std::string_view a, std::string_view b, const char* localeName);

// Strict weak order for sorting with the comparison above.
struct LocalizedCaseInsensitiveLess {
    bool operator()(std::string_view a, std::string_view b) const { return localizedCaseInsensitiveCompare(a, b) < 0; }
};

}  // namespace corvanta::text
