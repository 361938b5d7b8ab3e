#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace corvanta {

// The one shell command that moves root-owned bundles into the user's Trash.
namespace ElevatedTrashCommand {

struct Move {
    std::string source;
    std::string destination;
};

// 'it'\''s' for it's.
std::string shellQuote(const std::string& text);
std::string appleScriptStringLiteral(const std::string& text);
// Each move, in a subshell: "cd -P -- '<Trash folder>'" (the destination's folder, held for the rest
// of the step), then "'<rename program>' <uid> <gid> '<Trash folder>' 'src' '<name>'", which checks
// that the folder entered is that Trash folder reached without a link and owned by the user, renames
// without replacing anything and never across mounts, and gives what root owns of the moved tree on
// the Trash's mount to uid:gid. Steps are joined with " && ", so a move that did not happen stops
// every later step.
std::string command(const std::vector<Move>& moves, std::uint32_t userID, std::uint32_t groupID,
                    const std::string& renameProgram);
std::string appleScriptSource(const std::string& command);

}  // namespace ElevatedTrashCommand

}  // namespace corvanta
