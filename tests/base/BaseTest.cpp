// The shared basics: UTF-8 decoding and the Windows-1252 table, path joining and splitting, the
// text helpers, whole-file reads.
#include "Paths.h"
#include "Text.h"
#include "WholeFile.h"
#include "Windows1252.h"

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// DecodeUtf8 moves `at` itself, so the number of values shows how many bytes each fault takes. E0
// 80 AF is passed over whole and gives one notUtf8, while F5 80 gives two, as F5 is skipped alone
// and 80 is then a lone continuation byte.
TEST(DecodeUtf8, CharactersAndBytesThatAreNot)
{
    const struct {
        const char* text;
        std::vector<char32_t> decoded;  // one value a DecodeUtf8 call
    } cases[] = {
        {"A\x7F", {'A', 0x7F}}, {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xB5", {0xE9, 0x20AC, 0x1F3B5}},
        {"\xF4\x8F\xBF\xBF", {0x10FFFF}},                           // the last code point
        {"\x80", {notUtf8}},                                        // a lone continuation byte
        {"\xC0\xAF", {notUtf8, notUtf8}},                           // C0 starts no character
        {"\xE0\x80\xAF", {notUtf8}},                                // overlong
        {"\xED\xA0\x80", {notUtf8}},                                // a surrogate
        {"\xF4\x90\x80\x80", {notUtf8}},                            // past U+10FFFF
        {"\xF5\x80", {notUtf8, notUtf8}}, {"\xE2\x82", {notUtf8}},  // cut at the end
        {"\xE2"
         "A",
            {notUtf8, 'A'}},  // broken: the A is kept
    };
    for (const auto& c : cases) {
        const std::string_view text = c.text;
        std::vector<char32_t> decoded;
        for (std::size_t at = 0; at < text.size();) {
            const std::size_t before = at;
            decoded.push_back(DecodeUtf8(text, at));
            // Without progress the loop would never end, so this has to stop the test and not
            // merely note the failure.
            ASSERT_GT(at, before) << c.text;
        }
        EXPECT_EQ(decoded, c.decoded) << c.text;
    }
}

TEST(Windows1252, EveryByteAndBack)
{
    int undefined = 0;
    for (int byte = 0; byte < 256; ++byte) {
        const char32_t codePoint = Windows1252ToCodePoint(static_cast<unsigned char>(byte));
        // Code point 0 is the right answer for byte 0, so it means "undefined" only from 0x80 up.
        if (byte >= 0x80 && codePoint == 0) {
            ++undefined;
            continue;
        }
        EXPECT_EQ(CodePointToWindows1252(codePoint), byte) << byte;
    }
    // Windows-1252 leaves 0x81, 0x8D, 0x8F, 0x90 and 0x9D without a character.
    EXPECT_EQ(undefined, 5);
    EXPECT_EQ(Windows1252ToCodePoint(0x80), 0x20AC);  // the euro sign
    EXPECT_EQ(Windows1252ToCodePoint(0x9F), 0x0178);
    // 0x81 must not turn into the undefined byte of the same value, and the larger ones must not
    // be cut down to a byte: 0x100 would become 0.
    for (char32_t lacking : {char32_t(0x81), char32_t(0x100), char32_t(0x2713), char32_t(0x1F3B5)})
        EXPECT_EQ(CodePointToWindows1252(lacking), -1) << unsigned(lacking);
}

// A slash is added only after a folder that is not empty and does not end in one, so an empty
// folder leaves the name relative.
TEST(JoinPath, OneSlashBetween)
{
    const struct {
        const char* folder;
        const char* name;
        const char* joined;
    } cases[] = {
        {"", "vote.txt", "vote.txt"}, {"party", "vote.txt", "party/vote.txt"},
        {"party/", "vote.txt", "party/vote.txt"}, {"/", "etc", "/etc"},
        {"party", "/etc", "party//etc"},  // inside the folder all the same
    };
    for (const auto& c : cases)
        EXPECT_EQ(JoinPath(c.folder, c.name), c.joined) << c.folder << " + " << c.name;
}

// The folder is what JoinPath puts the name back into: a bare name has none, a name in the
// root has "/".
TEST(FolderOfAndNameOf, SplitAtTheLastSlash)
{
    const struct {
        const char *path, *folder, *name;
    } cases[] = {
        {"vote.txt", "", "vote.txt"},
        {"party/vote.txt", "party", "vote.txt"},
        {"/srv/party/vote.txt", "/srv/party", "vote.txt"},
        {"/vote.txt", "/", "vote.txt"},
        {"party/", "party", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FolderOf(c.path), c.folder) << c.path;
        EXPECT_EQ(NameOf(c.path), c.name) << c.path;
    }
}

// Only the blanks at the ends go, and only a mark at the very start.
TEST(TextHelpers, TrimmedAndByteOrderMark)
{
    EXPECT_EQ(Trimmed(" \t a b \r\v\f"), "a b");
    EXPECT_EQ(Trimmed(" \t\r"), "");
    std::string_view marked = "\xEF\xBB\xBF- Category A -";
    EXPECT_TRUE(SkipByteOrderMark(marked));
    EXPECT_EQ(marked, "- Category A -");
    EXPECT_FALSE(SkipByteOrderMark(marked));
    std::string inside = "x\xEF\xBB\xBF", twice = "\xEF\xBB\xBF\xEF\xBB\xBF";
    EXPECT_FALSE(SkipByteOrderMark(inside));
    EXPECT_EQ(inside, "x\xEF\xBB\xBF");
    EXPECT_TRUE(SkipByteOrderMark(twice));
    EXPECT_EQ(twice, "\xEF\xBB\xBF");  // the second is text
}

// Bytes above 127 are encoded whatever the locale says of them.
TEST(TextHelpers, PercentEncoded)
{
    EXPECT_EQ(PercentEncoded("Votes for A-Z_0.9~"), "Votes%20for%20A-Z_0.9~");
    EXPECT_EQ(PercentEncoded("/M\xc3\xbcller/a&b?\r\n"), "%2FM%C3%BCller%2Fa%26b%3F%0D%0A");
    EXPECT_EQ(PercentEncoded("/M\xc3\xbcller/vote.txt", "/"), "/M%C3%BCller/vote.txt");
}

// The process id in the folder's name keeps test processes running at the same time apart.
class WholeFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = std::filesystem::temp_directory_path() / ("wholefile-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }
    std::filesystem::path folder;
};

TEST_F(WholeFileTest, EveryByteOfAFileLargerThanOneRead)
{
    std::string written;
    // As 7 is odd, the values run through all 256 bytes before they repeat: i = 75 gives 525 % 256
    // = 13, a CR.
    for (int i = 0; i < 200000; ++i)
        written.push_back(static_cast<char>(i * 7 % 256));  // NUL and CR bytes among them
    const std::string path = folder / "big.bin";
    // The unnamed stream closes at the end of the statement, so the file is complete before it is
    // read.
    std::ofstream(path, std::ios::binary) << written;
    // Old contents in `bytes` must be replaced, not added to; the empty file below checks the same
    // with 200000 bytes left over.
    std::string bytes = "left over", error;
    ASSERT_TRUE(ReadWholeFile(path, bytes, error)) << error;
    EXPECT_EQ(bytes, written);

    std::ofstream(folder / "empty");
    ASSERT_TRUE(ReadWholeFile(folder / "empty", bytes, error)) << error;
    EXPECT_EQ(bytes, "");
}

TEST_F(WholeFileTest, MissingFileAndFolderFailWithTheReason)
{
    std::string bytes, error;
    EXPECT_FALSE(ReadWholeFile(folder / "missing", bytes, error));
    // These are the system's own texts for ENOENT and EISDIR.
    EXPECT_EQ(error, "No such file or directory");
    EXPECT_FALSE(ReadWholeFile(folder, bytes, error));
    EXPECT_EQ(error, "Is a directory");
    EXPECT_EQ(bytes, "");
}

// A FIFO without a writer would hold a plain open() for ever: as a regular file only, it is
// refused at once; a pipe that is being written is read whole where pipes are asked for; a
// device never, so /dev/zero cannot fill memory; and a file over the limit is refused.
TEST_F(WholeFileTest, OnlyTheKindsAskedForAndNoMoreThanTheLimit)
{
    const std::string fifo = folder / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::string bytes, error;
    EXPECT_FALSE(ReadWholeFile(fifo, bytes, error));
    EXPECT_EQ(error, "not a regular file");

    // The writer waits for a reader without blocking, so that a reader that refuses the pipe
    // fails the test instead of holding it.
    std::thread writer([&] {
        for (int tries = 0; tries < 1000; ++tries) {
            int fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) {
                EXPECT_EQ(write(fd, "piped ballot", 12), 12);
                close(fd);
                return;
            }
            usleep(10000);
        }
    });
    EXPECT_TRUE(ReadWholeFile(fifo, bytes, error, FileKinds::RegularOrPipe)) << error;
    writer.join();
    EXPECT_EQ(bytes, "piped ballot");

    EXPECT_FALSE(ReadWholeFile("/dev/zero", bytes, error));
    EXPECT_EQ(error, "not a regular file");
    EXPECT_FALSE(ReadWholeFile("/dev/zero", bytes, error, FileKinds::RegularOrPipe));
    EXPECT_EQ(error, "not a regular file or pipe");

    const std::string path = folder / "four";
    std::ofstream(path) << "four";
    EXPECT_TRUE(ReadWholeFile(path, bytes, error, FileKinds::Regular, 4)) << error;
    EXPECT_FALSE(ReadWholeFile(path, bytes, error, FileKinds::Regular, 3));
    EXPECT_EQ(error, "longer than 3 bytes");
    EXPECT_EQ(bytes, "");
}

}  // namespace
