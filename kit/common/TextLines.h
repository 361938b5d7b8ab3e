#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace corvanta {

// The pieces of a text between line feeds, empty ones left out, each as it stands.
std::vector<std::string> nonEmptyLines(std::string_view text);

}  // namespace corvanta
