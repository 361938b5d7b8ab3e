#pragma once

#include <string>

namespace corvanta {

// An offer to let Homebrew forget an application that was removed.
struct HomebrewReconcileOffer {
    std::string caskToken{};  // trimmed
    std::string appName{};    // the removed application's name

    friend bool operator==(const HomebrewReconcileOffer&, const HomebrewReconcileOffer&) = default;
};

}  // namespace corvanta
