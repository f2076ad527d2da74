// One running copy per ballot on Linux: a killed copy's lock never in the way, a linked ballot,
// and the read-only folder's fallback (the lock a second copy finds held is in SharedFileTest).
#include "VoteFileLock.h"

#include "BallotFiles.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

TEST(VoteFileLock, KilledCopyNeverBlocksTheNextStart)
{
    TestFolder folder;
    WriteFile(folder / "vote.txt", "ballot");
    std::string vote = (folder / "vote.txt").string();
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t copy = fork();
    if (copy == 0) {
        VoteFileLock held(vote.c_str());
        ssize_t ignored = write(ready[1], held.HeldByAnother() ? "n" : "y", 1);
        (void)ignored;
        pause();
        _exit(0);
    }
    char locked = 0;
    ASSERT_EQ(read(ready[0], &locked, 1), 1);
    EXPECT_EQ(locked, 'y');
    EXPECT_TRUE(VoteFileLock(vote.c_str()).HeldByAnother());
    kill(copy, SIGKILL);
    waitpid(copy, nullptr, 0);
    EXPECT_TRUE(fs::exists(folder / ".vote.txt.lock"));  // left behind, and harmless
    EXPECT_FALSE(VoteFileLock(vote.c_str()).HeldByAnother());
}

TEST(VoteFileLock, LinkedBallotIsLockedBesideItsTarget)
{
    TestFolder folder;
    fs::create_directory(folder / "shared");
    WriteFile(folder / "shared" / "ballot.txt", "ballot");
    fs::create_symlink(folder / "shared" / "ballot.txt", folder / "vote.txt");
    VoteFileLock first((folder / "vote.txt").c_str());
    EXPECT_TRUE(fs::exists(folder / "shared" / ".ballot.txt.lock"));
    EXPECT_TRUE(VoteFileLock((folder / "shared" / "ballot.txt").c_str()).HeldByAnother());
}

// Where no lock file can be made, the vote file itself is locked; nothing is created. Run as
// an unprivileged voter, whom the folder's permissions bind.
TEST(VoteFileLock, ReadOnlyFolderLocksTheVoteFileItself)
{
    TestFolder folder;
    WriteFile(folder / "vote.txt", "ballot");
    if (geteuid() == 0) {
        ASSERT_EQ(chown(folder.path.c_str(), 65534, 65534), 0);
    }
    ASSERT_EQ(chmod((folder / "vote.txt").c_str(), 0444), 0);
    ASSERT_EQ(chmod(folder.path.c_str(), 0555), 0);
    std::string vote = (folder / "vote.txt").string();
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    pid_t voter = fork();
    if (voter == 0) {
        char result[3] = "--";
        if (geteuid() != 0 || (setgid(65534) == 0 && setuid(65534) == 0)) {
            VoteFileLock first(vote.c_str());
            VoteFileLock second(vote.c_str());
            result[0] = first.HeldByAnother() ? 'H' : 'f';
            result[1] = second.HeldByAnother() ? 'H' : 'f';
        }
        ssize_t ignored = write(report[1], result, 2);
        (void)ignored;
        _exit(0);
    }
    char result[3] = {};
    EXPECT_EQ(read(report[0], result, 2), 2);
    waitpid(voter, nullptr, 0);
    EXPECT_STREQ(result, "fH")
        << "first copy free, second held; -- means root could not be dropped";
    EXPECT_EQ(OtherFiles(folder.path), std::vector<std::string>{});
}

}  // namespace
