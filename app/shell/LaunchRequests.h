#pragma once

#include <string>
#include <vector>

namespace corvanta {

// What a launch asks of the running instance: its arguments after the program name, options
// (starting with "-") left out, hand-off URLs as they are, file URLs as their paths and every
// other argument as an absolute path, since the running instance has another current folder.
std::vector<std::string> launchRequests(const std::vector<std::string>& arguments, const std::string& currentFolder);

// Hand-off URLs among the requests (anything with the scheme "corvanta:"), in order.
std::vector<std::string> handoffURLs(const std::vector<std::string>& requests);
// The other requests: paths of documents opened with the application, in order.
std::vector<std::string> openedPaths(const std::vector<std::string>& requests);

}  // namespace corvanta
