/*
 * Runs one rename request from the command line: exit status 2 means the arguments were refused, 1
 * that the move failed and 0 that it succeeded.
 */
#include <cstdio>

#include "helper/TrashRename.h"

int main(int argc, char** argv) {
    using namespace corvanta;
    const auto request = TrashRenameRequest::parse(std::vector<std::string>(argv + 1, argv + argc));
    if (!request) {
        std::fprintf(stderr, "corvanta-trash-rename: %s\n", request.error().c_str());
        return 2;
    }
    const auto moved = moveIntoEnteredTrash(request.value());
    if (!moved) {
        std::fprintf(stderr, "corvanta-trash-rename: %s\n", moved.error().c_str());
        return 1;
    }
    return 0;
}
