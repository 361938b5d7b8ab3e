#pragma once

#include "kit/analysis/TransparencyContent.h"

#include <QWidget>

#include <functional>

namespace corvanta {

// How Corvanta decides what is safe: the content's title, then each section's heading and paragraph,
// scrolling under a fixed header whose Done button calls `onDone`. Fixed at 460 × 520.
class TransparencySheet : public QWidget {
    Q_OBJECT
public:
    TransparencySheet(const TransparencyContent& content, std::function<void()> onDone, QWidget* parent = nullptr);
};

}  // namespace corvanta
