// The atomic file writer as the tools use it: what it refuses, the mode of a new file and
// writing through a link (a failed write or check is in SharedFileTest). The ballot's own saves are
// in SaveFailureTest.
#include "AtomicFile.h"

#include "BallotFiles.h"

#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

mode_t ModeOf(const fs::path& path)
{
    struct stat status;
    EXPECT_EQ(stat(path.c_str(), &status), 0) << path;
    return status.st_mode & 07777;
}

// A FIFO, a device and a folder are never replaced by a plain file.
TEST(AtomicFile, RefusesWhatIsNotARegularFile)
{
    TestFolder folder;
    ASSERT_EQ(mkfifo((folder / "pipe").c_str(), 0644), 0);
    fs::create_directory(folder / "sub");
    fs::create_symlink("pipe", folder / "link-to-pipe");
    struct {
        std::string path;
        std::string reason;
    } cases[] = {
        {(folder / "pipe").string(), "Not a regular file"},
        {(folder / "link-to-pipe").string(), "Not a regular file"},
        {"/dev/null", "Not a regular file"},
        {(folder / "sub").string(), "Is a directory"},
        {(folder / "sub/").string(), "Is a directory"},
    };
    for (const auto& test : cases) {
        std::string error;
        EXPECT_FALSE(CanReplaceFile(test.path, error)) << test.path;
        EXPECT_EQ(error, test.reason) << test.path;
        error.clear();
        EXPECT_FALSE(ReplaceFile(test.path, "text", error)) << test.path;
        EXPECT_EQ(error, test.reason) << test.path;
    }
    EXPECT_TRUE(fs::is_fifo(folder / "pipe"));
    EXPECT_TRUE(fs::is_symlink(folder / "link-to-pipe"));
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
    EXPECT_EQ(OtherFiles(folder.path, {"pipe", "sub", "link-to-pipe"}), std::vector<std::string>{});
}

TEST(AtomicFile, NewFileGetsItsModeLessTheUmaskAndAnOldOneKeepsItsOwn)
{
    TestFolder folder;
    mode_t old = umask(022);
    std::string error;
    AtomicFileOptions program;
    program.newFileMode = 0777;
    EXPECT_TRUE(ReplaceFile((folder / "prog").string(), "#!/bin/sh\n", error, program)) << error;
    EXPECT_EQ(ModeOf(folder / "prog"), 0755u);
    EXPECT_TRUE(ReplaceFile((folder / "text").string(), "a", error)) << error;
    EXPECT_EQ(ModeOf(folder / "text"), 0644u);
    ASSERT_EQ(chmod((folder / "text").c_str(), 0444), 0);
    umask(old);
    if (geteuid() == 0) {  // root may write a read-only file: its bits must stay
        EXPECT_TRUE(ReplaceFile((folder / "text").string(), "b", error)) << error;
        EXPECT_EQ(ReadFile(folder / "text"), "b");
        EXPECT_EQ(ModeOf(folder / "text"), 0444u);
    } else {
        EXPECT_FALSE(ReplaceFile((folder / "text").string(), "b", error));
        EXPECT_EQ(error, "File is read-only");
    }
}

TEST(AtomicFile, WritesThroughALinkInAnotherFolder)
{
    TestFolder folder;
    fs::create_directory(folder / "real");
    WriteFile(folder / "real/results.txt", "old");
    ASSERT_EQ(chmod((folder / "real/results.txt").c_str(), 0600), 0);
    fs::create_symlink("real/results.txt", folder / "results.txt");
    std::string error;
    ASSERT_TRUE(ReplaceFile((folder / "results.txt").string(), "new", error)) << error;
    EXPECT_TRUE(fs::is_symlink(folder / "results.txt"));
    EXPECT_EQ(ReadFile(folder / "real/results.txt"), "new");
    EXPECT_EQ(ModeOf(folder / "real/results.txt"), 0600u);
    EXPECT_EQ(OtherFiles(folder / "real", {"results.txt"}), std::vector<std::string>{});
}

}  // namespace
