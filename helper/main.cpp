#include <cstdlib>

#include "helper/HelperProcess.h"

int main() {
    return corvanta::runHelperProcess(
        {CORVANTA_TRUSTED_CLIENT_EXECUTABLE, [](const char* name) -> const char* { return std::getenv(name); }});
}
