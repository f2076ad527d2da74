// Saves that cannot succeed: the ballot on disk stays as it was, no temporary file is left
// and the sheet tells why. Permission cases run as an unprivileged voter, even under root.
#include "BallotFiles.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

const Sheet ballot = {{"Blues", {{"a.mod", 0}, {"bb.xm", 7}}}};

struct SaveResult {
    bool loaded = false, writable = false, saved = false;
    std::string error;
};

// Loads the ballot, gives a vote and saves, in a child process that has dropped root's
// privileges (root may write anything) and, when asked, may only write files of a few bytes.
SaveResult SaveAsVoter(const fs::path& file, rlim_t fileSizeLimit = RLIM_INFINITY)
{
    constexpr uid_t nobody = 65534;
    int pipeEnds[2];
    EXPECT_EQ(pipe(pipeEnds), 0);
    pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        bool dropped = geteuid() != 0 || (setgid(nobody) == 0 && setuid(nobody) == 0);
        if (fileSizeLimit != RLIM_INFINITY) {
            signal(SIGXFSZ, SIG_IGN);
            rlimit limit = {fileSizeLimit, fileSizeLimit};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        std::string report = "cannot drop root";
        if (dropped) {
            VoteSheet sheet(file.c_str());
            if (sheet.GetCategoryCount() > 0 && sheet.GetEntryCount(0) > 0) sheet.SetScore(0, 0, 9);
            report = std::string(sheet.IsLoaded() ? "L" : "-") + (sheet.IsWritable() ? "W" : "-");
            report += sheet.Save() ? "S" : "-";
            report += sheet.GetSaveError();
        }
        ssize_t ignored = write(pipeEnds[1], report.data(), report.size());
        (void)ignored;
        _exit(0);
    }
    close(pipeEnds[1]);
    std::string report;
    char chunk[256];
    for (ssize_t got; (got = read(pipeEnds[0], chunk, sizeof chunk)) > 0;)
        report.append(chunk, static_cast<size_t>(got));
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "voter process crashed";
    EXPECT_NE(report, "cannot drop root")
        << "these cases need a user that may not write everything";
    EXPECT_GE(report.size(), 3u) << report;
    if (report.size() < 3) return {};
    return {report[0] == 'L', report[1] == 'W', report[2] == 'S', report.substr(3)};
}

// The folder and the ballot belong to the voter, with the permissions given.
void GiveToVoter(const fs::path& path, mode_t mode)
{
    if (geteuid() == 0) {
        ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0) << path;
    }
    ASSERT_EQ(chmod(path.c_str(), mode), 0) << path;
}

TEST(SaveFailure, ReadOnlyFileLoadsButIsNotReplaced)
{
    TestFolder folder;
    WriteFile(folder / "vote.txt", BallotText(ballot));
    GiveToVoter(folder.path, 0755);
    GiveToVoter(folder / "vote.txt", 0444);
    SaveResult result = SaveAsVoter(folder / "vote.txt");
    EXPECT_TRUE(result.loaded);
    EXPECT_FALSE(result.writable);
    EXPECT_FALSE(result.saved);
    EXPECT_EQ(result.error, "File is read-only");
    EXPECT_EQ(ReadFile(folder / "vote.txt"), BallotText(ballot));
    EXPECT_EQ(OtherFiles(folder.path), std::vector<std::string>{});
}

TEST(SaveFailure, ReadOnlyFolderAndFileLoseNothing)
{
    TestFolder folder;
    WriteFile(folder / "vote.txt", BallotText(ballot));
    GiveToVoter(folder / "vote.txt", 0444);
    GiveToVoter(folder.path, 0555);
    SaveResult result = SaveAsVoter(folder / "vote.txt");
    EXPECT_TRUE(result.loaded);
    EXPECT_FALSE(result.writable);
    EXPECT_FALSE(result.saved);
    EXPECT_EQ(result.error, "File is read-only");
    EXPECT_EQ(ReadFile(folder / "vote.txt"), BallotText(ballot));
    EXPECT_EQ(OtherFiles(folder.path), std::vector<std::string>{});
}

// A shared folder: the voter may write the ballot but not the folder, so no temporary file
// can be made beside it. The ballot is rewritten in place, shorter or longer than before,
// keeping its permission bits.
TEST(SafeSave, WritableFileInAReadOnlyFolderIsRewrittenInPlace)
{
    const struct {
        const char* what;
        std::string before;
    } cases[] = {
        {"longer than before", Crlf("- Category Blues -\n\n-\na.mod: [x]\nbb.xm: [7]\n-\n")},
        {"shorter than before", BallotText(ballot) + std::string(5000, '\n')},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.what);
        TestFolder folder;
        WriteFile(folder / "vote.txt", testCase.before);
        GiveToVoter(folder / "vote.txt", 0620);
        GiveToVoter(folder.path, 0555);
        SaveResult result = SaveAsVoter(folder / "vote.txt");
        EXPECT_TRUE(result.loaded);
        EXPECT_TRUE(result.writable);
        EXPECT_TRUE(result.saved) << result.error;
        EXPECT_EQ(
            ReadFile(folder / "vote.txt"), BallotText({{"Blues", {{"a.mod", 9}, {"bb.xm", 7}}}}));
        EXPECT_EQ(fs::status(folder / "vote.txt").permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_write);
        EXPECT_EQ(OtherFiles(folder.path), std::vector<std::string>{});
    }
}

// In place, a full disk (a file size limit here) is found before the first byte is written.
TEST(SaveFailure, InPlaceSaveThatDoesNotFitKeepsTheOldFile)
{
    TestFolder folder;
    std::string before = Crlf("- Category Blues -\n\n-\na.mod: [x]\nbb.xm: [7]\n-\n");
    WriteFile(folder / "vote.txt", before);
    GiveToVoter(folder / "vote.txt", 0644);
    GiveToVoter(folder.path, 0555);
    SaveResult result = SaveAsVoter(folder / "vote.txt", before.size() + 10);
    EXPECT_TRUE(result.loaded);
    EXPECT_FALSE(result.saved);
    EXPECT_EQ(result.error, "File too large");
    EXPECT_EQ(ReadFile(folder / "vote.txt"), before);
}

TEST(SaveFailure, MissingFileIsNotCreated)
{
    TestFolder folder;
    GiveToVoter(folder.path, 0755);
    SaveResult result = SaveAsVoter(folder / "vote.txt");
    EXPECT_FALSE(result.loaded);
    EXPECT_FALSE(result.writable);
    EXPECT_FALSE(result.saved);
    EXPECT_EQ(result.error, "No such file or directory");
    EXPECT_EQ(OtherFiles(folder.path, {}), std::vector<std::string>{});
}

TEST(SaveFailure, DirectoryInPlaceOfTheFileStays)
{
    TestFolder folder;
    fs::create_directory(folder / "vote.txt");
    WriteFile(folder / "vote.txt" / "inside", "x");
    GiveToVoter(folder.path, 0755);
    GiveToVoter(folder / "vote.txt", 0755);
    SaveResult result = SaveAsVoter(folder / "vote.txt");
    EXPECT_FALSE(result.loaded);
    EXPECT_FALSE(result.saved);
    EXPECT_EQ(result.error, "Is a directory");
    EXPECT_TRUE(fs::is_directory(folder / "vote.txt"));
    EXPECT_EQ(ReadFile(folder / "vote.txt" / "inside"), "x");
    EXPECT_EQ(OtherFiles(folder.path), std::vector<std::string>{});
}

// The disk filling up in the middle of a save, shown by a file size limit.
TEST(SaveFailure, WriteFailingHalfwayKeepsTheOldFile)
{
    TestFolder folder;
    Sheet big = {{"Big", {}}};
    for (int e = 0; e < 20000; e++)
        big[0].entries.push_back({"entry" + std::to_string(e) + ".mod", e % 11});
    std::string text = BallotText(big);
    WriteFile(folder / "vote.txt", text);
    GiveToVoter(folder.path, 0755);
    GiveToVoter(folder / "vote.txt", 0644);
    SaveResult result = SaveAsVoter(folder / "vote.txt", 100000);
    EXPECT_TRUE(result.loaded);
    EXPECT_FALSE(result.saved);
    EXPECT_EQ(result.error, "File too large");
    EXPECT_EQ(ReadFile(folder / "vote.txt"), text);
    EXPECT_EQ(OtherFiles(folder.path), std::vector<std::string>{});
}

TEST(SafeSave, KeepsPermissionBitsAndSavesThroughALink)
{
    TestFolder folder;
    WriteFile(folder / "ballot.txt", BallotText(ballot));
    ASSERT_EQ(chmod((folder / "ballot.txt").c_str(), 0640), 0);
    fs::create_symlink("ballot.txt", folder / "vote.txt");
    VoteSheet sheet((folder / "vote.txt").c_str());
    sheet.SetScore(0, 0, 4);
    EXPECT_TRUE(sheet.IsWritable());
    ASSERT_TRUE(sheet.Save()) << sheet.GetSaveError();
    EXPECT_TRUE(fs::is_symlink(folder / "vote.txt"));
    EXPECT_EQ(
        ReadFile(folder / "ballot.txt"), BallotText({{"Blues", {{"a.mod", 4}, {"bb.xm", 7}}}}));
    struct stat status;
    ASSERT_EQ(stat((folder / "ballot.txt").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0640u);
    EXPECT_EQ(OtherFiles(folder.path, {"vote.txt", "ballot.txt"}), std::vector<std::string>{});
}

TEST(SafeSave, BallotRemovedWhileTheProgramRunsIsWrittenAnew)
{
    TestFolder folder;
    WriteFile(folder / "vote.txt", BallotText(ballot));
    VoteSheet sheet((folder / "vote.txt").c_str());
    fs::remove(folder / "vote.txt");
    EXPECT_TRUE(sheet.IsWritable());
    ASSERT_TRUE(sheet.Save()) << sheet.GetSaveError();
    EXPECT_EQ(ReadFile(folder / "vote.txt"), BallotText(ballot));
}

// Temporary files of killed saves go; one that another running save holds locked stays.
TEST(SafeSave, RemovesOnlyStaleTemporaryFiles)
{
    TestFolder folder;
    WriteFile(folder / "vote.txt", BallotText(ballot));
    WriteFile(folder / ".vote.txt.save-AbC123", "stale");
    WriteFile(folder / ".vote.txt.save-InUse1", "in use");
    WriteFile(folder / ".other.txt.save-AbC123", "not ours");
    int inUse = open((folder / ".vote.txt.save-InUse1").c_str(), O_RDONLY);
    ASSERT_GE(inUse, 0);
    ASSERT_EQ(flock(inUse, LOCK_EX), 0);
    // flock locks belong to the open file, so this process's own check must fail on it
    // as another program's would: it opens the file anew.
    VoteSheet sheet((folder / "vote.txt").c_str());
    ASSERT_TRUE(sheet.Save()) << sheet.GetSaveError();
    close(inUse);
    EXPECT_EQ(OtherFiles(folder.path, {"vote.txt"}),
        (std::vector<std::string>{".other.txt.save-AbC123", ".vote.txt.save-InUse1"}));
}

}  // namespace
