#pragma once

#include <memory>
#include <optional>

namespace corvanta {

// Work that the model started and that finishes later with a value; the value is present once
// it has finished. Holding a handle neither keeps the work going nor cancels it.
template <typename T>
using TaskHandle = std::shared_ptr<std::optional<T>>;

template <typename T>
TaskHandle<T> makeTaskHandle() {
    return std::make_shared<std::optional<T>>();
}

}  // namespace corvanta
