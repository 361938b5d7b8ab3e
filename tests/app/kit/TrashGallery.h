#pragma once

#include "kit/records/UninstallRecord.h"
#include "kit/trash/LeftoverRow.h"
#include "tests/app/kit/MainWindowGallery.h"

#include <QWidget>

#include <memory>
#include <string>
#include <vector>

namespace corvanta {

// Twelve items in `trashFolder`, listed in name order: three system-owned, four without a known
// original location, two of unknown size, one of unknown date, all three triage lanes.
std::vector<LeftoverRow> twelveTrashRows(const std::string& trashFolder, Date now);

// Two records, newest first: "Canvas Studio" (a paused service, one registered service that could not
// be paused, one moved item and one failed move, both rescan lines, one finding back after the
// follow-up) and "Lumen" (one moved item, no services, no snapshots).
std::vector<UninstallRecord> twoHistoryRecords(Date now);

// The Trash manager over the twelve items, three rows selected (760 × 620).
std::unique_ptr<QWidget> buildTrashGallery();
// The uninstall history over the two records, the first one open (760 × 620).
std::unique_ptr<QWidget> buildHistoryGallery();
// The same, narrower (620 wide), with the first record's application and its moved item under the
// long name.
std::unique_ptr<QWidget> buildLongNameHistoryGallery();

}  // namespace corvanta
