#pragma once

#include <QObject>

#include <chrono>
#include <functional>
#include <string>

#include "platform/foundation/FileIO.h"

namespace corvanta {

// Opens the agent's hand-off URLs in the user's graphical session. The agent may start before the
// session told the service manager its display; a URL that finds no display (ENXIO) is tried again
// every `retryInterval`, `maxTries` times in all, then dropped with a note. Lives on the thread of
// its Qt event loop.
class SessionURLOpener : public QObject {
public:
    static constexpr std::chrono::seconds retryInterval{30};
    static constexpr int maxTries = 20;

    using Open = std::function<Result<Done, Errno>(const std::string& url)>;
    using Note = std::function<void(const std::string& line)>;

    SessionURLOpener(Open open, Note note) : open_(std::move(open)), note_(std::move(note)) {}

    void open(const std::string& url) { attempt(url, 1); }

private:
    void attempt(const std::string& url, int attemptNumber);

    Open open_;
    Note note_;
};

}  // namespace corvanta
