#include "kit/removal/ElevatedTrashCommand.h"

#include "platform/foundation/FileURL.h"

namespace corvanta::ElevatedTrashCommand {
namespace {

// The platform's chown; the command text is otherwise as the administrator prompt expects.
constexpr char chownPath[] = "/bin/chown";

std::string replacingAll(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

}  // namespace

std::string shellQuote(const std::string& text) { return "'" + replacingAll(text, "'", "'\\''") + "'"; }

std::string appleScriptStringLiteral(const std::string& text) {
    return "\"" + replacingAll(replacingAll(text, "\\", "\\\\"), "\"", "\\\"") + "\"";
}

std::string command(const std::vector<Move>& moves, std::uint32_t userID, std::uint32_t groupID,
                    const std::string& renameProgram) {
    const std::string user = std::to_string(userID);
    std::string line;
    for (const auto& move : moves) {
        if (!line.empty()) line += " && ";
        const std::string trash = shellQuote(paths::deletingLastPathComponent(move.destination));
        const std::string name = shellQuote(paths::lastPathComponent(move.destination));
        // The chown works on the folder the rename step checked, even when its path changes meanwhile.
        line += "(cd -P -- " + trash + " && " + shellQuote(renameProgram) + " " + user + " " + trash + " " +
                shellQuote(move.source) + " " + name + " && " + chownPath + " -R -P --from=0 -- " + user + ":" +
                std::to_string(groupID) + " " + name + ")";
    }
    return line;
}

std::string appleScriptSource(const std::string& command) {
    return "do shell script " + appleScriptStringLiteral(command) + " with administrator privileges";
}

}  // namespace corvanta::ElevatedTrashCommand
