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
        {"NUL", "not a regular file"},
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

// A brief hold (the desktop's opener reading the file) only delays the replacement, whether
// the holder lets the file be written but not replaced, or only read: let go at the writer's
// first wait, the file is replaced.
TEST(WindowsAtomicFile, BriefHoldOnlyDelaysTheReplacement)
{
    for (DWORD sharing : {DWORD(FILE_SHARE_READ | FILE_SHARE_WRITE), DWORD(FILE_SHARE_READ)}) {
        TestFolder folder;
        const std::string path = (folder / "vote.txt").string();
        WriteFile(path, "old");
        HANDLE holder
            = CreateFileA(path.c_str(), GENERIC_READ, sharing, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(holder, INVALID_HANDLE_VALUE);
        int waits = 0;
        AtomicFileOptions options;
        options.onHold = [&] {
            if (++waits == 1) CloseHandle(holder);
        };
        std::string error;
        const bool replaced = ReplaceFile(path, "new", error, options);
        if (waits == 0) CloseHandle(holder);
        EXPECT_TRUE(replaced) << error << " (sharing " << sharing << ")";
        EXPECT_EQ(waits, 1) << "the hold did not make the writer wait (sharing " << sharing << ")";
        EXPECT_EQ(ReadFile(path), "new") << "sharing " << sharing;
        EXPECT_EQ(OtherFiles(folder.path), std::vector<std::string>{}) << "sharing " << sharing;
    }
}

}  // namespace
