#pragma once

#include <sys/types.h>

#include <string>

namespace corvanta {

// Another process holding the exclusive flock on a lock file, as a second Corvanta saving its
// history would. The lock is held once the constructor returns (held() says whether it could be
// taken) and until release() or destruction, which end the child.
class LockHolder {
public:
    explicit LockHolder(const std::string& lockPath);
    ~LockHolder();
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;

    bool held() const { return held_; }
    void release();

private:
    pid_t child_ = -1;
    int release_ = -1;  // closing it tells the child to end
    bool held_ = false;
};

}  // namespace corvanta
