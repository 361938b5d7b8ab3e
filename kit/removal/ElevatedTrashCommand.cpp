#include "kit/removal/ElevatedTrashCommand.h"

#include "platform/foundation/FileURL.h"

namespace corvanta::ElevatedTrashCommand {
namespace {

// The platform's chown and stat; the command text is otherwise as the administrator prompt expects.
constexpr char chownPath[] = "/bin/chown";
constexpr char statPath[] = "/usr/bin/stat";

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

std::string command(const std::vector<Move>& moves, std::uint32_t userID, std::uint32_t groupID) {
    std::string line;
    for (const auto& move : moves) {
        if (!line.empty()) line += " && ";
        const std::string source = shellQuote(move.source);
        const std::string trash = shellQuote(paths::deletingLastPathComponent(move.destination));
        const std::string name = shellQuote(paths::lastPathComponent(move.destination));
        // Working in the Trash folder itself, the devices compared are those the rename meets even
        // when its path is changed meanwhile. mv would copy and delete across devices: such an item
        // is skipped. -T: the destination is the name itself, never a folder (or a link to one) to
        // move into; -n skips silently, so the tests make a skipped move fail and stop the rest.
        line += "(cd -P -- " + trash + " && item_device=$(" + statPath + " -c %d -- " + source +
                ") && trash_device=$(" + statPath + " -c %d .) && if [ \"$item_device\" = \"$trash_device\" ]; then " +
                "/bin/mv -n -T -- " + source + " " + name + " && test ! -e " + source + " && test ! -L " + source +
                " && " + chownPath + " -R -P --from=0 -- " + std::to_string(userID) + ":" + std::to_string(groupID) +
                " " + name + "; fi)";
    }
    return line;
}

std::string appleScriptSource(const std::string& command) {
    return "do shell script " + appleScriptStringLiteral(command) + " with administrator privileges";
}

}  // namespace corvanta::ElevatedTrashCommand
