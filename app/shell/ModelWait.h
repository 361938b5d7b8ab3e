#pragma once

#include <chrono>
#include <functional>

#include "app/model/AppModel.h"
#include "app/model/Executor.h"

namespace corvanta {

// Runs work with the model once it exists, for requests that can arrive before it is built.
namespace ModelWait {

inline constexpr std::chrono::milliseconds interval{50};
inline constexpr int looks = 60;

// Looks for the model at once and then every `interval`, `looks` times in all, without blocking;
// runs `work` on the main thread with the first model found, or drops it silently when none
// appeared. Several waits each run on their own.
void whenModelReady(Executor& executor, std::function<AppModel*()> lookUp, std::function<void(AppModel&)> work);

}  // namespace ModelWait
}  // namespace corvanta
