#include "shared/HandoffLink.h"

namespace corvanta::HandoffLink {
namespace {

bool isKeptAsIs(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~' || c == '/';
}

}  // namespace

std::string percentEncodedQueryValue(std::string_view value) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(value.size());
    for (const char ch : value) {
        const auto c = static_cast<unsigned char>(ch);
        if (isKeptAsIs(c)) {
            encoded += ch;
        } else {
            encoded += '%';
            encoded += digits[c >> 4];
            encoded += digits[c & 0xF];
        }
    }
    return encoded;
}

std::string uninstallURL(std::string_view applicationPath, std::optional<std::string_view> source) {
    std::string url = "corvanta://uninstall?path=" + percentEncodedQueryValue(applicationPath);
    if (source) url += "&source=" + percentEncodedQueryValue(*source);
    return url;
}

}  // namespace corvanta::HandoffLink
