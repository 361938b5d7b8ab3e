#include "app/views/root/RootLayers.h"

namespace corvanta {

namespace {

using Layer = OverlayHost::Layer;

// For a const or a changeable model alike.
template <typename Model>
auto flagOf(Model& model, Layer layer) -> decltype(&model.pendingTrashConfirmation) {
    switch (layer) {
        case Layer::trashConfirmation: return &model.pendingTrashConfirmation;
        case Layer::resetConfirmation: return &model.pendingResetConfirmation;
        case Layer::putBackConfirmation: return &model.pendingPutBackConfirmation;
        case Layer::deleteConfirmation: return &model.pendingDeleteConfirmation;
        case Layer::neutralizeConfirmation: return &model.pendingNeutralizeConfirmation;
        case Layer::forceEmptyConfirmation: return &model.pendingForceEmptyConfirmation;
        case Layer::homebrewReconcileConfirmation: return &model.pendingHomebrewReconcileConfirm;
        case Layer::helperSetup: return &model.pendingHelperSetupInfo;
        case Layer::transparency: return &model.showingSafetyInfo;
        case Layer::settings: return &model.showingSettings;
        case Layer::notice:
        case Layer::onboarding: return nullptr;
    }
    return nullptr;
}

}  // namespace

std::vector<ModelLayer> modelLayers(const AppModel& model) {
    std::vector<ModelLayer> layers;
    for (int index = 0; index < OverlayHost::layerCount; ++index) {
        const auto layer = Layer(index);
        if (const auto* flag = flagOf(model, layer)) layers.push_back({layer, (*flag)()});
    }
    return layers;
}

void closeModelLayer(AppModel& model, Layer layer) {
    if (auto* flag = flagOf(model, layer)) flag->setIfChanged(false);
}

}  // namespace corvanta
