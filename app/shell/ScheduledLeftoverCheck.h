#pragma once

namespace corvanta {

// The headless weekly leftover check: no window, no application object; ends the process with
// status 0 when the check is done.
[[noreturn]] void runScheduledLeftoverCheck();

}  // namespace corvanta
