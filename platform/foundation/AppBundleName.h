#pragma once

#include <string_view>

namespace corvanta {

// True when the extension of the path's last component, lower-cased, is "app" (Foo.app, Foo.APP,
// Foo.app/); a name that only starts with a dot (".app") has no extension.
bool hasAppExtension(std::string_view path);

}  // namespace corvanta
