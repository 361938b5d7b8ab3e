/*
 * Turns plain values about the app and the system into the finished texts of a support message:
 * subject, body, mail link and the sentences shown to the user. The caller fills the diagnostics,
 * which are only read here, and the same block closes both kinds of body. Optional flags keep "not
 * checked" or "unknown" apart from "no" right through to the text. No mutable state is shared, so
 * the functions can be called in any order.
 */
#include "app/services/SupportContact.h"

#include <array>
#include <cctype>
#include <utility>

namespace corvanta {
namespace {

// The characters a URL query allows, without the five that would end or split a parameter.
bool keptInQuery(unsigned char c) {
    // isalnum follows the C locale, which may accept bytes above 0x7F. The second test rejects
    // them, so both bytes of a UTF-8 "é" (C3 A9) get encoded.
    if (std::isalnum(c) != 0 && c < 0x80) return true;
    static constexpr std::string_view others = "!$'()*,-./:;@_~";
    return others.find(static_cast<char>(c)) != std::string_view::npos;
}

std::string percentEncoded(std::string_view text) {
    static constexpr std::array<char, 16> hex{'0', '1', '2', '3', '4', '5', '6', '7',
                                              '8', '9', 'A', 'B', 'C', 'D', 'E', 'F'};
    std::string encoded;
    encoded.reserve(text.size());
    for (const char ch : text) {
        // The cast comes before the shift below: a negative char would give a negative index into
        // hex.
        const auto c = static_cast<unsigned char>(ch);
        if (keptInQuery(c)) {
            encoded += ch;
        } else {
            encoded += '%';
            // High half first, then low half: a space is 0x20, which gives hex[2] and hex[0], so
            // "%20".
            encoded += hex[c >> 4];
            encoded += hex[c & 0xF];
        }
    }
    return encoded;
}

// One local part, "@", one domain, and nothing that a link would read as a separator.
bool isPlainAddress(std::string_view address) {
    const auto at = address.find('@');
    // Refuses an empty local part ("@b.org"), a missing "@" and an empty domain ("a@"). An empty
    // address has no "@", so it ends here too.
    if (at == 0 || at == std::string_view::npos || at + 1 == address.size()) return false;
    if (address.find('@', at + 1) != std::string_view::npos) return false;
    for (const char ch : address) {
        const auto c = static_cast<unsigned char>(ch);
        // mailtoURL puts the address into the link unencoded, so this list must not admit "?",
        // "&", "%" or spaces.
        if (ch != '@' && ch != '.' && ch != '-' && ch != '_' && ch != '+' && !(std::isalnum(c) != 0 && c < 0x80)) {
            return false;
        }
    }
    return true;
}

const char* onOff(bool on) { return on ? "on" : "off"; }

std::string helperText(HelperReadiness helper, std::optional<bool> responds) {
    switch (helper) {
    case HelperReadiness::ready:
        if (!responds) return "switched on, not checked";
        return *responds ? "switched on, answering" : "switched on, not answering";
    case HelperReadiness::needsApproval: return "installed, not switched on";
    case HelperReadiness::notInstalled: return "not installed";
    case HelperReadiness::unavailable: return "unavailable";
    }
    // Reached only by a value outside the enumerators. The switch has no default, so a compiler
    // can warn when a new enumerator is not handled.
    return "unavailable";
}

std::string leftoverCheckText(bool enabled, std::optional<bool> notifications) {
    // The switch itself decides first: with the check off, the notification state is not reported
    // at all.
    if (!enabled) return "off";
    if (!notifications) return "on, notifications not checked";
    return *notifications ? "on, notifications allowed" : "on, notifications off";
}

std::string unquoted(std::string_view value) {
    // The size test keeps a lone quote from counting as both opening and closing mark. An empty
    // pair of quotes becomes an empty string, which platformNameAndVersion skips.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
        value = value.substr(1, value.size() - 2);
    }
    return std::string(value);
}

}  // namespace

std::optional<std::string> SupportContact::mailtoURL(std::string_view subject, std::string_view body) const {
    if (!isPlainAddress(supportAddress)) return std::nullopt;
    // Only the two values are encoded; the "?", "&" and "=" written here must stay bare to
    // separate the parameters.
    return "mailto:" + supportAddress + "?subject=" + percentEncoded(subject) + "&body=" + percentEncoded(body);
}

std::string SupportContact::mailAppDidNotOpenText() const {
    return "Your message is still copied.  Paste it into an email to " + supportAddress + ".";
}

std::string SupportContact::copiedText(bool isReport, bool withDetails, const std::optional<std::string>& mailApp) const {
    std::string text = std::string("Corvanta copied your ") + (isReport ? "report" : "message") +
                       (withDetails ? ", with this Mac's details." : ".") + "  Paste it into an email to " + supportAddress;
    // Offers the mail app only when a name is given. SupportMail looks for a name only after a
    // link was made, so the sentence agrees with the alert's buttons.
    if (mailApp) return text + ", or open it as a ready email in " + *mailApp + ".";
    return text + ".";
}

std::string SupportContact::diagnosticsBlock(const Diagnostics& d) {
    // The chain begins with a literal plus a std::string and runs left to right, so later const
    // char* results such as onOff's join a string. Adding two bare pointers would not compile.
    return "--- Diagnostics (please keep this) ---\n"
           "Corvanta " + d.appVersion + " (build " + d.build + "), " + d.edition + "\n" +
           d.osName + " " + d.osVersion + " (" + d.architecture + ")\n"
           "Full Disk Access: " + (d.fullDiskAccess ? "granted" : "not granted") + "\n"
           "Finder right-click: " + (d.finderRightClick ? onOff(*d.finderRightClick) : "unknown") + "\n"
           "Password-free helper: " + helperText(d.helper, d.helperResponds) + "\n"
           "Password-free removal: " + (d.passwordFreeReady ? "ready" : "not ready") + "\n"
           "Watch for leftovers: " + onOff(d.watchForLeftovers) + "\n"
           "Watch while closed: " + onOff(d.watchWhileClosed) + "\n"
           "Weekly leftover check: " + leftoverCheckText(d.weeklyLeftoverCheck, d.leftoverCheckNotifications);
}

std::string SupportContact::bugReportSubject(const Diagnostics& d) { return "Corvanta bug report (v" + d.appVersion + ")"; }

std::string SupportContact::bugReportBody(const Diagnostics& d) {
    // The blank lines leave room for the user's answers above the diagnostics.
    return "What happened, and what did you expect instead?\n\n\nSteps to reproduce (if you know them):\n\n\n" +
           diagnosticsBlock(d);
}

std::string SupportContact::supportSubject(const Diagnostics& d) { return "Corvanta support (v" + d.appVersion + ")"; }

std::string SupportContact::supportBody(const Diagnostics& d) { return "How can I help?\n\n\n" + diagnosticsBlock(d); }

std::string SupportContact::versionText(std::string_view version) {
    const auto first = version.find('.');
    if (first == std::string_view::npos) return std::string(version);
    const auto second = version.find('.', first + 1);
    if (second == std::string_view::npos || version.substr(second + 1) != "0") return std::string(version);
    return std::string(version.substr(0, second));
}

std::pair<std::string, std::string> SupportContact::platformNameAndVersion(std::string_view osRelease) {
    std::string name = "Linux";
    std::string version = "unknown";
    while (!osRelease.empty()) {
        const auto end = osRelease.find('\n');
        const auto line = osRelease.substr(0, end);
        // Moves on before any continue below, so a skipped line cannot be read again. A last line
        // without a newline leaves an empty view, which ends the loop.
        osRelease = end == std::string_view::npos ? std::string_view{} : osRelease.substr(end + 1);
        const auto equals = line.find('=');
        if (equals == std::string_view::npos) continue;
        const auto key = line.substr(0, equals);
        // Splits at the first "=" only, so a value may contain more of them. VERSION_ID="12" gives
        // 12.
        auto value = unquoted(line.substr(equals + 1));
        // An empty value keeps what was there before, by default "Linux" or "unknown". If a key
        // repeats, its last non-empty value wins.
        if (value.empty()) continue;
        if (key == "NAME") name = std::move(value);
        else if (key == "VERSION_ID") version = versionText(value);
    }
    return {name, version};
}

std::string SupportContact::architecture() {
#if defined(__x86_64__)
    return "x86_64";
#elif defined(__aarch64__)
    return "arm64";
#else
    return "unknown";
#endif
}

}  // namespace corvanta
