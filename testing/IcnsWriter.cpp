/*
 * Builds an .icns picture in memory from a full grid of pixels. The colours are split into three
 * planes, each run-length encoded on its own and appended to one "it32" element; the alpha goes
 * uncompressed into "t8mk". Both elements are then wrapped in a file header that has the same
 * layout as an element.
 */
#include "testing/IcnsWriter.h"

#include <stdexcept>

namespace corvanta {
namespace {

void appendBigEndian(std::string& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(char((value >> shift) & 0xFF));
}

void appendElement(std::string& out, const char* type, const std::string& data) {
    out.append(type, 4);
    // The length counts the 8 bytes of type and length as well as the data, so 100 data bytes are
    // recorded as 108.
    appendBigEndian(out, std::uint32_t(data.size() + 8));
    out += data;
}

// Runs of three or more equal bytes as (0x80 + count - 3, byte); everything else as literals
// (count - 1, bytes...), at most 128 at a time.
void appendRunLength(std::string& out, const std::vector<std::uint8_t>& channel) {
    std::size_t at = 0;
    std::string literal;
    const auto flush = [&] {
        if (literal.empty()) return;
        out.push_back(char(literal.size() - 1));
        out += literal;
        literal.clear();
    };
    while (at < channel.size()) {
        std::size_t run = 1;
        while (at + run < channel.size() && run < 130 && channel[at + run] == channel[at]) ++run;
        // Pending literals go out before the run, or the bytes would decode in the wrong order.
        // The cap of 130 makes the largest run code 0x80 + 127 = 0xFF, while 128 literals give
        // 0x7F, so the high bit tells the two apart.
        if (run >= 3) {
            flush();
            out.push_back(char(0x80 + run - 3));
            out.push_back(char(channel[at]));
            at += run;
            continue;
        }
        literal.push_back(char(channel[at++]));
        if (literal.size() == 128) flush();
    }
    flush();
}

}  // namespace

std::string icnsFile(const std::vector<IconPixel>& pixels) {
    if (pixels.size() != std::size_t(icnsSide * icnsSide)) throw std::invalid_argument("icnsFile: 128 x 128 pixels");
    std::string colour(4, '\0');  // "it32" data starts with four zero bytes
    std::vector<std::uint8_t> channel(pixels.size());
    for (std::uint8_t IconPixel::*component : {&IconPixel::red, &IconPixel::green, &IconPixel::blue}) {
        for (std::size_t index = 0; index < pixels.size(); ++index) channel[index] = pixels[index].*component;
        appendRunLength(colour, channel);
    }
    std::string mask;
    for (const IconPixel& pixel : pixels) mask.push_back(char(pixel.alpha));
    std::string elements;
    appendElement(elements, "it32", colour);
    appendElement(elements, "t8mk", mask);
    std::string file = "icns";
    appendBigEndian(file, std::uint32_t(elements.size() + 8));
    return file + elements;
}

}  // namespace corvanta
