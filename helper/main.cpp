/*
 * Hands runHelperProcess a value from the command line and an environment lookup, and exits with
 * its result.
 */
#include <cstdlib>

#include "helper/HelperProcess.h"

int main(int argc, char** argv) {
    return corvanta::runHelperProcess({corvanta::trustedClientArgument(argc, argv),
                                       [](const char* name) -> const char* { return std::getenv(name); }});
}
