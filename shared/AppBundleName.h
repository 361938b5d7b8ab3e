#pragma once

#include <string_view>

namespace corvanta {

// True when the path's extension, lower-cased, is "app" (Foo.app, Foo.APP).
bool hasAppExtension(std::string_view path);

}  // namespace corvanta
