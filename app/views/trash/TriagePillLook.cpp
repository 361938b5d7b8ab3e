/*
 * Maps a triage lane and an appearance to the font, padding and two colours of its pill, with no
 * state but one constant gray.
 */
#include "app/views/trash/TriagePillLook.h"

#include "app/views/design/tokens/CVColors.h"
#include "app/views/design/tokens/SystemColors.h"
#include "app/views/design/text/TextStyles.h"

namespace corvanta {
namespace {

// The platform's gray, the same in both appearances.
const AppearanceColor& systemGray() {
    static const AppearanceColor gray{QColor(142, 142, 147), QColor(142, 142, 147)};
    return gray;
}

}  // namespace

CapsuleLook triagePillLook(TriageLane lane, Appearance appearance) {
    const QFont font = textFont(TextStyle::caption2, QFont::DemiBold);
    switch (lane) {
        case TriageLane::safeToPurge:
            return {font, 8, 2, SystemColors::green().resolved(appearance), CV::okWord().resolved(appearance)};
        // Only the green lane takes a separate text colour; the other two use one colour twice.
        case TriageLane::likelyWanted: {
            const QColor blue = SystemColors::blue().resolved(appearance);
            return {font, 8, 2, blue, blue};
        }
        // Leaves the switch for the gray return below, which also catches a value outside the
        // enumerators.
        case TriageLane::review: break;
    }
    const QColor gray = systemGray().resolved(appearance);
    return {font, 8, 2, gray, gray};
}

}  // namespace corvanta
