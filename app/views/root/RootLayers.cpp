#include "app/views/root/RootLayers.h"

namespace corvanta {

using Layer = OverlayHost::Layer;

Layer overlayLayerOf(ModalLayer layer) {
    switch (layer) {
        case ModalLayer::trashConfirmation: return Layer::trashConfirmation;
        case ModalLayer::resetConfirmation: return Layer::resetConfirmation;
        case ModalLayer::putBackConfirmation: return Layer::putBackConfirmation;
        case ModalLayer::deleteConfirmation: return Layer::deleteConfirmation;
        case ModalLayer::neutralizeConfirmation: return Layer::neutralizeConfirmation;
        case ModalLayer::forceEmptyConfirmation: return Layer::forceEmptyConfirmation;
        case ModalLayer::homebrewReconcileConfirmation: return Layer::homebrewReconcileConfirmation;
        case ModalLayer::clearHistoryConfirmation: return Layer::clearHistoryConfirmation;
        case ModalLayer::helperSetup: return Layer::helperSetup;
        case ModalLayer::onboarding: return Layer::onboarding;
        case ModalLayer::transparency: return Layer::transparency;
        case ModalLayer::settings: return Layer::settings;
    }
    return Layer::notice;
}

std::vector<ModelLayer> modelLayers(const AppModel& model) {
    std::vector<ModelLayer> layers;
    for (const auto& entry : model.modalLayers()) layers.push_back({overlayLayerOf(entry.layer), (*entry.shown)()});
    return layers;
}

void closeModelLayer(AppModel& model, Layer layer) {
    for (const auto& entry : model.modalLayers()) {
        if (overlayLayerOf(entry.layer) == layer) model.closeModalLayer(entry.layer);
    }
}

}  // namespace corvanta
