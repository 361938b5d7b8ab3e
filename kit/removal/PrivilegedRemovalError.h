/*
 * Carries a failure kind together with its message, built through one factory per kind so that a
 * cancelled prompt has no text.
 */
#pragma once

#include <string>

namespace corvanta {

// Why an administrator or helper run failed.
struct PrivilegedRemovalError {
    enum class Kind { executionFailed, helperUnreachable, helperIndeterminate, userCancelled };

    Kind kind = Kind::executionFailed;
    std::string message;  // empty for userCancelled

    static PrivilegedRemovalError executionFailed(std::string message) { return {Kind::executionFailed, std::move(message)}; }
    static PrivilegedRemovalError helperUnreachable(std::string message) { return {Kind::helperUnreachable, std::move(message)}; }
    static PrivilegedRemovalError helperIndeterminate(std::string message) {
        return {Kind::helperIndeterminate, std::move(message)};
    }
    static PrivilegedRemovalError userCancelled() { return {Kind::userCancelled, {}}; }

    // Compares the message as well as the kind, so two failures of one kind with different texts
    // are unequal; test `kind` to branch on the cause.
    friend bool operator==(const PrivilegedRemovalError&, const PrivilegedRemovalError&) = default;
};

}  // namespace corvanta
