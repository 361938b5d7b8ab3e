#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace corvanta::text {

// Helpers over ICU for UTF-8 text. Invalid UTF-8 reads as U+FFFD wherever text is decoded.

// Full Unicode lower-casing, the same in every locale ("İ" becomes "i̇", "ß" stays "ß").
std::string lowercased(std::string_view text);
// True when every byte is below 0x80.
bool isASCII(std::string_view text);

// Full Unicode upper-casing, the same in every locale ("ß" becomes "SS").
std::string uppercased(std::string_view text);

// Canonical composition (NFC), so canonically equivalent texts get the same bytes.
std::string nfc(std::string_view text);

// Unicode string equality: canonically equivalent texts are equal.
bool canonicallyEqual(std::string_view a, std::string_view b);

// The Unicode scalars of a text, and back.
std::u32string scalars(std::string_view text);
std::string utf8(std::u32string_view scalars);

// General categories of one scalar: L (letter), M (mark), N (number); alphanumeric is any of them.
bool isLetter(char32_t scalar);
bool isMark(char32_t scalar);
bool isNumber(char32_t scalar);
bool isAlphanumeric(char32_t scalar);

// User-perceived characters (extended grapheme clusters), each as its UTF-8 text.
std::vector<std::string> graphemes(std::string_view text);
std::size_t graphemeCount(std::string_view text);

}  // namespace corvanta::text
