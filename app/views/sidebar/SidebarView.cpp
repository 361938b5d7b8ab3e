#include "app/views/sidebar/SidebarView.h"

#include "app/shell/ModelChangeBridge.h"
#include "app/views/design/CVColors.h"
#include "app/views/design/Materials.h"
#include "app/views/design/SymbolLabel.h"
#include "app/views/design/SystemColors.h"
#include "app/views/design/TextStyles.h"
#include "app/views/sidebar/SidebarRow.h"
#include "app/views/sidebar/SidebarSearchField.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

namespace corvanta {

namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }

// The tool's symbol on its accent tile.
class ToolSymbolTile : public QWidget {
public:
    explicit ToolSymbolTile(const std::string& symbol) {
        setFixedSize(26, 26);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* label = new SymbolLabel(symbol, systemFont(13, QFont::DemiBold));
        label->setTint({CV::accent(), CV::accent()});
        layout->addWidget(label, 0, Qt::AlignCenter);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath tile;
        tile.addRoundedRect(QRectF(rect()), 7, 7);
        painter.fillPath(tile, withOpacity(CV::accent(), 0.12));
    }
};

QLabel* sectionHeader(const char* title, const char* objectName) {
    auto* header = plainLabel(QString::fromUtf8(title), textFont(TextStyle::subheadline, QFont::DemiBold),
                              SystemColors::secondaryLabel());
    header->setObjectName(QString::fromLatin1(objectName));
    header->setContentsMargins(16, 10, 12, 4);
    return header;
}

}  // namespace

SidebarView::SidebarView(AppModel& model, ModelChangeBridge& bridge, SidebarFlows flows, QWidget* parent)
    : QWidget(parent),
      model_(model),
      flows_(std::move(flows)),
      search_(new SidebarSearchField([this](const QString& text) {
          if (model_.searchText() != text.toStdString()) model_.searchText.set(text.toStdString());
      })),
      list_(new QWidget) {
    installSidebarRowAccessibility();
    setObjectName(QStringLiteral("sidebar"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(search_);

    list_->setObjectName(QStringLiteral("sidebar.list"));
    list_->setAutoFillBackground(false);
    rows_ = new QVBoxLayout(list_);
    rows_->setContentsMargins(0, 0, 0, 8);
    rows_->setSpacing(0);
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("sidebar.scroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setWidget(list_);
    column->addWidget(scroll, 1);

    connect(&bridge, &ModelChangeBridge::changed, this, &SidebarView::refresh);
    rebuildRows();
    refresh();
}

void SidebarView::refresh() {
    search_->setText(qs(model_.searchText()));
    auto applications = model_.filteredApplications();
    if (applications != shownApplications_ || model_.showDeveloperFiles() != shownDeveloperFiles_) rebuildRows();
    for (const Row& row : shownRows_) {
        row.widget->setSelected(
            SidebarText::isSelected(row.item, model_.selectedSection(), model_.selectedApplicationID()));
    }
}

void SidebarView::rebuildRows() {
    while (QLayoutItem* item = rows_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    shownRows_.clear();
    shownDeveloperFiles_ = model_.showDeveloperFiles();
    shownApplications_ = model_.filteredApplications();

    rows_->addWidget(sectionHeader(SidebarText::toolsHeader, "sidebar.header.tools"));
    for (const auto& tool : SidebarText::toolRows(shownDeveloperFiles_)) {
        addRow(SidebarItem::tool(tool.kind), toolContent(tool), tool.title, tool.help);
    }
    rows_->addWidget(sectionHeader(SidebarText::applicationsHeader, "sidebar.header.applications"));
    for (const auto& app : shownApplications_) {
        addRow(SidebarItem::app(app.url), applicationContent(app), app.name, SidebarText::applicationHelp(app));
    }
    rows_->addStretch(1);
}

void SidebarView::addRow(SidebarItem item, QWidget* content, const std::string& name, const std::string& help) {
    auto* row = new SidebarRow(content, qs(name), qs(help), list_);
    row->setObjectName(qs(SidebarText::accessibilityIdentifier(item)));
    connect(row, &QAbstractButton::clicked, this, [this, item] { selectSidebarItem(model_, flows_, item); });
    rows_->addWidget(row);
    shownRows_.push_back({std::move(item), row});
}

QWidget* SidebarView::toolContent(const SidebarText::ToolRow& tool) const {
    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 2 + 3, 0, 2 + 3);
    row->setSpacing(12);
    row->addWidget(new ToolSymbolTile(tool.symbol));
    row->addWidget(plainLabel(qs(tool.title), textFont(TextStyle::body), SystemColors::primaryLabel()), 1);
    return content;
}

QWidget* SidebarView::applicationContent(const InstalledApplication& app) {
    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 3 + 2, 0, 3 + 2);
    row->setSpacing(12);
    auto* icon = new QLabel;
    icon->setObjectName(QStringLiteral("sidebar.appIcon"));
    icon->setFixedSize(28, 28);
    icon->setPixmap(icons_.icon(app.url));
    row->addWidget(icon);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    texts->addWidget(plainLabel(qs(app.name), textFont(TextStyle::body), SystemColors::primaryLabel()));
    if (app.version) {
        texts->addWidget(plainLabel(qs(*app.version), textFont(TextStyle::caption), SystemColors::tertiaryLabel()));
    }
    row->addLayout(texts, 1);
    return content;
}

void SidebarView::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), materialColor(Material::thin, appearanceFor(palette())));
}

}  // namespace corvanta
