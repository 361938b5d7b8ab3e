#pragma once

#include <string>
#include <string_view>

namespace corvanta {

// Removes, at both ends, white space as the platform defines it: tab and the space separators
// (category Zs). Line breaks stay.
std::string trimmingWhitespace(std::string_view text);
// Removes, at both ends, white space and line breaks: the above, the separators of categories Zl
// and Zp, U+000A to U+000D and U+0085.
std::string trimmingWhitespaceAndNewlines(std::string_view text);

}  // namespace corvanta
