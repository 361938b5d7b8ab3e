/*
 * Derives answers from a record's stored fields alone, without touching the disk.
 */
#include "kit/background-items/BackgroundItemRecord.h"

#include "kit/background-items/BackgroundItemsStore.h"
#include "platform/text/UnicodeText.h"

namespace corvanta {

bool BackgroundItemRecord::executablePathIsRelative() const {
    return executablePath && !executablePath->empty() && executablePath->front() != '/';
}

bool BackgroundItemRecord::isWellKnownSystemScope() const {
    return scopeUUID && text::uppercased(*scopeUUID).starts_with(BackgroundItemsStore::systemScopePrefix);
}

bool BackgroundItemRecord::isActionableScope() const {
    // The kind alone is not enough: a current-user record whose UUID has the system prefix is
    // refused, while a missing UUID does not rule it out.
    return scopeKind == BackgroundItemScopeKind::currentUser && !isWellKnownSystemScope();
}

}  // namespace corvanta
