#pragma once

#include "app/views/design/surfaces/CapsulePainting.h"
#include "kit/trash/TriageLane.h"
#include "platform/appearance/qt/Appearance.h"

namespace corvanta {

// The triage pill of a lane: green with the success text colour, gray, or blue, in caption 2 semibold.
CapsuleLook triagePillLook(TriageLane lane, Appearance appearance);

}  // namespace corvanta
