#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "app/model/HelperReadiness.h"

namespace corvanta {

// The texts of a support message: the diagnostics block, the mail link and the sentences that
// say where the copied text goes. Plain values in, text out; `supportAddress` is the one address
// used in the link and in every sentence.
struct SupportContact {
    struct Diagnostics {
        std::string appVersion;
        std::string build;
        std::string edition;
        std::string osName;  // the platform's name ("Debian GNU/Linux"), shown before its version
        std::string osVersion;
        std::string architecture;
        bool fullDiskAccess = false;
        std::optional<bool> finderRightClick;
        HelperReadiness helper = HelperReadiness::unavailable;
        std::optional<bool> helperResponds;
        bool passwordFreeReady = false;
        bool watchForLeftovers = false;
        bool watchWhileClosed = false;
        bool weeklyLeftoverCheck = false;
        std::optional<bool> leftoverCheckNotifications;

        friend bool operator==(const Diagnostics&, const Diagnostics&) = default;
    };

    std::string supportAddress;

    // "mailto:" link with the subject and body percent-encoded so that "&=+?#" stay inside their
    // parameter; nothing when the address would not make a valid link.
    std::optional<std::string> mailtoURL(std::string_view subject, std::string_view body) const;
    std::string mailAppDidNotOpenText() const;
    std::string copiedText(bool isReport, bool withDetails, const std::optional<std::string>& mailApp) const;

    static std::string diagnosticsBlock(const Diagnostics& diagnostics);
    static std::string bugReportSubject(const Diagnostics& diagnostics);
    static std::string bugReportBody(const Diagnostics& diagnostics);
    static std::string supportSubject(const Diagnostics& diagnostics);
    static std::string supportBody(const Diagnostics& diagnostics);

    // "14.5.0" -> "14.5"; other versions unchanged.
    static std::string versionText(std::string_view version);
    // NAME and VERSION_ID of an os-release file's text; "Linux" and "unknown" when absent.
    static std::pair<std::string, std::string> platformNameAndVersion(std::string_view osRelease);
    // The processor architecture this program is built for.
    static std::string architecture();
};

}  // namespace corvanta
