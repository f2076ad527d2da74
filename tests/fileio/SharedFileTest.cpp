// What the atomic file writer and the lock of one running copy do alike on Linux and Windows:
// built into the ballot tests of both, so the two platforms' files keep the same behaviour.
#include "AtomicFile.h"
#include "BallotFiles.h"
#include "VoteFileLock.h"

#include <cerrno>

namespace {

namespace fs = std::filesystem;

// A failed write or a refused check leaves the old file and no temporary file; the check sees
// the finished bytes, LF not turned into CR LF.
TEST(AtomicFile, FailedWriteOrVerifyLeavesTheOldFile)
{
    TestFolder folder;
    fs::path path = folder / "results.txt";
    WriteFile(path, "old");
    std::string error;
    EXPECT_FALSE(ReplaceFile(
        path.string(),
        [](int) {
            errno = ENOSPC;
            return false;
        },
        error));
    EXPECT_EQ(error, "No space left on device");
    std::string seen;
    AtomicFileOptions refuse;
    refuse.verify = [&](const std::string& temp, std::string& why) {
        seen = ReadFile(temp);
        why = "does not read back";
        return false;
    };
    EXPECT_FALSE(ReplaceFile(path.string(), "new\nlines\r\n", error, refuse));
    EXPECT_EQ(seen, "new\nlines\r\n");
    EXPECT_EQ(error, "does not read back");
    EXPECT_EQ(ReadFile(path), "old");
    EXPECT_EQ(OtherFiles(folder.path, {"results.txt"}), std::vector<std::string>{});

    ASSERT_TRUE(ReplaceFile(path.string(), "new\nlines\r\n", error)) << error;
    EXPECT_EQ(ReadFile(path), "new\nlines\r\n");
    EXPECT_EQ(OtherFiles(folder.path, {"results.txt"}), std::vector<std::string>{});
}

TEST(VoteFileLock, SecondCopyFindsItHeldUntilTheFirstEnds)
{
    TestFolder folder;
    WriteFile(folder / "vote.txt", "ballot");
    std::string vote = (folder / "vote.txt").string();
    {
        VoteFileLock first(vote.c_str());
        EXPECT_FALSE(first.HeldByAnother());
        EXPECT_TRUE(fs::exists(folder / ".vote.txt.lock"));
        // A second lock in this process is refused just as another program's would be.
        VoteFileLock second(vote.c_str());
        EXPECT_TRUE(second.HeldByAnother());
    }
    EXPECT_EQ(OtherFiles(folder.path), std::vector<std::string>{});
    VoteFileLock later(vote.c_str());
    EXPECT_FALSE(later.HeldByAnother());
}

}  // namespace
