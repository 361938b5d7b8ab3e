/*
 * Condenses a delete plan into what the confirmation shows and decides whether a phrase must be
 * typed.
 */
#include "kit/trash-changes/ConfirmationPolicy.h"

namespace corvanta {

ConfirmationRequest ConfirmationPolicy::request(const DeletePlan& plan, const BlockerSummary& blockers,
                                                ConfirmationScope scope) {
    ConfirmationRequest request;
    request.mode = plan.mode;
    request.admittedCount = static_cast<int>(plan.admitted().size());
    request.totalAdmittedBytes = plan.totalAdmittedBytes();
    request.unmeasuredCount = plan.unmeasuredCount();
    request.blockers = blockers;
    request.scope = scope;
    // Both limits are exclusive: 100 items totalling exactly 1,000,000,000 bytes pass without a
    // phrase, 101 items do not. The other delete modes never ask for one here.
    request.requiresTypedPhrase =
        plan.mode == DeleteMode::deleteSelection &&
        (request.admittedCount > maximumItemsWithoutPhrase || request.totalAdmittedBytes > maximumBytesWithoutPhrase);
    if (request.requiresTypedPhrase) request.phrase = typedPhrase;
    return request;
}

}  // namespace corvanta
