/*
 * Lays out a fixed-size sheet from a title and a list of sections. The header and a hairline stay
 * in place while the sections scroll below them. The content is read once, during construction,
 * and a click on Done runs the caller's callback; the sheet does not close itself.
 */
#include "app/views/detail/TransparencySheet.h"

#include "app/views/design/buttons/CVButton.h"
#include "app/views/design/tokens/CVColors.h"
#include "app/views/design/text/SymbolLabel.h"
#include "app/views/design/tokens/SystemColors.h"
#include "app/views/design/text/TextStyles.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace corvanta {
namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }

class Divider : public QWidget {
public:
    Divider() { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter(this).fillRect(rect(), CV::hairline().resolved(appearanceFor(palette())));
    }
};

// The returned bar has no parent yet; the sheet's layout adopts it.
QWidget* header(const std::string& title, const std::function<void()>& onDone) {
    auto* bar = new QWidget;
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 16, 16, 16);
    const QFont font = textFont(TextStyle::title3, QFont::Bold);
    auto* mark = new SymbolLabel("checkmark.shield", font);
    mark->setTint(SystemColors::primaryLabel());
    row->addWidget(mark);
    auto* heading = plainLabel(qs(title), font, SystemColors::primaryLabel());
    heading->setObjectName(QStringLiteral("transparency.title"));
    row->addWidget(heading);
    // The stretch takes the spare width, keeping the title at the left and Done at the right.
    row->addStretch(1);
    auto* done = new CVButton({QStringLiteral("Done"), "", false}, CVSecondaryButtonStyle());
    done->setObjectName(QStringLiteral("transparency.done"));
    done->setToolTip(QStringLiteral("Close this explanation."));
    // The callback is captured by copy because onDone is a reference that need not outlive this
    // call. An empty function makes the click do nothing instead of throwing.
    QObject::connect(done, &QAbstractButton::clicked, bar, [onDone] {
        if (onDone) onDone();
    });
    row->addWidget(done);
    return bar;
}

// One block per section, a heading with its paragraph 4 below it, and 16 between blocks. No
// sections give an empty page.
QWidget* sections(const TransparencyContent& content) {
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(16);
    for (const auto& section : content.sections) {
        auto* block = new QVBoxLayout;
        block->setSpacing(4);
        block->addWidget(plainLabel(qs(section.title), textFont(TextStyle::headline), SystemColors::primaryLabel()));
        auto* body = plainLabel(qs(section.body), textFont(TextStyle::body), SystemColors::secondaryLabel());
        // Without wrapping a long paragraph would stay on one line and be cut off, since the
        // scroll area has no horizontal bar.
        body->setWordWrap(true);
        block->addWidget(body);
        column->addLayout(block);
    }
    // Keeps a short text at the top instead of spreading the blocks over the height.
    column->addStretch(1);
    return page;
}

}  // namespace

TransparencySheet::TransparencySheet(const TransparencyContent& content, std::function<void()> onDone, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("transparencySheet"));
    setFixedSize(460, 520);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // From here on the header is a descendant of the sheet, which the findChild at the end needs
    // to reach the Done button.
    column->addWidget(header(content.title, onDone));
    column->addWidget(new Divider);
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("transparency.sections"));
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the page follow the viewport's width, so that the paragraphs wrap to it.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll->setWidget(sections(content));
    // Both fills are turned off so that the sheet's own background shows through. This has to
    // follow setWidget, which turns the fill of the page on and before which widget() is null.
    scroll->viewport()->setAutoFillBackground(false);
    scroll->widget()->setAutoFillBackground(false);
    column->addWidget(scroll, 1);
    // Opened, the sheet puts the keyboard on Done, so that Return and Space close it.
    setFocusProxy(findChild<QWidget*>(QStringLiteral("transparency.done")));
}

}  // namespace corvanta
