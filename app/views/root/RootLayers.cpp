#include "app/views/root/RootLayers.h"

namespace corvanta {

namespace {

using Layer = OverlayHost::Layer;

const Published<bool>* flagOf(const AppModel& model, Layer layer) {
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
    switch (layer) {
        case Layer::trashConfirmation: model.cancelTrashConfirmation(); return;
        case Layer::resetConfirmation: model.cancelResetToDefaults(); return;
        case Layer::putBackConfirmation: model.cancelPutBack(); return;
        case Layer::deleteConfirmation: model.dismissDeleteConfirmation(); return;
        case Layer::neutralizeConfirmation: model.cancelNeutralizeBackgroundItem(); return;
        case Layer::forceEmptyConfirmation: model.cancelForceEmpty(); return;
        case Layer::homebrewReconcileConfirmation: model.cancelHomebrewReconcile(); return;
        case Layer::helperSetup: model.closeHelperSetupInfo(); return;
        case Layer::transparency: model.closeSafetyInfo(); return;
        case Layer::settings: model.closeSettings(); return;
        case Layer::notice:
        case Layer::onboarding: return;
    }
}

}  // namespace corvanta
