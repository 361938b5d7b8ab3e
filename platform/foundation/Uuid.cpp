#include "platform/foundation/Uuid.h"

#include <uuid/uuid.h>

#include <cctype>

namespace corvanta {

std::string makeUuidString() {
    uuid_t raw;
    uuid_generate_random(raw);
    char text[37];
    uuid_unparse_upper(raw, text);
    return text;
}

bool isUuidString(std::string_view text) {
    if (text.size() != 36) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? text[i] != '-' : !std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
    }
    return true;
}

std::string canonicalUuidString(std::string_view text) {
    std::string result(text);
    if (!isUuidString(text)) return result;
    for (char& c : result) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return result;
}

}  // namespace corvanta
