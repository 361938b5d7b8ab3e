/*
 * Joins the build setting's root with a fixed suffix for each Help entry and passes on only a
 * strictly parsed web address.
 */
#include "app/services/HelpLinks.h"

#include "app/services/BuildSettings.h"

namespace corvanta {

std::optional<QUrl> HelpLinks::address(std::string_view root, std::string_view suffix) {
    const QString text = QString::fromUtf8(root.data(), static_cast<qsizetype>(root.size())) +
                         QString::fromUtf8(suffix.data(), static_cast<qsizetype>(suffix.size()));
    const QUrl url(text, QUrl::StrictMode);
    const bool web = url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http");
    // Text without a scheme can still parse as a valid relative URL, so validity alone is not
    // enough.
    if (!url.isValid() || !web || url.host().isEmpty()) return std::nullopt;
    return url;
}

std::optional<QUrl> HelpLinks::website() {
    // Parsed once, on the first call; later calls copy that result, even when it is nothing.
    static const auto url = address(cvWebsiteRoot, "");
    return url;
}

std::optional<QUrl> HelpLinks::howItWorks() {
    static const auto url = address(cvWebsiteRoot, "/#how-it-works");
    return url;
}

std::optional<QUrl> HelpLinks::safety() {
    static const auto url = address(cvWebsiteRoot, "/#safety");
    return url;
}

}  // namespace corvanta
