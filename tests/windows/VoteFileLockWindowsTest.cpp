// One running copy per ballot on Windows: the vote file's own lock where no lock file can be
// made, which leaves the ballot readable (the lock a second copy finds held is in SharedFileTest).
#include "VoteFileLock.h"

#include "BallotFiles.h"

namespace {

namespace fs = std::filesystem;

// A folder in place of the lock file cannot be opened as one: the vote file is locked instead.
TEST(WindowsVoteFileLock, WithoutALockFileTheVoteFileIsLockedAndStaysReadable)
{
    TestFolder folder;
    WriteFile(folder / "vote.txt", "ballot");
    fs::create_directory(folder / ".vote.txt.lock");
    std::string vote = (folder / "vote.txt").string();
    {
        VoteFileLock first(vote.c_str());
        EXPECT_FALSE(first.HeldByAnother());
        VoteFileLock second(vote.c_str());
        EXPECT_TRUE(second.HeldByAnother());
        EXPECT_EQ(ReadFile(folder / "vote.txt"), "ballot");
    }
    VoteFileLock later(vote.c_str());
    EXPECT_FALSE(later.HeldByAnother());
}

TEST(WindowsVoteFileLock, MissingBallotIsNotCreated)
{
    TestFolder folder;
    fs::create_directory(folder / ".vote.txt.lock");
    VoteFileLock lock((folder / "vote.txt").string().c_str());
    EXPECT_FALSE(lock.HeldByAnother());
    EXPECT_FALSE(fs::exists(folder / "vote.txt"));
}

}  // namespace
