// The atomic file writer on Windows as the tools would use it: what it refuses, a write or a
// check of the finished file that fails, and the bytes written as they are.
#include "AtomicFile.h"
#include "BallotFiles.h"

#include <windows.h>
// <windows.h> names its own ReplaceFile (ReplaceFileA); ours is the writer's.
#undef ReplaceFile

#include <cerrno>

namespace {

namespace fs = std::filesystem;

TEST(WindowsAtomicFile, RefusesFoldersDevicesAndTheReadOnlyAttribute)
{
    TestFolder folder;
    fs::create_directory(folder / "sub");
    WriteFile(folder / "locked.txt", "old");
    ASSERT_TRUE(
        SetFileAttributesA((folder / "locked.txt").string().c_str(), FILE_ATTRIBUTE_READONLY));
    struct {
        std::string path;
        std::string reason;
    } cases[] = {
        {(folder / "sub").string(), "Is a directory"},
        {(folder / "sub").string() + "\\", "Is a directory"},
        {(folder / "locked.txt").string(), "File is read-only"},
        {"NUL", "Not a regular file"},
    };
    for (const auto& test : cases) {
        std::string error;
        EXPECT_FALSE(CanReplaceFile(test.path, error)) << test.path;
        EXPECT_EQ(error, test.reason) << test.path;
        error.clear();
        EXPECT_FALSE(ReplaceFile(test.path, "text", error)) << test.path;
        EXPECT_EQ(error, test.reason) << test.path;
    }
    EXPECT_EQ(ReadFile(folder / "locked.txt"), "old");
    EXPECT_EQ(OtherFiles(folder.path, {"sub", "locked.txt"}), std::vector<std::string>{});
    SetFileAttributesA((folder / "locked.txt").string().c_str(), FILE_ATTRIBUTE_NORMAL);
}

// A failed write or a refused check leaves the old file and no temporary file; the check sees
// the finished bytes, LF not turned into CR LF.
TEST(WindowsAtomicFile, FailedWriteOrVerifyLeavesTheOldFile)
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

}  // namespace
