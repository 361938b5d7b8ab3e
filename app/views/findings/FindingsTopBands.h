#pragma once

#include "kit/records/AnalysisSnapshot.h"

#include <QWidget>

#include <optional>
#include <string>
#include <vector>

namespace corvanta {

// What the area above the sort bar shows: the parts of the analysis it needs and two model fields.
struct TopBandsInput {
    AppIdentity identity;
    std::size_t findingCount = 0;
    bool isApplicationRunning = false;
    std::vector<FileFinding> backgroundComponents;  // empty when the host hides that band
    std::vector<std::string> runningBackgroundServiceIDs;
    std::optional<std::string> homebrewCaskToken;

    static TopBandsInput of(const AnalysisSnapshot& snapshot, bool showsBackgroundComponents,
                            std::vector<std::string> runningBackgroundServiceIDs,
                            std::optional<std::string> homebrewCaskToken);
    friend bool operator==(const TopBandsInput&, const TopBandsInput&) = default;
};

// The identity chips with the quit notice, then the running, Homebrew and background-components bands,
// each only under its condition. Rebuilt only when its input changes.
class FindingsTopBands : public QWidget {
    Q_OBJECT
public:
    explicit FindingsTopBands(QWidget* parent = nullptr);

    void show(const TopBandsInput& input);

private:
    void rebuild();

    std::optional<TopBandsInput> shown_;
};

}  // namespace corvanta
