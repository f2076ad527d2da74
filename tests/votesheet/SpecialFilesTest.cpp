// Vote files that are no regular files (FIFOs, devices, links to them, link loops): POSIX
// only, apart from the file table, which also runs in the Windows build.
#include "BallotFiles.h"

#include <sys/stat.h>
#include <unistd.h>

namespace {

// What is not a regular file, once links are followed, is not read: a FIFO would block the
// reader for ever (the alarm ends the test if it does), a device would never end or read empty.
TEST(VoteFileReading, OnlyRegularFilesAreRead)
{
    TestFolder folder;
    ASSERT_EQ(mkfifo((folder / "fifo").c_str(), 0644), 0);
    std::filesystem::create_symlink(folder / "fifo", folder / "link-to-fifo");
    std::filesystem::create_symlink("/dev/null", folder / "link-to-device");
    std::filesystem::create_symlink(folder / "nowhere", folder / "dangling");
    std::filesystem::create_symlink(folder / "loop", folder / "loop");
    std::filesystem::create_directory(folder / "folder");
    struct {
        const char* name;
        const char* error;
    } cases[] = {
        {"fifo", "not a regular file"},
        {"link-to-fifo", "not a regular file"},
        {"link-to-device", "not a regular file"},
        {"dangling", "No such file or directory"},
        {"loop", "Too many levels of symbolic links"},
        {"folder", "Is a directory"},
    };
    for (auto testCase : cases) {
        alarm(20);
        VoteSheet sheet((folder / testCase.name).c_str());
        alarm(0);
        EXPECT_FALSE(sheet.IsLoaded()) << testCase.name;
        EXPECT_FALSE(sheet.Save()) << testCase.name;
        EXPECT_STREQ(sheet.GetSaveError(), testCase.error) << testCase.name;
    }
    EXPECT_TRUE(std::filesystem::is_fifo(folder / "fifo"));
}

}  // namespace
