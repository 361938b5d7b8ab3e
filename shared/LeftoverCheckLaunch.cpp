/*
 * Searches the arguments first and consults the environment only when the option is absent.
 */
#include "shared/LeftoverCheckLaunch.h"

#include <algorithm>

namespace corvanta {

bool LeftoverCheckLaunch::isRequested(const std::vector<std::string>& arguments,
                                      const std::map<std::string, std::string>& environment,
                                      std::string_view jobLabel) {
    if (std::find(arguments.begin(), arguments.end(), argument) != arguments.end()) return true;
    // find leaves the constant map untouched, and an unset variable simply answers false.
    const auto service = environment.find("XPC_SERVICE_NAME");
    return service != environment.end() && service->second == jobLabel;
}

}  // namespace corvanta
