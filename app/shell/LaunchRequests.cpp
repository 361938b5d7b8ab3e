/*
 * Turns command-line arguments into requests that no longer depend on the current folder, then
 * sorts them into two kinds. handoffURLs and openedPaths apply the same test with opposite sense,
 * so each request lands in exactly one of the two lists.
 */
#include "app/shell/LaunchRequests.h"

#include <algorithm>

#include "platform/foundation/FileURL.h"

namespace corvanta {
namespace {

// Ignores ASCII case by lowering the request's side, so "Corvanta:" matches as well. The size
// check comes first because std::equal reads as many characters from the request as the prefix
// has.
bool isHandoffURL(const std::string& request) {
    constexpr std::string_view prefix = "corvanta:";
    return request.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), request.begin(),
                      [](char a, char b) { return a == (b >= 'A' && b <= 'Z' ? static_cast<char>(b - 'A' + 'a') : b); });
}

}  // namespace

std::vector<std::string> launchRequests(const std::vector<std::string>& arguments, const std::string& currentFolder) {
    std::vector<std::string> requests;
    for (std::size_t index = 1; index < arguments.size(); ++index) {
        const std::string& argument = arguments[index];
        // The empty check must stay first, as front() needs a character. A relative file name
        // starting with '-' is dropped as an option; written as "./-name" it is kept.
        if (argument.empty() || argument.front() == '-') continue;
        // Hand-off URLs and absolute paths are taken before the file URL attempt and pass
        // unchanged, so a '%' in an absolute path is not decoded. What matches nothing here is
        // joined to currentFolder.
        if (isHandoffURL(argument) || argument.front() == '/')
            requests.push_back(argument);
        else if (const auto fileURL = FileURL::fromString(argument))
            requests.push_back(fileURL->path);
        else
            requests.push_back(paths::appendingPathComponent(currentFolder, argument));
    }
    return requests;
}

std::vector<std::string> handoffURLs(const std::vector<std::string>& requests) {
    std::vector<std::string> urls;
    std::copy_if(requests.begin(), requests.end(), std::back_inserter(urls), isHandoffURL);
    return urls;
}

std::vector<std::string> openedPaths(const std::vector<std::string>& requests) {
    std::vector<std::string> opened;
    std::copy_if(requests.begin(), requests.end(), std::back_inserter(opened),
                 [](const std::string& request) { return !isHandoffURL(request); });
    return opened;
}

}  // namespace corvanta
