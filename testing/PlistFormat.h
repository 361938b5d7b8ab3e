#pragma once

namespace corvanta {

// Which property-list form a fixture is written in.
enum class PlistFormat { xml, binary };

}  // namespace corvanta
