#pragma once

#include <cstddef>

namespace corvanta {

// The layers of the main window that stand between the user and its views while open, in stacking
// order (a later one lies above an earlier one). Each is one entry of the model's registry
// (`AppModel::modalLayers`).
enum class ModalLayer {
    trashConfirmation,
    resetConfirmation,
    putBackConfirmation,
    deleteConfirmation,
    neutralizeConfirmation,
    forceEmptyConfirmation,
    homebrewReconcileConfirmation,
    clearHistoryConfirmation,
    helperSetup,
    onboarding,
    transparency,
    settings,
};
inline constexpr std::size_t modalLayerCount = std::size_t(ModalLayer::settings) + 1;

}  // namespace corvanta
