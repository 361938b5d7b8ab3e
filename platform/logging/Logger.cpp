/*
 * Joins subsystem, category and line into one text, passed to syslog as an argument so percent
 * signs stay literal.
 */
#include "platform/logging/Logger.h"

#include <syslog.h>

namespace corvanta {

void SyslogLogger::log(std::string_view category, std::string_view line) {
    const std::string text = "[" + subsystem_ + ":" + std::string(category) + "] " + std::string(line);
    ::syslog(LOG_NOTICE, "%s", text.c_str());
}

}  // namespace corvanta
