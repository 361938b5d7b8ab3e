/*
 * Hands the requirement text to the platform's syntax check and keeps only success or failure.
 */
#include "shared/CodeSigningRequirements.h"

#include "platform/security/CodeRequirement.h"

namespace corvanta {

bool cvRequirementCompiles(std::string_view requirement) {
    return checkCodeRequirementSyntax(requirement).ok();
}

}  // namespace corvanta
