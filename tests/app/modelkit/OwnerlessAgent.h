#pragma once

#include <string>

#include "kit/background-items/BackgroundItemRecord.h"

namespace corvanta {

// The background item record of a launch agent of this user whose application is gone.
inline BackgroundItemRecord ownerlessAgent(const std::string& label) {
    BackgroundItemRecord record;
    record.scopeUUID = "5A4E3F1C-1111-4222-8333-944455566677";
    record.scopeKind = BackgroundItemScopeKind::currentUser;
    record.identifier = "8." + label;
    record.label = label;
    record.executablePath = "/Applications/Gone Sync.app/Contents/MacOS/syncagent";
    record.type = 8;
    return record;
}

}  // namespace corvanta
