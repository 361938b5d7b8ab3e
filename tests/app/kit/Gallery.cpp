/*
 * Lays out one sample page of the design pieces: a table of button styles against button states,
 * and below it a card with headers, chips and settings parts. Building the page only sets what a
 * button can hold without being shown, which is whether it is enabled. The hovered and pressed
 * looks come from a second pass over the shown page, which finds its buttons by the object names
 * the table gave them. Parents own the parts, so the returned page is the one thing a caller has
 * to keep.
 */
#include "tests/app/kit/Gallery.h"

#include "app/dialogs/settings/SettingsButtonStyles.h"
#include "app/dialogs/settings/SettingsRowParts.h"
#include "app/views/design/buttons/CVButton.h"
#include "app/views/design/surfaces/CVCard.h"
#include "app/views/design/surfaces/MetricChip.h"
#include "app/views/design/text/SectionHeaderLabel.h"
#include "app/views/design/text/TextStyles.h"
#include "tests/app/kit/Rendering.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace corvanta {
namespace {

struct GalleryRow {
    ButtonStyle style;
    ButtonLabel label;
};

// Each entry becomes one line of the table, in this order, so a style added here appears in the
// picture with no other change.
std::vector<GalleryRow> rows() {
    return {
        {CVPrimaryButtonStyle(), {"Analyze", "magnifyingglass", false}},
        {CVDestructiveButtonStyle(), {"Delete", "", false}},
        {CVTrashButtonStyle(), {"Move Selected to Trash", "trash.fill", true}},
        {CVAccentIconButtonStyle(26), {"Rescan", "arrow.clockwise", true}},
        {CVSecondaryButtonStyle(), {"Cancel", "", false}},
        {CVGhostIconButtonStyle(26), {"How it decides", "info.circle", true}},
        {SettingsCompactPrimary(), {"Set Up", "", false}},
        {SettingsCompactSecondary(), {"Repair", "", false}},
    };
}

// The order is tied to the table: column 1 is the one built disabled, and the names end up in the
// object names that enterGalleryStates searches for.
const char* const states[] = {"enabled", "disabled", "hovered", "pressed"};

QLabel* caption(const QString& text) {
    auto* label = new QLabel(text);
    label->setFont(textFont(TextStyle::caption));
    return label;
}

QWidget* buttonTable() {
    auto* table = new QWidget;
    auto* grid = new QGridLayout(table);
    grid->setHorizontalSpacing(28);
    grid->setVerticalSpacing(22);
    // Grid column 0 holds the style names, so state n sits in grid column n + 1: "pressed", index
    // 3, heads column 4.
    for (int column = 0; column < 4; ++column) grid->addWidget(caption(states[column]), 0, column + 1, Qt::AlignCenter);
    int line = 1;
    for (const auto& row : rows()) {
        grid->addWidget(caption(QString::fromStdString(row.style.name)), line, 0);
        for (int column = 0; column < 4; ++column) {
            auto* button = new CVButton(row.label, row.style);
            // Buttons in one column share a name across the styles, for example "gallery.hovered",
            // so one search returns one button for each style.
            button->setObjectName(QStringLiteral("gallery.%1").arg(states[column]));
            button->setEnabled(column != 1);
            grid->addWidget(button, line, column + 1, Qt::AlignCenter);
        }
        ++line;
    }
    return table;
}

QWidget* cardContent() {
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(new SectionHeaderLabel("Caches", QStringLiteral("3 items"), std::nullopt));
    column->addWidget(new SectionHeaderLabel("Preferences", std::nullopt, QStringLiteral("Settings the app keeps.")));
    auto* chips = new QHBoxLayout;
    chips->setSpacing(8);
    chips->addWidget(new MetricChip("12 matches", "doc.text.magnifyingglass"));
    chips->addWidget(new MetricChip("com.example.Editor", "signature"));
    auto* narrow = new MetricChip("A team identifier far too long for its chip", "person.2.badge.gearshape");
    // The fixed width is narrower than this text needs, so the page also shows how a chip copes
    // with a label that does not fit.
    narrow->setFixedWidth(130);
    chips->addWidget(narrow);
    chips->addStretch(1);
    column->addLayout(chips);
    column->addWidget(new SettingsSectionLabel("SETUP"));
    auto* settingsRow = new QHBoxLayout;
    settingsRow->setSpacing(12);
    settingsRow->addWidget(new SettingsRowIcon("lock.shield"));
    settingsRow->addWidget(new SettingsLinkLabel("Open in System Settings"));
    settingsRow->addStretch(1);
    settingsRow->addWidget(new SettingsOnBadge);
    column->addLayout(settingsRow);
    return content;
}

}  // namespace

std::unique_ptr<QWidget> buildGallery() {
    auto page = std::make_unique<QWidget>();
    auto* column = new QVBoxLayout(page.get());
    column->setContentsMargins(28, 28, 28, 28);
    column->setSpacing(24);
    column->addWidget(buttonTable());
    column->addWidget(new CVCard(20, 12, Material::regular, cardContent()));
    return page;
}

void enterGalleryStates(QWidget& gallery) {
    for (auto* button : gallery.findChildren<CVButton*>(QStringLiteral("gallery.hovered"))) hover(*button);
    for (auto* button : gallery.findChildren<CVButton*>(QStringLiteral("gallery.pressed"))) {
        // A pressed button gets the pointer first, since a real press happens under the pointer;
        // setDown then shows it held without a click.
        hover(*button);
        button->setDown(true);
    }
}

}  // namespace corvanta
