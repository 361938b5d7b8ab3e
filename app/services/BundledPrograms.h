#pragma once

#include <string>

namespace corvanta {

// Programs the application runs from the bundle it lives in, wherever that was installed.
namespace BundledPrograms {

// The plug-in registry tool, beside the application's executable.
std::string pluginKit(const std::string& applicationExecutable);
// The administrator command's rename step, beside the application's executable.
std::string trashRename(const std::string& applicationExecutable);

}  // namespace BundledPrograms

}  // namespace corvanta
