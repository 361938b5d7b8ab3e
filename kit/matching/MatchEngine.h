#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "kit/records/AppIdentity.h"
#include "kit/records/FindingKind.h"
#include "kit/records/MatchEvidence.h"
#include "platform/foundation/FileURL.h"

namespace corvanta {

// Ties a path to an application from the text of the path and the application's identity alone;
// it never touches the disk. Every operation is pure and may run on any thread.
// Identifiers compare by their full Unicode lower-case forms, canonically equivalent texts alike.
class MatchEngine {
public:
    // In order of strength, the best first.
    enum class IdentifierMatch { exact, family, none };

    // Application names are compared only when their normalised form has this many characters.
    static constexpr std::size_t minimumNameLength = 4;

    struct Assessment {
        std::vector<MatchEvidence> evidence;  // in the order the rules fired
        std::int64_t score = 0;               // the summed weights, at most 100
        bool hasExactIdentitySignal = false;  // bundle or signing identifier matched exactly
        bool sharedTeamOnly = false;          // the team identifier is the only identity evidence
    };

    // An identity's texts in the form they are compared in, made once for the many items an
    // analysis judges. Refers to the identity, which must outlive it.
    struct PreparedIdentity {
        explicit PreparedIdentity(const AppIdentity& identity);

        const AppIdentity* identity;
        std::string bundleIdentifier;   // folded; empty when absent
        std::string signingIdentifier;  // folded; empty when absent or equal to the bundle identifier's
        std::optional<std::string> name;  // normalised, when long enough to compare
        std::vector<std::string> applicationGroups;  // folded
    };

    // An item's candidate texts in compared form, made once for the many identities it is
    // compared with. Refers to the URL, which must outlive it.
    struct PreparedItem {
        explicit PreparedItem(const FileURL& url);

        const FileURL* url;
        std::vector<std::string> candidates;  // identifierCandidates, folded
        std::string name;                     // the last path component, folded
    };

    // Which evidence ties the item at `url`, of the given kind, to the application.
    Assessment assess(const FileURL& url, const AppIdentity& identity, FindingKind kind) const;
    Assessment assess(const PreparedItem& item, const PreparedIdentity& identity, FindingKind kind) const;
    // Whether the path (or an extra candidate) is named after the bundle or signing identifier.
    IdentifierMatch ownershipLevel(const FileURL& url, const AppIdentity& identity,
                                   const std::vector<std::string>& extraCandidates) const;
    // The same with the extra candidates already folded.
    IdentifierMatch ownershipLevel(const PreparedItem& item, const PreparedIdentity& identity,
                                   const std::vector<std::string>& foldedExtraCandidates) const;
    // Whether the identity declares an application group of the item's name.
    static bool declaresGroup(const PreparedIdentity& identity, const PreparedItem& item);

    // Lower case, canonically composed: the form in which identifiers are compared.
    static std::string folded(std::string_view text);

    // `exact` when equal ignoring case; `family` when the candidate continues the target with
    // ".", "-" or "_"; `none` otherwise, and whenever either is empty. One-directional.
    static IdentifierMatch identifierMatch(std::string_view candidate, std::string_view target);
    // The same for texts already folded.
    static IdentifierMatch foldedIdentifierMatch(std::string_view candidate, std::string_view target);
    // The last path component with a strippable extension removed, the last path component,
    // then every component from the root.
    static std::vector<std::string> identifierCandidates(const FileURL& url);
    // Lower-cased, keeping only letters, marks and digits: "Foo Bar 2!" gives "foobar2".
    static std::string normalized(std::string_view text);
    // The lower-case extensions removed from a file name before it is compared with an identifier.
    static const std::set<std::string>& strippableExtensions();
};

namespace EvidenceClassifier {

// The only finding kinds that may ever be rated "Safe to Remove".
const std::set<FindingKind>& safeEligibleKinds();

}  // namespace EvidenceClassifier

}  // namespace corvanta
