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
// of the step), then "'<rename program>' <uid> '<Trash folder>' 'src' '<name>'", which checks that the
// folder entered is that Trash folder reached without a link and owned by the user, and renames
// without replacing anything (never copying: across mounts it fails), then "<chown> -R -P --from=0 --
// uid:gid '<name>'". Steps are joined with " && ", so a move that did not happen stops every later
// step, and only what root owns in the moved tree changes owner.
std::string command(const std::vector<Move>& moves, std::uint32_t userID, std::uint32_t groupID,
                    const std::string& renameProgram);
std::string appleScriptSource(const std::string& command);

}  // namespace ElevatedTrashCommand

}  // namespace corvanta
