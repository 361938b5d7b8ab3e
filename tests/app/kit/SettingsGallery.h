#pragma once

#include <QWidget>

#include <memory>

namespace corvanta {

// The main window with the settings popover open: watching on, also while closed but switched off in
// the login items, the weekly check on with notifications refused, password-free removal not set up, the Finder item on.
std::unique_ptr<QWidget> buildSettingsGallery();

// The main window of a first start, with the onboarding sheet over it and the Finder item off.
std::unique_ptr<QWidget> buildOnboardingGallery();

// Lets the model's changes reach the page; call once it is shown.
void settleSettingsGallery(QWidget& page);

}  // namespace corvanta
