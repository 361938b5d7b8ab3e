/*
 * Resolves the colour tokens for one appearance and fills the three colour groups of a new palette
 * with them. The groups get the same backgrounds and shades and differ only in their foreground
 * roles, which are dimmed when disabled. The palette holds fixed colours, not pairs, so a change
 * of appearance needs a new one, which applyApplicationAppearance builds and sets.
 */
#include "app/views/design/tokens/DesignPalette.h"

#include "app/views/design/tokens/CVColors.h"
#include "app/views/design/tokens/SystemColors.h"

namespace corvanta {

QPalette designPalette(Appearance appearance) {
    const QColor canvas = CV::canvas().resolved(appearance);
    const QColor surface = CV::surface().resolved(appearance);
    const QColor text = SystemColors::primaryLabel().resolved(appearance);
    const QColor dimmed = SystemColors::secondaryLabel().resolved(appearance);
    // Roles the loop does not name, such as LinkVisited, count as unset when Qt resolves a
    // widget's palette.
    QPalette palette;
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Window, canvas);
        palette.setColor(group, QPalette::Base, surface);
        palette.setColor(group, QPalette::AlternateBase, CV::surfaceRaised().resolved(appearance));
        palette.setColor(group, QPalette::Button, CV::surfaceRaised().resolved(appearance));
        palette.setColor(group, QPalette::ToolTipBase, CV::surfacePop().resolved(appearance));
        palette.setColor(group, QPalette::Highlight, CV::accent());
        // Black in both appearances, as the accent behind it is the same in both.
        palette.setColor(group, QPalette::HighlightedText, Qt::black);
        palette.setColor(group, QPalette::Link, CV::linkWord().resolved(appearance));
        palette.setColor(group, QPalette::PlaceholderText, dimmed);
        palette.setColor(group, QPalette::BrightText, text);
        // The bevel shades that styles draw frames, scroll bars and check boxes with.
        palette.setColor(group, QPalette::Light, CV::surfacePop().resolved(appearance));
        palette.setColor(group, QPalette::Midlight, CV::surfacePop().resolved(appearance));
        palette.setColor(group, QPalette::Mid, dimmed);
        // darker(140) divides the brightness by 1.4, taking the light canvas from 247 to about
        // 176. The dark canvas is used as it is.
        palette.setColor(group, QPalette::Dark, appearance == Appearance::dark ? canvas : canvas.darker(140));
        palette.setColor(group, QPalette::Shadow, appearance == Appearance::dark ? Qt::black : canvas.darker(200));
        const QColor foreground = group == QPalette::Disabled ? dimmed : text;
        for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::ToolTipText})
            palette.setColor(group, role, foreground);
    }
    return palette;
}

}  // namespace corvanta
