#pragma once

#include "app/views/design/text/SymbolLabel.h"
#include "app/views/design/text/TintedLabel.h"

#include <QAbstractButton>
#include <QWidget>

#include <string_view>

namespace corvanta {

// The small pieces that give the settings popover's rows a common look. Texts are shown verbatim.

// A section's heading: 11 px semibold, tracking 0.6, tertiary colour. Callers pass upper-case words.
class SettingsSectionLabel : public TintedLabel {
    Q_OBJECT
public:
    explicit SettingsSectionLabel(const QString& text, QWidget* parent = nullptr);
};

// A row's symbol in CV.accent, centred in a 20-pixel-wide column so that row titles line up.
class SettingsRowIcon : public SymbolLabel {
    Q_OBJECT
public:
    explicit SettingsRowIcon(std::string_view name, QWidget* parent = nullptr);
};

// A link's text followed by a small bold chevron, in CV.linkWord.
class SettingsLinkLabel : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString text READ text)
public:
    explicit SettingsLinkLabel(const QString& text, QWidget* parent = nullptr);

    QString text() const { return text_; }

private:
    QString text_;
};

// A plain button that draws nothing but its SettingsLinkLabel, and the focus ring around it while it
// has the keyboard; its text is the link's.
class SettingsLinkButton : public QAbstractButton {
    Q_OBJECT
public:
    // The margin around the words that the focus ring is drawn in.
    static constexpr int focusRingRoom = 3;

    explicit SettingsLinkButton(const QString& text, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SettingsLinkLabel* label_;
};

// A check mark and "On" in CV.okWord.
class SettingsOnBadge : public QWidget {
    Q_OBJECT
public:
    explicit SettingsOnBadge(QWidget* parent = nullptr);
};

}  // namespace corvanta
