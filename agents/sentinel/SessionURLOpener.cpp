/*
 * Makes one attempt to open a URL and, when the error is ENXIO, schedules the next through a
 * timer; another error ends the matter at once.
 */
#include "agents/sentinel/SessionURLOpener.h"

#include <QTimer>

#include <cerrno>
#include <cstring>

namespace corvanta {

void SessionURLOpener::attempt(const std::string& url, int attemptNumber) {
    const auto opened = open_(url);
    if (opened) return;
    if (opened.error().code != ENXIO) {
        if (note_) note_("could not open " + url + ": " + std::strerror(opened.error().code));
        return;
    }
    if (attemptNumber >= maxTries) {
        if (note_) note_("no display to open " + url + " on; gave up after " + std::to_string(attemptNumber) + " tries");
        return;
    }
    // The timer's function keeps its own copy of the URL, and `this` as context drops a pending
    // retry when the opener is destroyed. Twenty tries 30 s apart span about 570 s.
    QTimer::singleShot(retryInterval, this, [this, url, attemptNumber] { attempt(url, attemptNumber + 1); });
}

}  // namespace corvanta
