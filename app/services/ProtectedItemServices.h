#pragma once

#include <functional>

#include "app/model/AppModel.h"

namespace corvanta {

// Gives the model the application's conformers for protected items and login items: the
// administrator-prompt, helper and receipt movers, the helper and agent managers, the helper's
// version request, its Trash calls and the way to quit. The scene calls it before it builds the model.
void addProtectedItemServices(AppModel::Dependencies& dependencies, ModelEnvironment& environment,
                              std::function<void()> terminateApplication);

}  // namespace corvanta
