#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "platform/logging/Logger.h"

namespace corvanta {

// Keeps every logged line as "<category>: <line>", for tests to compare.
class CapturingLogger final : public Logger {
public:
    void log(std::string_view category, std::string_view line) override {
        std::lock_guard lock(mutex_);
        lines_.push_back(std::string(category) + ": " + std::string(line));
    }
    std::vector<std::string> lines() const {
        std::lock_guard lock(mutex_);
        return lines_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

}  // namespace corvanta
