#pragma once

#include "app/model/AppModel.h"
#include "app/views/design/surfaces/OverlayHost.h"

#include <vector>

namespace corvanta {

struct ModelLayer {
    OverlayHost::Layer layer;
    bool open;
};

// The layers the model's flags drive, in stacking order, each with whether its flag asks for it:
// the eight dialogs, the transparency sheet and the settings popover.
std::vector<ModelLayer> modelLayers(const AppModel& model);

// Closes a model-driven layer as its own Cancel or close button does.
void closeModelLayer(AppModel& model, OverlayHost::Layer layer);

}  // namespace corvanta
