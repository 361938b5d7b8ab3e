#pragma once

#include "app/dialogs/settings/SettingsFlows.h"
#include "app/services/FinderRightClick.h"

namespace corvanta {

// The views' Finder right-click flows over the registry. A check asked while the item is being
// switched on answers once that is done, so a view never shows the state from before its click.
// `finder` outlives the flows; everything runs on the main thread.
FinderRightClickFlows finderRightClickFlows(const FinderRightClick& finder);

}  // namespace corvanta
