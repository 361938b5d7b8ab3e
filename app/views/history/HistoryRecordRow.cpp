/*
 * Builds one history row from a clickable label, made at once, and a details panel, made at the
 * first opening and afterwards just shown or hidden. A click goes through setExpanded(), which
 * ignores a repeated state and reports a change, while showDetails() does the switching and also
 * sets the initial state. Texts, symbols and tints arrive ready from the functions in HistoryText;
 * the helpers here turn them into an icon beside a column of labels. Line widgets start without a
 * parent and get one when they enter a layout.
 */
#include "app/views/history/HistoryRecordRow.h"

#include "app/views/design/buttons/CVButton.h"
#include "app/views/design/tokens/CVColors.h"
#include "app/views/design/text/ElidingLabel.h"
#include "app/views/design/text/PlainText.h"
#include "app/views/design/text/SentenceText.h"
#include "app/views/design/text/SymbolLabel.h"
#include "app/views/design/tokens/SystemColors.h"
#include "app/views/design/text/TextStyles.h"
#include "app/views/history/HistoryText.h"
#include "platform/symbols/qt/SymbolFont.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvanta {

// The disclosure triangle: a chevron pointing right, or down while open.
class DisclosureChevron : public QWidget {
public:
    DisclosureChevron() {
        setObjectName(QStringLiteral("history.record.disclosure"));
        setFixedSize(14, 14);
    }
    // Changes the drawing alone; the row keeps its own expanded_ flag, and showDetails() sets both
    // together.
    void setOpen(bool open) {
        open_ = open;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // With the origin at the centre, the rotation turns the glyph in place, and the rectangle
        // from -7 to 7 covers the 14 by 14 widget exactly.
        painter.translate(width() / 2.0, height() / 2.0);
        // Painter coordinates grow downwards, so a positive angle turns clockwise and the
        // right-pointing chevron ends up pointing down.
        if (open_) painter.rotate(90);
        painter.setFont(symbolFont(12));
        painter.setPen(SystemColors::secondaryLabel().resolved(appearanceFor(palette())));
        painter.drawText(QRectF(-7, -7, 14, 14), Qt::AlignCenter, symbolText("chevron.right"));
    }

private:
    bool open_ = false;
};

namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }

AppearanceColor tintColour(LineTint tint) {
    switch (tint) {
        case LineTint::blue: return SystemColors::blue();
        case LineTint::green: return SystemColors::green();
        case LineTint::red: return SystemColors::red();
        // Leaves the switch for the shared return below, which also gives any value outside the
        // enum a colour.
        case LineTint::secondary: break;
    }
    return SystemColors::secondaryLabel();
}

// A sentence that holds the names and paths `embedded`, wrapped.
TintedLabel* wrapped(const std::string& text, const QFont& font, const AppearanceColor& tint,
                     const std::vector<std::string>& embedded = {}) {
    // Created empty, because setSentence fills in the text together with the names embedded in it.
    auto* label = plainLabel({}, font, tint);
    setSentence(*label, text, embedded);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// A path (shortened in the middle) or an identifier (shortened at the end) on one line that never widens
// the list; the whole text is its tooltip.
ElidingLabel* oneLine(const std::string& text, const QFont& font, const AppearanceColor& tint,
                      Qt::TextElideMode mode = Qt::ElideMiddle, const std::vector<std::string>& embedded = {}) {
    auto* label = new ElidingLabel({}, font, tint, mode);
    setSentence(*label, text, embedded);
    label->setToolTip(sentenceToolTip(text, embedded));
    return label;
}

// An icon with its help beside a column of lines, aligned to the top.
QWidget* iconLine(const std::string& symbol, LineTint tint, const std::string& iconHelp, QVBoxLayout* lines) {
    // Takes over `lines`: adding that layout to the row makes it, and the labels already in it,
    // belong to the returned widget. The caller must not use it for another line.
    auto* line = new QWidget;
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto* icon = new SymbolLabel(symbol, textFont(TextStyle::caption));
    icon->setTint(tintColour(tint));
    icon->setToolTip(qs(iconHelp));
    row->addWidget(icon, 0, Qt::AlignTop);
    lines->setSpacing(1);
    row->addLayout(lines, 1);
    return line;
}

QWidget* serviceLineWidget(const ServiceLine& service) {
    auto* lines = new QVBoxLayout;
    lines->addWidget(oneLine(service.title, textFont(TextStyle::caption), SystemColors::primaryLabel(), Qt::ElideRight));
    // The detail wraps while the title above it is cut at the end. The title is passed as an
    // embedded name because the detail text can contain it.
    lines->addWidget(
        wrapped(service.detail, textFont(TextStyle::caption2), SystemColors::secondaryLabel(), {service.title}));
    auto* line = iconLine(service.symbol, service.tint, service.iconHelp, lines);
    line->setObjectName(QStringLiteral("history.serviceLine"));
    return line;
}

QWidget* operationLineWidget(const OperationLine& operation) {
    auto* lines = new QVBoxLayout;
    lines->addWidget(oneLine(operation.path, textFont(TextStyle::caption), SystemColors::primaryLabel()));
    // The destination and the error are tested separately, so a line can show either, both or
    // neither below the path. Both get operation.names, which lists the paths and the item name
    // that may occur in the text.
    if (operation.trashLine)
        lines->addWidget(oneLine(*operation.trashLine, textFont(TextStyle::caption2), SystemColors::secondaryLabel(),
                                 Qt::ElideMiddle, operation.names));
    if (operation.error)
        lines->addWidget(wrapped(*operation.error, textFont(TextStyle::caption2), CV::errorWord(), operation.names));
    auto* line = iconLine(operation.symbol, operation.tint, operation.iconHelp, lines);
    line->setObjectName(QStringLiteral("history.operationLine"));
    return line;
}

}  // namespace

// The owner is both the action's parent and the context of the connection, so the action is
// deleted with it and the callback is not called afterwards.
QList<QAction*> historyRowActions(QObject* owner, std::function<void()> deleteEntry) {
    auto* remove = new QAction(QString::fromUtf8(HistoryText::deleteEntry), owner);
    remove->setObjectName(QStringLiteral("history.record.deleteEntry"));
    remove->setIcon({});
    // The action has no icon of its own; the symbol name and the destructive mark travel as
    // dynamic properties.
    remove->setProperty("symbolName", QString::fromUtf8(HistoryText::deleteEntrySymbol));
    remove->setProperty("destructive", true);
    QObject::connect(remove, &QAction::triggered, owner, [deleteEntry = std::move(deleteEntry)] {
        if (deleteEntry) deleteEntry();
    });
    return {remove};
}

// `record` is used during construction alone and is not stored, so it may go away afterwards. The
// details are built from whatever shown_ returns when they are needed.
HistoryRecordRow::HistoryRecordRow(const UninstallRecord& record, std::function<const UninstallRecord*()> shown,
                                   bool expanded, Actions actions, QWidget* parent)
    : QWidget(parent), shown_(std::move(shown)), actions_(std::move(actions)) {
    setObjectName(QStringLiteral("history.record.") + qs(record.id));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 6, 12, 6);
    column->setSpacing(0);
    column->addWidget(buildLabel(record));
    // Needs chevron_, which buildLabel has just set. Calling this instead of setExpanded() keeps
    // the initial state from being reported through expandedChanged, and it applies the closed
    // state too, which setExpanded(false) would skip.
    showDetails(expanded);

    contextActions_ = historyRowActions(this, [this] {
        if (actions_.deleteEntry) actions_.deleteEntry();
    });
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // popup() returns at once, so the menu has to live on the heap and deletes itself on
        // closing. The actions stay owned by the row and are reused by the next menu.
        auto* menu = new QMenu(this);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->addActions(contextActions_);
        menu->popup(mapToGlobal(at));
    });
}

// Also sets chevron_, so it must run before the first showDetails().
QWidget* HistoryRecordRow::buildLabel(const UninstallRecord& record) {
    // The whole label opens and closes the row.
    class Label : public QWidget {
    public:
        explicit Label(std::function<void()> onClick) : onClick_(std::move(onClick)) {}

    protected:
        void mousePressEvent(QMouseEvent* event) override {
            // Reacts to the press, not the release, and to the left button alone, which leaves the
            // right button to the context menu.
            if (event->button() == Qt::LeftButton) onClick_();
        }

    private:
        std::function<void()> onClick_;
    };
    // Reads expanded_ at each click, so one handler both opens and closes the row.
    auto* label = new Label([this] { setExpanded(!expanded_); });
    label->setObjectName(QStringLiteral("history.record.label"));
    label->setToolTip(QString::fromUtf8(HistoryText::rowHelp));
    label->setAccessibleName(qs(record.identity.name));
    auto* row = new QHBoxLayout(label);
    row->setContentsMargins(0, 4, 0, 4);
    row->setSpacing(8);
    chevron_ = new DisclosureChevron;
    row->addWidget(chevron_, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(3);
    // The name gives way to the count: a long one ends in "…" and never widens the list.
    auto* name = new ElidingLabel(qs(record.identity.name), textFont(TextStyle::headline), SystemColors::primaryLabel(),
                                  Qt::ElideRight);
    name->setObjectName(QStringLiteral("history.record.name"));
    texts->addWidget(name);
    texts->addWidget(plainLabel(qs(recordDateText(record.createdAt, Calendar::current())), textFont(TextStyle::caption),
                                SystemColors::secondaryLabel()));
    // The texts take the spare width through stretch 1, while the count beside them has stretch 0.
    row->addLayout(texts, 1);
    auto* moved = plainLabel(qs(movedText(record)), textFont(TextStyle::caption, QFont::Bold),
                             SystemColors::primaryLabel());
    moved->setObjectName(QStringLiteral("history.record.moved"));
    row->addWidget(moved, 0, Qt::AlignVCenter);
    return label;
}

// Puts the lines in a fixed order: services, the login items button, Trash operations, the check
// after removal, the follow-up. Parts the record does not have are left out, so the panel can be
// empty.
QWidget* HistoryRecordRow::buildDetails(const UninstallRecord& record) {
    auto* details = new QWidget;
    details->setObjectName(QStringLiteral("history.record.details"));
    auto* column = new QVBoxLayout(details);
    // The left margin of 22 is the chevron's width of 14 plus the label's spacing of 8, which
    // lines the details up with the name above.
    column->setContentsMargins(22, 8, 0, 8);
    column->setSpacing(8);
    if (record.backgroundServiceOperations) {
        for (const auto& operation : *record.backgroundServiceOperations)
            column->addWidget(serviceLineWidget(serviceLine(operation)));
    }
    if (showsLoginItemsButton(record)) {
        auto* open = new QPushButton(QString::fromUtf8(HistoryText::loginItemsTitle));
        open->setObjectName(QStringLiteral("history.record.loginItems"));
        open->setIcon({});
        open->setFont(textFont(TextStyle::caption));
        open->setToolTip(QString::fromUtf8(HistoryText::loginItemsHelp));
        connect(open, &QAbstractButton::clicked, this, [this] {
            if (actions_.openLoginItems) actions_.openLoginItems();
        });
        column->addWidget(open, 0, Qt::AlignLeft);
    }
    // Makes one widget per operation with no upper limit, which is why this method waits for the
    // first opening.
    for (const auto& operation : record.operations) column->addWidget(operationLineWidget(operationLine(operation)));
    if (const auto check = checkAfterRemovalText(record)) {
        auto* line = plainLabel(qs(*check), textFont(TextStyle::caption, QFont::Bold), SystemColors::primaryLabel());
        line->setObjectName(QStringLiteral("history.record.checkAfterRemoval"));
        column->addWidget(line);
    }
    if (const auto followUp = followUpLine(record)) {
        // The warning colour depends on `warns`, which is true when the rescan found something; a
        // rescan without findings still gets its line, in the secondary colour.
        auto* line = plainLabel(qs(followUp->text), textFont(TextStyle::caption, QFont::Bold),
                                followUp->warns ? CV::warnWord() : SystemColors::secondaryLabel());
        line->setObjectName(QStringLiteral("history.record.followUp"));
        line->setProperty("warns", followUp->warns);
        line->setToolTip(QString::fromUtf8(HistoryText::followUpHelp));
        column->addWidget(line);
    }
    return details;
}

void HistoryRecordRow::setExpanded(bool expanded) {
    // A repeated state stops here, so expandedChanged is called once per real change. It also
    // means that setExpanded(true) on an open row does not try again to build missing details.
    if (expanded_ == expanded) return;
    showDetails(expanded);
    // Comes after the switch, so the callback already sees the row in its new state.
    if (actions_.expandedChanged) actions_.expandedChanged(expanded);
}

void HistoryRecordRow::showDetails(bool expanded) {
    expanded_ = expanded;
    chevron_->setOpen(expanded);
    // Details are built at most once: closing hides them and reopening shows the same widget. If
    // shown_ is empty or returns null, the row counts as open without details, and the next change
    // from closed to open asks again.
    if (expanded && details_ == nullptr) {
        if (const UninstallRecord* record = shown_ ? shown_() : nullptr) {
            details_ = buildDetails(*record);
            layout()->addWidget(details_);
        }
    }
    if (details_ != nullptr) details_->setVisible(expanded);
}

}  // namespace corvanta
