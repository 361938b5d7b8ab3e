#include "platform/workspace/URLOpener.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "testing/TemporaryFolder.h"

namespace corvanta {
namespace {

TEST(URLOpenerTest, FindsTheFirstExecutableOnAbsoluteSearchFoldersOnly) {
    TemporaryFolder folder;
    for (const char* name : {"plain", "runnable", "later", "folder"}) std::filesystem::create_directories(folder.path() + "/" + name);
    std::ofstream(folder.path() + "/plain/xdg-open") << "not executable";
    std::ofstream(folder.path() + "/runnable/xdg-open") << "#!/bin/sh\n";
    std::ofstream(folder.path() + "/later/xdg-open") << "#!/bin/sh\n";
    ::chmod((folder.path() + "/runnable/xdg-open").c_str(), 0755);
    ::chmod((folder.path() + "/later/xdg-open").c_str(), 0755);
    std::filesystem::create_directories(folder.path() + "/folder/xdg-open");
    std::filesystem::current_path(folder.path() + "/later");

    const std::string path = "relative:" + folder.path() + "/plain:" + folder.path() + "/folder::" + folder.path() +
                             "/runnable:" + folder.path() + "/later";
    EXPECT_EQ(findProgramOnPath("xdg-open", path), folder.path() + "/runnable/xdg-open");
    EXPECT_EQ(findProgramOnPath("xdg-open", ".:" + folder.path() + "/plain"), std::nullopt);
    EXPECT_EQ(findProgramOnPath("../later/xdg-open", folder.path() + "/runnable"), std::nullopt);
    std::filesystem::current_path("/");
}

}  // namespace
}  // namespace corvanta
