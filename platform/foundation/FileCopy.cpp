/*
 * Copies one open file onto another in two passes: first the bytes from the source's current
 * offset to its end, then the extended attributes picked out by name. The attribute pass starts
 * only when the data pass has succeeded. Both descriptors stay open and belong to the caller, and
 * a failure leaves in the destination whatever was written before it.
 */
#include "platform/foundation/FileCopy.h"

#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "platform/foundation/FileFlags.h"

namespace corvanta {
namespace {

// Attribute lists and values beyond these sizes are not copied but fail the copy.
constexpr std::size_t maximumNamesBytes = 64 * 1024;
constexpr std::size_t maximumValueBytes = 64 * 1024;

Failure<Errno> lastError() { return fail(Errno{errno}); }

Result<Done, Errno> copyData(int fromFd, int toFd) {
    std::vector<char> buffer(128 * 1024);
    for (;;) {
        const ssize_t got = ::read(fromFd, buffer.data(), buffer.size());
        if (got < 0) {
            if (errno == EINTR) continue;
            return lastError();
        }
        if (got == 0) return Done{};
        // write may take fewer bytes than offered: if it takes 1000 of 4096, the next turn offers
        // the remaining 3096 from offset 1000.
        for (ssize_t written = 0; written < got;) {
            const ssize_t n = ::write(toFd, buffer.data() + written, static_cast<std::size_t>(got - written));
            if (n < 0) {
                if (errno == EINTR) continue;
                return lastError();
            }
            written += n;
        }
    }
}

// The flags attribute is left out because it carries the user locks, and copying it would lock the
// copy as well.
bool isCopiedAttribute(const std::string& name) {
    return name.rfind("user.", 0) == 0 && name != FileFlags::userFlagsAttribute;
}

Result<std::vector<std::string>, Errno> attributeNames(int fd) {
    std::vector<char> names(maximumNamesBytes);
    const ssize_t length = ::flistxattr(fd, names.data(), names.size());
    if (length < 0) {
        if (errno == ENOTSUP) return std::vector<std::string>{};
        return lastError();
    }
    std::vector<std::string> result;
    const std::size_t total = static_cast<std::size_t>(length);
    // The names lie back to back, each ended by a null byte: "user.a" and "user.bc" fill 15 bytes,
    // the first has size 6, so the second starts at 7.
    for (std::size_t start = 0; start < total;) {
        const char* name = names.data() + start;
        const void* end = std::memchr(name, '\0', total - start);
        const std::size_t size = end != nullptr ? static_cast<std::size_t>(static_cast<const char*>(end) - name) : total - start;
        result.emplace_back(name, size);
        start += size + 1;
    }
    return result;
}

Result<Done, Errno> copyAttributes(int fromFd, int toFd) {
    const auto names = attributeNames(fromFd);
    if (!names) return fail(names.error());
    std::vector<char> value(maximumValueBytes);
    for (const auto& name : names.value()) {
        if (!isCopiedAttribute(name)) continue;
        const ssize_t length = ::fgetxattr(fromFd, name.c_str(), value.data(), value.size());
        if (length < 0) {
            if (errno == ENODATA) continue;  // removed meanwhile
            return lastError();
        }
        if (::fsetxattr(toFd, name.c_str(), value.data(), static_cast<std::size_t>(length), 0) != 0) {
            // A destination without attribute support would refuse the remaining ones too, so the
            // data alone counts as success.
            if (errno == ENOTSUP) return Done{};
            return lastError();
        }
    }
    return Done{};
}

}  // namespace

Result<Done, Errno> copyFileDataAndAttributes(int fromFd, int toFd) {
    if (auto data = copyData(fromFd, toFd); !data) return data;
    return copyAttributes(fromFd, toFd);
}

}  // namespace corvanta
