#include <cstdlib>

#include "agents/sentinel/SentinelAgent.h"

// The sentinel agent as its end-to-end tests run it: the processes it looks through for a running
// Corvanta are those of the folder CORVANTA_TEST_PROCESS_ROOT, which the test fills, so that a real
// Corvanta of the same user, or another test, changes nothing.
int main(int argc, char** argv) {
    const char* processRoot = std::getenv("CORVANTA_TEST_PROCESS_ROOT");
    if (processRoot == nullptr || processRoot[0] != '/') return 2;
    return corvanta::runSentinelAgent(argc, argv, processRoot);
}
