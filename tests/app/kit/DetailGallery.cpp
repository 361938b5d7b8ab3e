/*
 * Builds a page holding the detail view of one made-up application. The constructor scripts the
 * bench's fakes first, then creates the model, lets it run until idle, analyses the selected
 * application and ticks the recommended findings, so the view is created over a finished analysis.
 */
#include "tests/app/kit/DetailGallery.h"

#include "app/bridge/ModelChangeBridge.h"
#include "app/views/detail/AppDetailView.h"
#include "app/views/icons/AppIconLoader.h"
#include "testing/FindingsFixture.h"
#include "tests/app/modelkit/ModelTestBench.h"

#include <QApplication>
#include <QVBoxLayout>

#include <unistd.h>

namespace corvanta {
namespace {

class DetailGalleryPage : public QWidget {
public:
    DetailGalleryPage() {
        const auto editor = fixtureApplication("Editor", "/Applications/Editor.app", "com.example.editor");
        bench_.discovery->applications = {editor};
        // The scripted answer is looked up by the command, which names the user's own launchd
        // domain. The id is therefore read at run time: user 501 gives
        // "gui/501/com.example.editor.agent".
        const std::string domain = "gui/" + std::to_string(getuid()) + "/";
        bench_.commandRunner->answer({"/bin/launchctl", "print", domain + "com.example.editor.agent"},
                                     "state = running");
        bench_.commandRunner->answer({"/usr/local/bin/brew", "list", "--cask"}, "editor\n");
        auto snapshot = testing::detailFixtureSnapshot(false);
        // The snapshot must belong to the discovered application, so it takes that URL, and it is
        // stored under the same path.
        snapshot.appURL = editor.url;
        bench_.analyzer->snapshots[editor.url.path] = snapshot;
        model_ = bench_.makeModel();
        bench_.executor->runUntilIdle();
        bridge_ = std::make_unique<ModelChangeBridge>(*model_);
        model_->analyzeSelected();
        // The analysis runs on the bench's executor; it has to finish before selectRecommended has
        // findings to choose from.
        bench_.executor->runUntilIdle();
        model_->selectRecommended();

        setMinimumSize(1100, 1060);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        detail_ = new AppDetailView(*model_, *bridge_, editor, icons_);
        column->addWidget(detail_);
    }

    AppDetailView& detail() const { return *detail_; }

private:
    ModelTestBench bench_;
    AppIconLoader icons_;
    std::unique_ptr<AppModel> model_;
    std::unique_ptr<ModelChangeBridge> bridge_;
    AppDetailView* detail_;
};

}  // namespace

std::unique_ptr<QWidget> buildDetailGallery() { return std::make_unique<DetailGalleryPage>(); }

}  // namespace corvanta
