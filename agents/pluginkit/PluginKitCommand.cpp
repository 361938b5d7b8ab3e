/*
 * Parses the arguments fully before the registry is touched, then runs one mode and turns its
 * result into output, error text and a status. Malformed arguments and unknown election names give
 * the usage text with 64, and registry failures give their message with 1.
 */
#include "agents/pluginkit/PluginKitCommand.h"

#include <optional>

namespace corvanta {
namespace {

constexpr const char* usage =
    "usage: corvanta-pluginkit -m [-i identifier]\n"
    "       corvanta-pluginkit -a bundle...\n"
    "       corvanta-pluginkit -r bundle...\n"
    "       corvanta-pluginkit -e use|ignore|default -i identifier\n";

struct Parsed {
    char mode = 0;
    std::optional<std::string> identifier;
    std::optional<std::string> election;
    std::vector<std::string> bundles;
};

std::optional<Parsed> parse(const std::vector<std::string>& arguments) {
    Parsed parsed;
    for (std::size_t index = 0; index < arguments.size(); ++index) {
        const std::string& argument = arguments[index];
        const bool hasValue = index + 1 < arguments.size();
        if (argument == "-m" || argument == "-a" || argument == "-r") {
            // One mode per run: "-m -a" is refused, and so is "-e use -i x -m".
            if (parsed.mode != 0) return std::nullopt;
            parsed.mode = argument[1];
        } else if (argument == "-e" && hasValue && parsed.mode == 0) {
            parsed.mode = 'e';
            parsed.election = arguments[++index];
        } else if (argument == "-i" && hasValue) {
            // Accepted before or after the mode; when repeated, the last one counts.
            parsed.identifier = arguments[++index];
        } else if (!argument.starts_with("-") && (parsed.mode == 'a' || parsed.mode == 'r')) {
            parsed.bundles.push_back(argument);
        } else {
            return std::nullopt;
        }
    }
    if (parsed.mode == 0) return std::nullopt;
    if ((parsed.mode == 'a' || parsed.mode == 'r') && (parsed.bundles.empty() || parsed.identifier)) return std::nullopt;
    if (parsed.mode == 'e' && !parsed.identifier) return std::nullopt;
    return parsed;
}

PluginKitOutcome outcome(const Result<std::string, std::string>& result) {
    if (!result) return {1, "", result.error() + "\n"};
    return {0, result.value(), ""};
}

}  // namespace

PluginKitOutcome runPluginKitCommand(const std::vector<std::string>& arguments, const PluginRegistry& registry) {
    const auto parsed = parse(arguments);
    if (!parsed) return {64, "", usage};
    switch (parsed->mode) {
        case 'm': return outcome(registry.listing(parsed->identifier));
        case 'e': {
            const auto chosen = PluginRegistry::electionNamed(*parsed->election);
            if (!chosen) return {64, "", usage};
            return outcome(registry.elect(*parsed->identifier, *chosen));
        }
        // parse() lets through just 'a' and 'r' besides the modes above.
        default:
            for (const std::string& bundle : parsed->bundles) {
                const auto done = parsed->mode == 'a' ? registry.add(bundle) : registry.remove(bundle);
                // Stops at the first failure. Bundles handled before it stay added or removed, as
                // each call saves the registry itself.
                if (!done) return outcome(done);
            }
            return {0, "", ""};
    }
}

}  // namespace corvanta
