/*
 * Fills a lent buffer with getdents64 and walks its variable-length records in place. next()
 * refills once offset_ reaches filled_, checks each record against the bytes left and returns a
 * pointer into the buffer, which a later refill overwrites. A failed read or a bad record sets
 * failure_; a plain end does not.
 */
#include "platform/foundation/DirectoryReader.h"

#include <dirent.h>
#include <sys/types.h>

#include <cerrno>

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace corvanta {
namespace {

bool isDotOrDotDot(const char* name) {
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

}  // namespace

bool DirectoryReader::refill() {
    offset_ = 0;
    filled_ = 0;
    const ssize_t bytes = ::getdents64(folder_.get(), buffer_.data(), buffer_.size());
    if (bytes < 0) failure_ = Errno{errno};
    if (bytes <= 0) return false;
    filled_ = static_cast<std::size_t>(bytes);
    return true;
}

const char* DirectoryReader::malformed() {
    failure_ = Errno{EIO};
    return nullptr;
}

const char* DirectoryReader::next() {
    for (;;) {
        if (offset_ == filled_ && !refill()) return nullptr;
        constexpr std::size_t nameOffset = offsetof(dirent64, d_name);
        if (filled_ - offset_ <= nameOffset) return malformed();
        std::uint16_t recordLength = 0;
        // Copied out because a record's field in a char buffer need not be aligned.
        std::memcpy(&recordLength, buffer_.data() + offset_ + offsetof(dirent64, d_reclen), sizeof recordLength);
        // Also stops a zero length, which would keep the walk on one record forever.
        if (recordLength <= nameOffset || recordLength > filled_ - offset_) return malformed();
        char* name = buffer_.data() + offset_ + nameOffset;
        // The name ends with a zero within its record; the last byte is made one to be sure.
        buffer_[offset_ + recordLength - 1] = '\0';
        offset_ += recordLength;
        if (!isDotOrDotDot(name)) return name;
    }
}

}  // namespace corvanta
