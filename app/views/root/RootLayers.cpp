/*
 * Pairs each modal layer in the model's registry with its window layer and its current open state.
 */
#include "app/views/root/RootLayers.h"

namespace corvanta {

std::vector<ModelLayer> modelLayers(const AppModel& model) {
    std::vector<ModelLayer> layers;
    for (const auto& entry : AppModel::modalLayers())
        layers.push_back({entry.layer, overlayLayerOf(entry.layer), model.isOpen(entry.layer)});
    return layers;
}

}  // namespace corvanta
