#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "kit/records/UninstallRecord.h"

namespace corvanta {

// The history file's text: a JSON array of the records, indented by two with every object's keys
// sorted, exactly as one document of them all would print. Made a piece at a time: each operation
// and each finding before the removal is printed on its own, so that no document of a record's long
// lists, let alone of the whole history, is ever built. `write` takes the pieces in order (up to
// about a mebibyte each); the text stops at the first that it refuses, and the result is then false.
bool writeHistoryText(const std::vector<UninstallRecord>& records, const std::function<bool(std::string_view)>& write);

}  // namespace corvanta
