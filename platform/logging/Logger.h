#pragma once

#include <string>
#include <string_view>

namespace corvanta {

// The stand-in for the platform's unified logging: one subsystem, lines filed under a category.
class Logger {
public:
    virtual ~Logger() = default;
    virtual void log(std::string_view category, std::string_view line) = 0;
};

// Writes to syslog at the notice level as "[<subsystem>:<category>] <line>".
class SyslogLogger final : public Logger {
public:
    explicit SyslogLogger(std::string subsystem) : subsystem_(std::move(subsystem)) {}
    void log(std::string_view category, std::string_view line) override;

private:
    std::string subsystem_;
};

}  // namespace corvanta
