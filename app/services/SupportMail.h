#pragma once

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>
#include <string>

#include "app/model/AppModel.h"
#include "app/services/SupportContact.h"
#include "kit/common/CommandRunning.h"

namespace corvanta {

// The Help menu's support mail: builds the message with this system's diagnostics, copies it to
// the clipboard first (so nothing is lost whatever happens next), then offers to open it as a
// ready e-mail in the desktop's mail application. Main thread only.
class SupportMail {
public:
    // What the diagnostics need besides the model: the bundle's versions and the platform.
    struct Environment {
        std::string appVersion = "unknown";
        std::string build = "unknown";
        std::string osName = "Linux";
        std::string osVersion = "unknown";

        // From the running bundle's Info.plist and /etc/os-release.
        static Environment current();
    };

    static constexpr const char* xdgMimePath = "/usr/bin/xdg-mime";
    static constexpr const char* xdgOpenPath = "/usr/bin/xdg-open";

    // `window` hosts the alerts. The mail opener may outlive this object, so it shares `commands`.
    SupportMail(SupportContact contact, Environment environment, std::shared_ptr<const CommandRunning> commands,
                QWidget* window);

    SupportContact::Diagnostics diagnostics(const AppModel& model, std::optional<bool> finderRightClick) const;
    void reportBug(const AppModel& model, std::optional<bool> finderRightClick);
    void contactSupport(const AppModel& model, std::optional<bool> finderRightClick);

    // The application name from `xdg-mime query default` output ("thunderbird.desktop" -> "thunderbird").
    static std::optional<std::string> mailAppName(const std::string& handlerOutput);

private:
    void present(const std::string& subject, const std::string& body, bool isReport, bool withDetails);
    void showCopiedAlert(const std::optional<std::string>& link, const std::optional<std::string>& mailApp,
                         bool isReport, bool withDetails);
    void openLink(const std::string& link);

    SupportContact contact_;
    Environment environment_;
    std::shared_ptr<const CommandRunning> commands_;
    QPointer<QWidget> window_;
};

}  // namespace corvanta
