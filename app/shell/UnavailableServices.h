#pragma once

#include <string>

#include "app/model/AdminRequiredRemoving.h"
#include "app/model/LeftoverCheckNotifying.h"
#include "app/model/LoginItemLifecycle.h"

namespace corvanta {

// What the application passes to the model for the services that are not part of this build yet:
// moves with administrator rights, the login items and the weekly check's notifications. Each
// answers as a system without that service would; the real services replace them one by one.

// Refuses every item; nothing moves.
class UnavailableAdminMover final : public AdminRequiredRemoving {
public:
    static constexpr const char* refusal = "Moving items that need administrator rights is not available in this build.";
    std::vector<TrashOperation> moveToTrash(const std::vector<FileURL>& urls) override;
};

// A login item the system does not know; registering it is refused.
template <typename Lifecycle>
class UnavailableLoginItem final : public Lifecycle {
public:
    LoginItemStatus status() const override { return LoginItemStatus::notFound; }
    Result<HelperReadiness, LoginItemError> registerService() override {
        return fail(LoginItemError{"Login items are not available in this build."});
    }
    Result<Done, LoginItemError> unregisterService() override { return Done{}; }
};

// Notifications cannot be posted.
class UnavailableLeftoverCheckNotifier final : public LeftoverCheckNotifying {
public:
    void canNotify(Answer answer) override { answer(false); }
    void post(const LeftoverCheckNotificationText&, Answer answer) override { answer(false); }
    void requestPermission(Answer answer) override { answer(false); }
};

}  // namespace corvanta
