#include "platform/foundation/Uuid.h"

#include <pthread.h>
#include <sys/random.h>
#include <uuid/uuid.h>

#include <array>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <mutex>

namespace corvanta {

namespace {

// Random bytes drawn from the kernel a block at a time: libuuid's random path makes several
// system calls per identifier, which shows when a scan names thousands of findings. A forked
// child drops its copy of the block so it never repeats its parent's identifiers.
struct RandomBlock {
    std::array<unsigned char, 256> bytes{};
    std::size_t used = bytes.size();
};
thread_local RandomBlock randomBlock;

void discardRandomBlock() { randomBlock.used = randomBlock.bytes.size(); }

bool takeRandomBytes(unsigned char* out, std::size_t count) {
    static std::once_flag registered;
    std::call_once(registered, [] { ::pthread_atfork(nullptr, nullptr, discardRandomBlock); });
    auto& block = randomBlock;
    if (block.bytes.size() - block.used < count) {
        ssize_t got = -1;
        do {
            got = ::getrandom(block.bytes.data(), block.bytes.size(), 0);
        } while (got < 0 && errno == EINTR);
        if (got != static_cast<ssize_t>(block.bytes.size())) return false;
        block.used = 0;
    }
    std::memcpy(out, block.bytes.data() + block.used, count);
    block.used += count;
    return true;
}

}  // namespace

std::string makeUuidString() {
    uuid_t raw;
    if (takeRandomBytes(raw, sizeof raw)) {
        raw[6] = static_cast<unsigned char>((raw[6] & 0x0F) | 0x40);  // version 4
        raw[8] = static_cast<unsigned char>((raw[8] & 0x3F) | 0x80);  // RFC 4122 variant
    } else {
        uuid_generate_random(raw);
    }
    char text[37];
    uuid_unparse_upper(raw, text);
    return text;
}

std::string nameBasedUuidString(std::string_view namespaceUuid, std::string_view name) {
    uuid_t space;
    if (!isUuidString(namespaceUuid) || uuid_parse(std::string(namespaceUuid).c_str(), space) != 0) return {};
    uuid_t raw;
    uuid_generate_sha1(raw, space, name.data(), name.size());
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
