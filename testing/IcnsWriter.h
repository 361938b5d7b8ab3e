#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace corvanta {

struct IconPixel {
    std::uint8_t red = 0, green = 0, blue = 0, alpha = 255;
};

// The bytes of an .icns file holding one 128 x 128 picture: its colour channels run-length encoded
// ("it32") and its alpha as a mask ("t8mk"). `pixels` holds 128 x 128 pixels row by row.
std::string icnsFile(const std::vector<IconPixel>& pixels);

inline constexpr int icnsSide = 128;

}  // namespace corvanta
