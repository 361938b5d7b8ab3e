/*
 * Runs the agent on the system's process list and returns its status.
 */
#include "agents/sentinel/SentinelAgent.h"

int main(int argc, char** argv) { return corvanta::runSentinelAgent(argc, argv, "/proc"); }
