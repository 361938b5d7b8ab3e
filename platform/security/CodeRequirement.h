#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/foundation/Result.h"

namespace corvanta {

// Where and why a requirement text is not well formed.
struct RequirementSyntaxError {
    std::size_t offset = 0;  // byte offset of the offending token
    std::string message;
    friend bool operator==(const RequirementSyntaxError&, const RequirementSyntaxError&) = default;
};

// Checks a code-signing requirement text against the subset of the requirement language that
// Corvanta writes:
//   requirement := clause { "or" clause } ;  clause := term { "and" term }
//   term        := "(" requirement ")" | identifier "<string>" | anchor apple generic
//                | certificate leaf[subject.OU] = "<string>"
// Strings are double-quoted; a backslash takes the next character literally. This is a syntax
// check only: nothing is evaluated against a signature.
Result<Done, RequirementSyntaxError> checkCodeRequirementSyntax(std::string_view text);

}  // namespace corvanta
