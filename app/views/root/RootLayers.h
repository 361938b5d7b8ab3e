#pragma once

#include "app/model/AppModel.h"
#include "app/views/design/surfaces/OverlayHost.h"

#include <vector>

namespace corvanta {

struct ModelLayer {
    OverlayHost::Layer layer;
    bool open;
};

// The window's layer that shows the model's modal layer.
OverlayHost::Layer overlayLayerOf(ModalLayer layer);

// The layers of the model's registry of modal layers, in stacking order, each with whether it is open.
std::vector<ModelLayer> modelLayers(const AppModel& model);

// Closes a model-driven layer as its own Cancel or close button does.
void closeModelLayer(AppModel& model, OverlayHost::Layer layer);

}  // namespace corvanta
