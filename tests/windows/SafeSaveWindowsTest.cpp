// The Windows save's failure paths: the read-only attribute, a file held open by another
// program, a missing ballot, a folder in place of the file, temporary files of killed saves.
#include "BallotFiles.h"

#include <windows.h>

namespace {

namespace fs = std::filesystem;

const Sheet ballot = {{"Blues", {{"a.mod", 0}, {"bb.xm", 7}}}};

std::string Path(const fs::path& path) { return path.string(); }

TEST(WindowsSave, ReadOnlyAttributeLoadsButIsNotReplaced)
{
    TestFolder folder;
    WriteFile(folder / "vote.txt", BallotText(ballot));
    ASSERT_TRUE(SetFileAttributesA(Path(folder / "vote.txt").c_str(), FILE_ATTRIBUTE_READONLY));
    VoteSheet sheet(Path(folder / "vote.txt").c_str());
    EXPECT_TRUE(sheet.IsLoaded());
    EXPECT_FALSE(sheet.IsWritable());
    sheet.SetScore(0, 0, 3);
    EXPECT_FALSE(sheet.Save());
    EXPECT_STREQ(sheet.GetSaveError(), "File is read-only");
    EXPECT_EQ(ReadFile(folder / "vote.txt"), BallotText(ballot));
    EXPECT_EQ(OtherFiles(folder.path), std::vector<std::string>{});
    SetFileAttributesA(Path(folder / "vote.txt").c_str(), FILE_ATTRIBUTE_NORMAL);
}

// Another program holds the ballot open and does not let it be replaced: the move fails after
// its retries, the old file stays and the temporary file goes.
TEST(WindowsSave, FailedMoveKeepsTheOldFileAndRemovesTheTemporaryOne)
{
    TestFolder folder;
    WriteFile(folder / "vote.txt", BallotText(ballot));
    VoteSheet sheet(Path(folder / "vote.txt").c_str());
    HANDLE holder = CreateFileA(Path(folder / "vote.txt").c_str(), GENERIC_READ,
        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    sheet.SetScore(0, 0, 3);
    EXPECT_FALSE(sheet.Save());
    EXPECT_STREQ(sheet.GetSaveError(), "File is in use by another program");
    CloseHandle(holder);
    EXPECT_EQ(ReadFile(folder / "vote.txt"), BallotText(ballot));
    EXPECT_EQ(OtherFiles(folder.path), std::vector<std::string>{});
    // Once let go, the same sheet saves.
    ASSERT_TRUE(sheet.Save()) << sheet.GetSaveError();
    EXPECT_EQ(ReadFile(folder / "vote.txt"), BallotText({{"Blues", {{"a.mod", 3}, {"bb.xm", 7}}}}));
}

// A folder as deep as a program can reach its files by their ordinary names: vote.txt at a
// path of 250 characters saves, and so does one at the longest such path (MAX_PATH less its
// terminating zero), though the save's temporary file has a longer name than vote.txt.
TEST(WindowsSave, BallotAtTheDeepestPathSaves)
{
    for (size_t length : {size_t(250), size_t(MAX_PATH - 1)}) {
        TestFolder folder;
        fs::path deep = folder.path;
        // Folders of at most 100 characters each, so that "\\vote.txt" ends at `length`.
        size_t rest = length - std::string("\\vote.txt").size() - Path(deep).size();
        while (rest > 0) {
            const size_t part = rest > 101 ? (rest - 101 < 2 ? 50 : 100) : rest - 1;
            deep /= std::string(part, 'd');
            rest -= part + 1;
        }
        std::error_code error;
        ASSERT_TRUE(fs::create_directories(deep, error)) << error.message();
        const std::string path = Path(deep / "vote.txt");
        ASSERT_EQ(path.size(), length);
        WriteFile(path, BallotText(ballot));
        VoteSheet sheet(path.c_str());
        ASSERT_TRUE(sheet.IsLoaded()) << length;
        EXPECT_TRUE(sheet.IsWritable()) << length;
        sheet.SetScore(0, 0, 3);
        ASSERT_TRUE(sheet.Save()) << sheet.GetSaveError() << " (a path of " << length << ")";
        EXPECT_EQ(ReadFile(path), BallotText({{"Blues", {{"a.mod", 3}, {"bb.xm", 7}}}})) << length;
        EXPECT_EQ(OtherFiles(deep), std::vector<std::string>{}) << length;
    }
}

TEST(WindowsSave, MissingFileIsNotCreated)
{
    TestFolder folder;
    VoteSheet sheet(Path(folder / "vote.txt").c_str());
    EXPECT_FALSE(sheet.IsLoaded());
    EXPECT_FALSE(sheet.IsWritable());
    EXPECT_FALSE(sheet.Save());
    EXPECT_STREQ(sheet.GetSaveError(), "No such file or directory");
    EXPECT_EQ(OtherFiles(folder.path, {}), std::vector<std::string>{});
}

TEST(WindowsSave, DirectoryInPlaceOfTheFileStays)
{
    TestFolder folder;
    fs::create_directory(folder / "vote.txt");
    WriteFile(folder / "vote.txt" / "inside", "x");
    VoteSheet sheet(Path(folder / "vote.txt").c_str());
    EXPECT_FALSE(sheet.IsLoaded());
    EXPECT_FALSE(sheet.Save());
    EXPECT_TRUE(fs::is_directory(folder / "vote.txt"));
    EXPECT_EQ(ReadFile(folder / "vote.txt" / "inside"), "x");
    EXPECT_EQ(OtherFiles(folder.path), std::vector<std::string>{});
}

TEST(WindowsSave, BallotRemovedWhileTheProgramRunsIsWrittenAnew)
{
    TestFolder folder;
    WriteFile(folder / "vote.txt", BallotText(ballot));
    VoteSheet sheet(Path(folder / "vote.txt").c_str());
    fs::remove(folder / "vote.txt");
    EXPECT_TRUE(sheet.IsWritable());
    ASSERT_TRUE(sheet.Save()) << sheet.GetSaveError();
    EXPECT_EQ(ReadFile(folder / "vote.txt"), BallotText(ballot));
}

// Temporary files of killed saves go; one that a running save holds open stays.
TEST(WindowsSave, RemovesOnlyStaleTemporaryFiles)
{
    TestFolder folder;
    WriteFile(folder / "vote.txt", BallotText(ballot));
    WriteFile(folder / ".vote.txt.save-AbC123", "stale");
    WriteFile(folder / ".vote.txt.save-InUse1", "in use");
    WriteFile(folder / ".other.txt.save-AbC123", "not ours");
    HANDLE inUse = CreateFileA(Path(folder / ".vote.txt.save-InUse1").c_str(), GENERIC_WRITE, 0,
        nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(inUse, INVALID_HANDLE_VALUE);
    VoteSheet sheet(Path(folder / "vote.txt").c_str());
    ASSERT_TRUE(sheet.Save()) << sheet.GetSaveError();
    CloseHandle(inUse);
    EXPECT_EQ(OtherFiles(folder.path),
        (std::vector<std::string>{".other.txt.save-AbC123", ".vote.txt.save-InUse1"}));
}

}  // namespace
