#pragma once

#include <string>

#include "kit/records/UninstallRecord.h"
#include "platform/foundation/Uuid.h"

namespace corvanta {

// A history record of the application `name` in /Applications, with fresh ids and nothing removed.
inline UninstallRecord namedRecord(const std::string& name) {
    UninstallRecord record;
    record.id = makeUuidString();
    record.identity.name = name;
    record.preRemovalSnapshot.id = makeUuidString();
    record.preRemovalSnapshot.appURL = FileURL::directory("/Applications/" + name + ".app");
    record.preRemovalSnapshot.identity = record.identity;
    return record;
}

}  // namespace corvanta
