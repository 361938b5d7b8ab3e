/*
 * Vets property list bytes before a parser builds a tree from them, keeping only counters and
 * marks of its own. For the binary form, a layout reader checks the trailer once and then turns
 * object indexes into reference ranges; the walk follows those depth first on an explicit stack,
 * so deep nesting cannot exhaust the call stack. An object's subtree size is stored when it is
 * finished, so a shared object is walked once yet counted at each use. The XML form gets one
 * forward scan over its tags.
 */
#include "platform/plist/PlistStructureCheck.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace corvanta {
namespace {

// Six bytes that are not read here, two one-byte sizes and three eight-byte integers: 6 + 2 + 24 =
// 32.
constexpr std::size_t trailerSize = 32;
constexpr std::string_view binaryMagic = "bplist00";

// Data, strings, arrays, sets and dictionaries give their length in the marker or after it.
bool hasCountedContent(std::uint8_t type) { return (type >= 0x4 && type <= 0x7) || (type >= 0xA && type <= 0xD); }

// Reads the fixed layout of a binary property list: trailer, offset table and container headers.
class BinaryPlistLayout {
public:
    // A dictionary of 3 entries has refCount 6 and keyCount 3; an array of 3 has refCount 3 and
    // keyCount 0.
    struct Container {
        std::size_t firstRef = 0;  // position of the first object reference
        std::uint64_t refCount = 0;
        std::uint64_t keyCount = 0;  // a dictionary's references start with its keys
    };

    static std::optional<BinaryPlistLayout> read(std::string_view bytes) {
        if (bytes.size() < binaryMagic.size() + trailerSize || bytes.substr(0, binaryMagic.size()) != binaryMagic) {
            return std::nullopt;
        }
        BinaryPlistLayout layout(bytes);
        // The size test above keeps this from wrapping and puts the eight-byte reads below inside
        // the bytes, so their results can be dereferenced unchecked.
        const std::size_t trailer = bytes.size() - trailerSize;
        layout.offsetSize_ = static_cast<std::uint8_t>(bytes[trailer + 6]);
        layout.refSize_ = static_cast<std::uint8_t>(bytes[trailer + 7]);
        layout.objectCount_ = *layout.bigEndian(trailer + 8, 8);
        layout.topObject_ = *layout.bigEndian(trailer + 16, 8);
        layout.tableOffset_ = *layout.bigEndian(trailer + 24, 8);
        layout.objectsEnd_ = trailer;
        if (layout.offsetSize_ < 1 || layout.offsetSize_ > 8 || layout.refSize_ < 1 || layout.refSize_ > 8) {
            return std::nullopt;
        }
        if (layout.objectCount_ == 0 || layout.topObject_ >= layout.objectCount_) return std::nullopt;
        if (layout.tableOffset_ < binaryMagic.size() || layout.tableOffset_ > trailer) return std::nullopt;
        // Dividing avoids the overflow that objectCount_ * offsetSize_ could hit. With 100 bytes
        // of table and 2-byte offsets at most 50 objects pass, so an accepted index has its table
        // entry before the trailer, and the walk's vectors stay in proportion to the file.
        if (layout.objectCount_ > (trailer - layout.tableOffset_) / layout.offsetSize_) return std::nullopt;
        return layout;
    }

    std::uint64_t objectCount() const { return objectCount_; }
    std::uint64_t topObject() const { return topObject_; }
    std::size_t refSize() const { return refSize_; }

    std::optional<std::uint64_t> ref(std::size_t position) const { return bigEndian(position, refSize_); }

    // Nothing for a leaf object, a container's references, or no answer for a malformed object.
    std::optional<std::optional<Container>> container(std::uint64_t index) const {
        const auto object = header(index);
        if (!object) return std::nullopt;
        if (object->type != 0xA && object->type != 0xC && object->type != 0xD) return std::optional<Container>{};
        const std::uint64_t perEntry = object->type == 0xD ? 2 : 1;
        // With 20 bytes left and 2-byte references, room is 10, so a dictionary may have at most 5
        // entries. The test also keeps count * perEntry from overflowing.
        const std::uint64_t room = (objectsEnd_ - object->contentStart) / refSize_;
        if (object->count > room / perEntry) return std::nullopt;
        return std::optional<Container>{Container{object->contentStart, object->count * perEntry, object->type == 0xD ? object->count : 0}};
    }

    // The parser asserts that a dictionary key holds no NUL character; such a key is malformed here.
    bool isUsableKey(std::uint64_t index) const {
        const auto object = header(index);
        if (!object) return false;
        // Type 0x6 is read in two-byte units because a single zero byte is no NUL there: 00 41 is
        // the letter A.
        const std::size_t unit = object->type == 0x5 ? 1 : object->type == 0x6 ? 2 : 0;
        if (unit == 0) return true;  // not a string: the parser refuses it by itself
        if (object->count > (objectsEnd_ - object->contentStart) / unit) return false;
        for (std::uint64_t i = 0; i < object->count; ++i) {
            const auto codeUnit = bigEndian(static_cast<std::size_t>(object->contentStart + i * unit), unit);
            if (!codeUnit || *codeUnit == 0) return false;
        }
        return true;
    }

private:
    struct Header {
        std::uint8_t type = 0;
        std::uint64_t count = 0;  // the low nibble, or the integer that follows it
        std::size_t contentStart = 0;
    };

    explicit BinaryPlistLayout(std::string_view bytes) : bytes_(bytes) {}

    // The index must be below objectCount_, which the walk tests first; otherwise the table
    // position could wrap or fall outside the table.
    std::optional<Header> header(std::uint64_t index) const {
        const auto offset = bigEndian(static_cast<std::size_t>(tableOffset_ + index * offsetSize_), offsetSize_);
        if (!offset || *offset < binaryMagic.size() || *offset >= tableOffset_) return std::nullopt;
        std::size_t position = static_cast<std::size_t>(*offset);
        const auto marker = static_cast<std::uint8_t>(bytes_[position++]);
        Header object{static_cast<std::uint8_t>(marker >> 4), static_cast<std::uint64_t>(marker & 0x0F), 0};
        // A low nibble of 0x0F means the length follows as an integer with its own marker. For DF
        // 11 01 00, the type is 0xD, the width is 1 << 1 = 2 bytes, the count is 256, and the
        // content starts 4 bytes after the object's offset.
        if (object.count == 0x0F && hasCountedContent(object.type)) {
            if (position >= objectsEnd_) return std::nullopt;
            const auto countMarker = static_cast<std::uint8_t>(bytes_[position++]);
            if ((countMarker >> 4) != 0x1 || (countMarker & 0x0F) > 3) return std::nullopt;
            const std::size_t width = std::size_t{1} << (countMarker & 0x0F);
            const auto value = bigEndian(position, width);
            if (!value) return std::nullopt;
            object.count = *value;
            position += width;
        }
        // bigEndian() checks against the whole file, so a length could reach into the trailer.
        // This test keeps contentStart within objectsEnd_, which the unsigned subtractions in
        // container() and isUsableKey() rely on.
        if (position > objectsEnd_) return std::nullopt;
        object.contentStart = position;
        return object;
    }

    std::optional<std::uint64_t> bigEndian(std::size_t position, std::size_t width) const {
        // Written without position + width, which could wrap. Widths here are at most 8, so the
        // shifts lose nothing: 01 02 gives 258.
        if (position > bytes_.size() || width > bytes_.size() - position) return std::nullopt;
        std::uint64_t value = 0;
        for (std::size_t i = 0; i < width; ++i) value = (value << 8) | static_cast<std::uint8_t>(bytes_[position + i]);
        return value;
    }

    std::string_view bytes_;
    std::uint8_t offsetSize_ = 0;
    std::uint8_t refSize_ = 0;
    std::uint64_t objectCount_ = 0;
    std::uint64_t topObject_ = 0;
    std::uint64_t tableOffset_ = 0;
    std::size_t objectsEnd_ = 0;
};

// Meeting an onPath object again means a cycle, since it is still open above the current one;
// meeting a done object is plain sharing and is allowed.
enum class Visit : std::uint8_t { unseen, onPath, done };

struct Frame {
    std::uint64_t index;
    std::size_t nextRef;
    std::uint64_t refsLeft;
    std::uint64_t keysLeft;
    std::uint64_t expanded;  // nodes of this container's subtree as a parser builds it
};

// The position must not exceed text.size(), or substr throws.
bool startsWith(std::string_view text, std::size_t position, std::string_view prefix) {
    return text.substr(position, prefix.size()) == prefix;
}

// Whether the tag name at `position` is `name`: what follows it ends a name.
bool namesElement(std::string_view text, std::size_t position, std::string_view name) {
    // For the name "dict", both "dict>" and "dict a=" match, but "dictionary>" does not.
    if (!startsWith(text, position, name)) return false;
    const std::size_t after = position + name.size();
    return after == text.size() || std::string_view(" \t\r\n/>").find(text[after]) != std::string_view::npos;
}

}  // namespace

Result<Done, PlistError> checkBinaryPlistStructure(std::string_view bytes, PlistStructureLimits limits) {
    const auto layout = BinaryPlistLayout::read(bytes);
    if (!layout) return fail(PlistError::malformed);
    const auto count = static_cast<std::size_t>(layout->objectCount());
    std::vector<Visit> visits(count, Visit::unseen);
    std::vector<std::uint64_t> expanded(count, 0);
    std::vector<Frame> path;

    // Enters an object: leaves are finished at once, containers go on the path.
    auto enter = [&](std::uint64_t index) -> Result<std::uint64_t, PlistError> {
        // The result is what the caller adds to the parent right away: 1 for a leaf, the stored
        // size for a finished object, and 0 for a container just pushed, whose size is not known
        // yet.
        if (index >= count) return fail(PlistError::malformed);
        if (visits[index] == Visit::onPath) return fail(PlistError::malformed);
        if (visits[index] == Visit::done) return expanded[index];
        const auto container = layout->container(index);
        if (!container) return fail(PlistError::malformed);
        if (!*container) {
            visits[index] = Visit::done;
            expanded[index] = 1;
            return std::uint64_t{1};
        }
        // The path holds the containers now open, so with maxDepth 512 the 513th nested one is
        // refused.
        if (path.size() >= limits.maxDepth) return fail(PlistError::tooDeep);
        visits[index] = Visit::onPath;
        path.push_back(Frame{index, (*container)->firstRef, (*container)->refCount, (*container)->keyCount, 1});
        return std::uint64_t{0};
    };

    const auto top = enter(layout->topObject());
    if (!top) return fail(top.error());
    while (!path.empty()) {
        Frame& frame = path.back();
        if (frame.refsLeft == 0) {
            // Copied because pop_back destroys the element that `frame` refers to.
            const Frame finished = frame;
            path.pop_back();
            visits[finished.index] = Visit::done;
            expanded[finished.index] = finished.expanded;
            // Sizes add up through sharing: an array holding one leaf twice counts 3, an array
            // holding that array twice counts 7, and the next 15. Checking at each addition stops
            // this doubling long before the sum could overflow under the default limit.
            if (!path.empty()) path.back().expanded += finished.expanded;
            if (!path.empty() && path.back().expanded > limits.maxNodes) return fail(PlistError::tooLarge);
            continue;
        }
        const auto child = layout->ref(frame.nextRef);
        if (!child) return fail(PlistError::malformed);
        // The frame is advanced before enter() runs, because a push may reallocate the path and
        // leave the `frame` reference dangling.
        frame.nextRef += layout->refSize();
        --frame.refsLeft;
        if (frame.keysLeft > 0) {
            --frame.keysLeft;
            // The range test must come first, as isUsableKey() looks the index up in the offset
            // table. Keys then go through enter() too and count as nodes.
            if (*child >= count || !layout->isUsableKey(*child)) return fail(PlistError::malformed);
        }
        const auto entered = enter(*child);
        if (!entered) return fail(entered.error());
        // `frame` may have moved when a container was pushed; a pushed child adds itself when done.
        if (entered.value() > 0) {
            Frame& parent = path.back();
            parent.expanded += entered.value();
            if (parent.expanded > limits.maxNodes) return fail(PlistError::tooLarge);
        }
    }
    return Done{};
}

Result<Done, PlistError> checkXmlPlistNesting(std::string_view bytes, std::size_t maxDepth) {
    // Order matters: "<!" is a prefix of the comment and CDATA openers, so it comes last, or a
    // comment such as "<!-- <a> -->" would end at its first ">". "<!" and "<?" also ensure that
    // some entry matches, so the position moves on with each pass.
    static constexpr std::pair<std::string_view, std::string_view> skipped[] = {
        {"<!--", "-->"}, {"<![CDATA[", "]]>"}, {"<?", "?>"}, {"<!", ">"}};
    std::size_t depth = 0;
    std::size_t position = 0;
    while ((position = bytes.find('<', position)) != std::string_view::npos) {
        const char marker = position + 1 < bytes.size() ? bytes[position + 1] : '\0';
        if (marker == '!' || marker == '?') {
            for (const auto& [open, close] : skipped) {
                if (!startsWith(bytes, position, open)) continue;
                // Searching after the opener keeps its own characters from closing it: "<!-->"
                // does not count as a finished comment.
                const std::size_t end = bytes.find(close, position + open.size());
                if (end == std::string_view::npos) return fail(PlistError::malformed);
                position = end + close.size();
                break;
            }
            continue;
        }
        const std::size_t end = bytes.find('>', position);
        if (end == std::string_view::npos) return fail(PlistError::malformed);
        const bool closing = marker == '/';
        const std::size_t nameStart = position + (closing ? 2 : 1);
        // A form such as "<dict/>" opens and closes at once, so it leaves the depth alone.
        const bool selfClosing = bytes[end - 1] == '/';
        if (!selfClosing && (namesElement(bytes, nameStart, "dict") || namesElement(bytes, nameStart, "array"))) {
            if (closing) {
                // A stray closing tag is ignored rather than wrapping the unsigned depth; matching
                // tags to each other is not checked here.
                if (depth > 0) --depth;
            } else if (++depth > maxDepth) {
                return fail(PlistError::tooDeep);
            }
        }
        position = end + 1;
    }
    return Done{};
}

}  // namespace corvanta
