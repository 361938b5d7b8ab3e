/*
 * Lets Homebrew bring its own records up to date after an application bundle has gone to the
 * Trash. A cask token is given out only for a bundle that really moved; an offer carrying such a
 * token is then captured by the confirmation dialog, and confirming takes that captured offer and
 * runs the uninstall detached. The result comes back through whileAlive, which publishes it,
 * closes the flow and sets the status line.
 */
#include <algorithm>

#include "app/model/AppModel.h"
#include "app/model/ApplicationBundleURL.h"
#include "kit/common/TextTrimming.h"

namespace corvanta {

std::optional<std::string> AppModel::homebrewReconcileToken(const FileURL& appURL,
                                                            const std::vector<TrashOperation>& operations,
                                                            const std::optional<std::string>& caskToken) {
    if (!countsAsApplicationBundle(appURL) || !caskToken) return std::nullopt;
    std::string token = trimmingWhitespaceAndNewlines(*caskToken);
    if (token.empty()) return std::nullopt;
    // The bundle itself must have moved: one operation has to name exactly appURL and have
    // succeeded. If only other files of the application were moved, there is no token.
    const bool bundleMoved = std::ranges::any_of(operations, [&](const TrashOperation& operation) {
        return operation.originalURL == appURL && operation.succeeded;
    });
    if (!bundleMoved) return std::nullopt;
    return token;
}

std::string AppModel::homebrewReconcileConfirmationMessage() const {
    const auto* captured = homebrewConfirmation_.captured();
    // The captured offer wins over the current one, so the text names the cask that confirming
    // will act on. With neither, the message is empty.
    const auto* offer = captured ? captured : (homebrewReconcileOffer() ? &*homebrewReconcileOffer() : nullptr);
    if (!offer) return {};
    return offer->appName +
           " is already uninstalled and recoverable in the Trash. Homebrew will now run its own “brew "
           "uninstall --cask " +
           offer->caskToken +
           "” to update its records. Homebrew does this its own way and may "
           "permanently remove files it manages. Corvanta's removal is already complete and is not affected.";
}

void AppModel::requestHomebrewReconcile() {
    if (!homebrewReconcileOffer()) return;
    homebrewConfirmation_.open(*homebrewReconcileOffer());
}

void AppModel::cancelHomebrewReconcile() {
    homebrewConfirmation_.cancel();
}

void AppModel::confirmHomebrewReconcile() {
    // The offer the dialog was opened for, once.
    const auto offer = homebrewConfirmation_.take();
    // Nothing has been changed before this return, so the counter and the flow stay balanced when
    // no offer was captured.
    if (!offer) return;
    const std::string token = offer->caskToken;
    homebrewReconcileOffer.set(std::nullopt);
    ++runningConfirmedActions_;
    beginFlow();
    setStatus("Updating Homebrew records for " + token + "…", {token});
    // The inspector runs brew through the command runner; the work keeps it alive.
    environment_.executor->runDetached(
        TaskPriority::userInitiated,
        [inspector = homebrewInspector_, commands = environment_.commandRunner, token] {
            return inspector.uninstallCask(token);
        },
        whileAlive([this, token](HomebrewCaskUninstallResult result) {
            // Read before result is moved into homebrewReconcileResult below.
            const bool succeeded = result.succeeded;
            // Undoes the increment made on confirming, as endFlow closes beginFlow; both happen
            // whether brew succeeded or failed.
            --runningConfirmedActions_;
            homebrewReconcileResult.set(std::move(result));
            endFlow();
            if (succeeded) {
                setStatus("Homebrew records updated for " + token + ".", {token});
            } else {
                setStatus("Couldn't update Homebrew records. Corvanta's removal already completed and is unaffected.");
            }
        }));
}

}  // namespace corvanta
