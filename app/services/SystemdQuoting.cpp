/*
 * Prepares a program path and its arguments for a systemd command line. The two follow different
 * rules: a path with awkward characters is refused with a message for the user, while an argument
 * may hold such bytes because they are escaped. Call programRefusal before program, which does not
 * escape quotes or backslashes itself.
 */
#include "app/services/SystemdQuoting.h"

#include <algorithm>
#include <cstdio>

#include "platform/security/ByteView.h"

namespace corvanta::SystemdQuoting {
namespace {

// Takes an unsigned char because a signed one is negative from 0x80 up and would pass as less than
// 0x20.
bool isControl(unsigned char byte) { return byte < 0x20 || byte == 0x7f; }

// systemd expands "%" specifiers and reads "%%" as one percent sign.
std::string doublingPercent(const std::string& text) {
    std::string doubled;
    for (char c : text) {
        doubled += c;
        if (c == '%') doubled += c;
    }
    return doubled;
}

}  // namespace

std::optional<std::string> programRefusal(const std::string& path) {
    const bool special = std::any_of(path.begin(), path.end(), [](char c) {
        return c == '"' || c == '\'' || c == '\\' || isControl(static_cast<unsigned char>(c));
    });
    if (special || !isValidUtf8(path))
        return "Background jobs cannot start Corvanta at " + path +
               ", because systemd refuses a program path that holds quotes, backslashes, control characters or "
               "text that is not UTF-8.";
    return std::nullopt;
}

// "/opt/50%/app" becomes "/opt/50%%/app" inside the quotes.
std::string program(const std::string& path) { return "\"" + doublingPercent(path) + "\""; }

std::string argument(const std::string& argument) {
    std::string quoted = "\"";
    for (char c : argument) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\\' || c == '"') {
            quoted += '\\';
            quoted += c;
        } else if (c == '%' || c == '$') {  // specifier and variable marks
            quoted += c;
            quoted += c;
        } else if (isControl(byte) || byte >= 0x80) {  // so the line stays UTF-8 whatever the bytes
            // Backslash, "x", two digits and the closing null fill exactly five bytes; a byte
            // never needs a third digit. "é" becomes \xc3\xa9.
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
            quoted += escaped;
        } else {
            quoted += c;
        }
    }
    return quoted + "\"";
}

}  // namespace corvanta::SystemdQuoting
