/*
 * Builds the text of a privileged move in two layers of quoting. Paths are first quoted for the
 * shell and joined into one command line, and that whole line is then escaped again as an
 * AppleScript string.
 */
#include "kit/removal/ElevatedTrashCommand.h"

#include "platform/foundation/FileURL.h"

namespace corvanta::ElevatedTrashCommand {
namespace {

std::string replacingAll(std::string text, const std::string& from, const std::string& to) {
    // The search resumes after the inserted text, since a replacement may contain what it
    // replaces, as the shell quote does. An empty search text would never finish.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

}  // namespace

std::string shellQuote(const std::string& text) { return "'" + replacingAll(text, "'", "'\\''") + "'"; }

std::string appleScriptStringLiteral(const std::string& text) {
    // Backslashes go first: the other way round, the backslash put before a quote would itself be
    // doubled and the quote would end the literal.
    return "\"" + replacingAll(replacingAll(text, "\\", "\\\\"), "\"", "\\\"") + "\"";
}

std::string command(const std::vector<Move>& moves, std::uint32_t userID, std::uint32_t groupID,
                    const std::string& renameProgram) {
    const std::string owner = std::to_string(userID) + " " + std::to_string(groupID);
    std::string line;
    for (const auto& move : moves) {
        if (!line.empty()) line += " && ";
        const std::string trash = shellQuote(paths::deletingLastPathComponent(move.destination));
        line += "(cd -P -- " + trash + " && " + shellQuote(renameProgram) + " " + owner + " " + trash + " " +
                shellQuote(move.source) + " " + shellQuote(paths::lastPathComponent(move.destination)) + ")";
    }
    return line;
}

std::string appleScriptSource(const std::string& command) {
    return "do shell script " + appleScriptStringLiteral(command) + " with administrator privileges";
}

}  // namespace corvanta::ElevatedTrashCommand
