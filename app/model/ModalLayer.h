#pragma once

#include <array>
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

// Whether a table indexed by the layer holds every layer at its own index. A table given fewer
// entries than layers shifts the ones after a gap and fills its end with empty ones naming the first
// layer, so checked in a static_assert, a layer without its entry does not build.
template <typename Entry, std::size_t size>
constexpr bool namesEveryModalLayer(const std::array<Entry, size>& table) {
    if (size != modalLayerCount) return false;
    for (std::size_t index = 0; index < size; ++index) {
        if (table[index].layer != ModalLayer(index)) return false;
    }
    return true;
}

}  // namespace corvanta
