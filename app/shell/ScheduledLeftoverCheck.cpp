#include "app/shell/ScheduledLeftoverCheck.h"

#include <cstdlib>

namespace corvanta {

// The check's own flow (LeftoverCheckProcess::runAndExit) is called here once it exists; until
// then the scheduled launch ends at once, as a check with nothing due does.
void runScheduledLeftoverCheck() { std::exit(0); }

}  // namespace corvanta
