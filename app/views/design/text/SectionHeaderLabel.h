#pragma once

#include <QString>
#include <QWidget>

#include <optional>

namespace corvanta {

// The heading of a list section: the title in upper case, a question-mark symbol when there is help,
// a flexible space, then the optional trailing note. With help, the whole row (space included) shows
// it as its tooltip.
class SectionHeaderLabel : public QWidget {
    Q_OBJECT
public:
    SectionHeaderLabel(const QString& title, const std::optional<QString>& trailing, const std::optional<QString>& help,
                       QWidget* parent = nullptr);
};

}  // namespace corvanta
