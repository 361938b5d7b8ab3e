/*
 * Builds the uninstall link by encoding each value on its own before joining it to fixed text, so
 * separators come only from the literals.
 */
#include "shared/HandoffLink.h"

#include "platform/foundation/FileURL.h"

namespace corvanta::HandoffLink {
namespace {

// '%' is not kept, so a name holding "%20" goes out as "%2520".
bool isKeptAsIs(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~' || c == '/';
}

}  // namespace

std::string percentEncodedQueryValue(std::string_view value) { return percentEncode(value, isKeptAsIs); }

std::string uninstallURL(std::string_view applicationPath, std::optional<std::string_view> source) {
    std::string url = "corvanta://uninstall?path=" + percentEncodedQueryValue(applicationPath);
    if (source) url += "&source=" + percentEncodedQueryValue(*source);
    return url;
}

}  // namespace corvanta::HandoffLink
