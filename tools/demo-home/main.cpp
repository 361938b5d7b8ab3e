/*
 * Passes the single argument to generateDemoHome and turns the outcome into an exit status: 0 when
 * done, 1 on an exception, 2 on wrong usage.
 */
#include <cstdio>
#include <exception>

#include "tools/demo-home/DemoHome.h"

// corvanta-demo-home <empty folder>: writes the demo home into the folder.
int main(int argc, char** argv) {
    // argc counts the program name too, so 2 means exactly one argument.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <empty folder>\n", argv[0]);
        return 2;
    }
    try {
        const auto demo = corvanta::generateDemoHome(argv[1]);
        std::printf("Demo home: %s (%zu applications)\n", demo.home.c_str(), demo.applications.size());
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "corvanta-demo-home: %s\n", error.what());
        return 1;
    }
}
