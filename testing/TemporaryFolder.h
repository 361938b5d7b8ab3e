#pragma once

#include <string>
#include <vector>

namespace corvanta {

// A fresh folder under the system's temporary folder, removed with its content when dropped.
class TemporaryFolder {
public:
    TemporaryFolder();
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::string& path() const { return path_; }
    // Names directly inside the folder, sorted.
    std::vector<std::string> entries() const;

private:
    std::string path_;
};

// Sets an environment variable for the life of the value and restores it afterwards.
class ScopedEnvironment {
public:
    ScopedEnvironment(std::string name, const std::string& value);
    ~ScopedEnvironment();
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    std::string name_;
    bool hadValue_ = false;
    std::string previous_;
};

}  // namespace corvanta
