#pragma once

#include "app/model/AppModel.h"
#include "app/views/design/surfaces/OverlayHost.h"

#include <vector>

namespace corvanta {

// The window's layers, lowest first: the notice card, then the model's modal layers in the order of
// its registry, so that a layer added there has its place here.
inline constexpr OverlayHost::Layer noticeLayer{0};
inline constexpr std::size_t windowLayerCount = 1 + modalLayerCount;

// The window's layer that shows the model's modal layer.
constexpr OverlayHost::Layer overlayLayerOf(ModalLayer layer) { return OverlayHost::Layer{1 + std::size_t(layer)}; }

struct ModelLayer {
    ModalLayer modal;
    OverlayHost::Layer layer;
    bool open;
};

// The layers of the model's registry of modal layers, in stacking order, each with whether it is open.
std::vector<ModelLayer> modelLayers(const AppModel& model);

}  // namespace corvanta
