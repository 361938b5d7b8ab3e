#pragma once

#include "app/dialogs/DialogButton.h"
#include "app/model/HelperReadiness.h"
#include "app/model/ModalLayer.h"
#include "kit/trash-changes/AppTrashMutator.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace corvanta {

// The confirmations of the main window, each named by the model's modal layer that shows it.
enum class ConfirmationKind : std::size_t {
    trash = std::size_t(ModalLayer::trashConfirmation),
    reset = std::size_t(ModalLayer::resetConfirmation),
    putBack = std::size_t(ModalLayer::putBackConfirmation),
    deleteItems = std::size_t(ModalLayer::deleteConfirmation),
    neutralize = std::size_t(ModalLayer::neutralizeConfirmation),
    forceEmpty = std::size_t(ModalLayer::forceEmptyConfirmation),
    homebrew = std::size_t(ModalLayer::homebrewReconcileConfirmation),
    clearHistory = std::size_t(ModalLayer::clearHistoryConfirmation),
};
inline constexpr ConfirmationKind confirmationKinds[] = {
    ConfirmationKind::trash,      ConfirmationKind::reset,      ConfirmationKind::putBack,  ConfirmationKind::deleteItems,
    ConfirmationKind::neutralize, ConfirmationKind::forceEmpty, ConfirmationKind::homebrew, ConfirmationKind::clearHistory,
};

// The model's modal layer that the dialog of `kind` shows, and the dialog a layer shows, if any.
constexpr ModalLayer modalLayerOf(ConfirmationKind kind) { return ModalLayer(std::size_t(kind)); }
constexpr std::optional<ConfirmationKind> confirmationKindOf(ModalLayer layer) {
    for (const ConfirmationKind kind : confirmationKinds) {
        if (modalLayerOf(kind) == layer) return kind;
    }
    return std::nullopt;
}

// Everything one confirmation dialog shows, top to bottom.
struct ConfirmationDialogContent {
    std::string key;  // the dialog's part of its object names ("trash", "delete", ...)
    std::string title;
    std::string message;
    std::optional<std::string> advisory;    // the lock banner
    std::optional<std::string> setupError;  // the orange banner
    std::optional<std::string> warning;     // the large-removal warning
    std::vector<DialogButton> buttons;      // left to right

    friend bool operator==(const ConfirmationDialogContent&, const ConfirmationDialogContent&) = default;
};

// What the Trash dialog reads of the model.
struct TrashConfirmationState {
    std::string message;
    std::optional<std::string> advisory;
    std::optional<std::string> setupError;
    bool selectionRequiresAdministrator = false;
    HelperReadiness pendingHelperReadiness = HelperReadiness::unavailable;
    bool pendingPasswordFreeReady = false;
};

namespace ConfirmationDialogText {

// Protected items are selected and the password-free way could be set up but is not ready.
bool isPasswordCase(const TrashConfirmationState& state);

ConfirmationDialogContent trash(const TrashConfirmationState& state);
ConfirmationDialogContent reset(const std::string& message);
ConfirmationDialogContent putBack(const std::string& message);
ConfirmationDialogContent deleteItems(std::size_t rowCount, const std::string& message,
                                      const std::optional<AppTrashMutator::DeletePreview>& preview);
ConfirmationDialogContent neutralize(const std::string& message);
ConfirmationDialogContent forceEmpty(std::size_t lockedRowCount);
ConfirmationDialogContent homebrew(const std::string& message);
ConfirmationDialogContent clearHistory();

std::string deleteTitle(std::size_t rowCount);
std::string forceEmptyMessage(std::size_t lockedRowCount);

}  // namespace ConfirmationDialogText
}  // namespace corvanta
