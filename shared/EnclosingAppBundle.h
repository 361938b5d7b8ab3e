#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace corvanta {

// The nearest ".app" folder that holds the executable, the path itself included; a relative
// path counts from the current folder. Purely lexical: nothing is read from disk.
std::optional<std::string> enclosingAppBundlePath(std::string_view executablePath);

}  // namespace corvanta
