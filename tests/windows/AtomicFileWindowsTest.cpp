// The atomic file writer on Windows as the tools would use it: what it refuses (a failed write
// or check, as on Linux, is in SharedFileTest).
#include "AtomicFile.h"
#include "BallotFiles.h"

#include <windows.h>
// <windows.h> names its own ReplaceFile (ReplaceFileA); ours is the writer's.
#undef ReplaceFile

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

}  // namespace
