/*
 * Reads integers, strings and sub-windows out of a borrowed byte range, answering nothing when the
 * request does not fit. Integers of both widths go through one template, and slices share the
 * caller's bytes instead of copying them. Two free helpers check UTF-8 and add offsets without
 * wrapping.
 */
#include "platform/security/ByteView.h"

#include <unicode/ustring.h>

#include <limits>

namespace corvanta {
namespace {

template <typename Integer>
std::optional<Integer> integerAt(std::string_view bytes, std::size_t offset, ByteOrder order) {
    // The offset is tested first so that the subtraction cannot wrap; offset + size could
    // overflow.
    if (offset > bytes.size() || sizeof(Integer) > bytes.size() - offset) return std::nullopt;
    Integer value = 0;
    for (std::size_t i = 0; i < sizeof(Integer); ++i) {
        // Little-endian input is read from its last byte back: 78 56 34 12 gives 0x12345678.
        const std::size_t index = order == ByteOrder::big ? i : sizeof(Integer) - 1 - i;
        value = static_cast<Integer>((value << 8) | static_cast<unsigned char>(bytes[offset + index]));
    }
    return value;
}

}  // namespace

std::optional<ByteView> ByteView::slice(std::size_t offset, std::size_t length) const {
    if (!contains(offset, length)) return std::nullopt;
    return ByteView(bytes_.substr(offset, length));
}

std::optional<ByteView> ByteView::suffix(std::size_t offset) const {
    if (offset > bytes_.size()) return std::nullopt;
    return ByteView(bytes_.substr(offset));
}

std::optional<std::uint32_t> ByteView::uint32At(std::size_t offset, ByteOrder order) const {
    return integerAt<std::uint32_t>(bytes_, offset, order);
}

std::optional<std::uint64_t> ByteView::uint64At(std::size_t offset, ByteOrder order) const {
    return integerAt<std::uint64_t>(bytes_, offset, order);
}

std::optional<std::string_view> ByteView::cStringAt(std::size_t offset) const {
    if (offset >= bytes_.size()) return std::nullopt;
    const std::size_t end = bytes_.find('\0', offset);
    if (end == std::string_view::npos) return std::nullopt;
    return bytes_.substr(offset, end - offset);
}

bool isValidUtf8(std::string_view bytes) {
    // ICU takes the length as int32_t, so longer input is reported as invalid.
    if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int32_t>::max())) return false;
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = 0;
    u_strFromUTF8(nullptr, 0, &length, bytes.data(), static_cast<int32_t>(bytes.size()), &status);
    // With no output buffer ICU only measures, and reports a buffer overflow for ordinary text.
    // That status has to count as success, so only the two real errors are tested.
    return status != U_INVALID_CHAR_FOUND && status != U_ILLEGAL_ARGUMENT_ERROR;
}

std::optional<std::size_t> checkedAdd(std::uint64_t offset, std::uint64_t length) {
    std::uint64_t sum = 0;
    if (__builtin_add_overflow(offset, length, &sum)) return std::nullopt;
    // Matters where size_t is narrower than 64 bits.
    if (sum > std::numeric_limits<std::size_t>::max()) return std::nullopt;
    return static_cast<std::size_t>(sum);
}

}  // namespace corvanta
