/*
 * Tests a path with stat, so a dangling symbolic link counts as absent.
 */
#include "kit/analysis/OrphanScanner.h"

#include <sys/stat.h>

namespace corvanta {

bool OrphanScanner::fileExists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

}  // namespace corvanta
