#pragma once

#include <QUrl>

#include <optional>
#include <string_view>

namespace corvanta {

// The three addresses of the Help menu, from the web-site root build setting. An address that
// cannot be parsed as an http or https address with a host is nothing, so it never reaches the user.
namespace HelpLinks {

std::optional<QUrl> website();
std::optional<QUrl> howItWorks();
std::optional<QUrl> safety();

// The address of `root` followed by `suffix` ("" for the root itself), by the rule above.
std::optional<QUrl> address(std::string_view root, std::string_view suffix);

}  // namespace HelpLinks
}  // namespace corvanta
