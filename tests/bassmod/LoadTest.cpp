// Loading and titles: real modules against openmpt123's titles, Windows-1252 bytes for
// non-ASCII titles, bad files that must fail cleanly, and the ways of naming the data; the
// module the decoder's warm-up mixes.
#include "Decoder.h"
#include "PlaybackTesting.h"
#include "Windows1252.h"
#include "bassmod.h"

#include <cstdio>
#include <functional>
#include <libopenmpt/libopenmpt.h>
#include <memory>
#include <sys/stat.h>
#include <vector>

using namespace playbacktest;

namespace {

class LoadTest : public ::testing::Test {
protected:
    void SetUp() override { BASSMOD_Init(0, 44100, BASSMOD_DEVICE_NOVOL); }  // no sound needed
    void TearDown() override { BASSMOD_Free(); }
    TempDir dir;
};

// The title openmpt123 --info prints for `path`.
std::string ReferenceTitle(const std::string& path)
{
    std::string command = std::string(OPENMPT123) + " --info '" + path + "' 2>/dev/null";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    char line[512];
    const std::string key = "Title......: ";
    while (pipe && std::fgets(line, sizeof line, pipe.get())) {
        std::string text = line;
        if (text.rfind(key, 0) == 0)
            return text.substr(key.size(), text.find_last_not_of("\r\n") + 1 - key.size());
    }
    return "(no title from openmpt123)";
}

// Every real module of the game-data packages scripts/setup unpacks, by path.
std::vector<std::string> RealModules()
{
    std::vector<std::string> paths;
    for (const char* folder : {"tecnoballz-data", "tuxmath-data", "circuslinux-data"})
        for (const auto& entry :
            std::filesystem::recursive_directory_iterator(std::string(DEPS_DIR) + "/" + folder))
            if (entry.path().extension() == ".mod") paths.push_back(entry.path().string());
    return paths;
}

TEST_F(LoadTest, RealModulesCarryTheReferenceTitles)
{
    const std::vector<std::string> paths = RealModules();
    for (const std::string& path : paths) {
        ASSERT_EQ(BASSMOD_MusicLoad(0, path.c_str(), 0, 0, loopFlags), 1) << path;
        ASSERT_NE(BASSMOD_MusicGetName(), nullptr) << path;
        EXPECT_EQ(BASSMOD_MusicGetName(), Utf8ToWindows1252(ReferenceTitle(path))) << path;
        BASSMOD_MusicFree();
    }
    EXPECT_GE(paths.size(), 20u) << "the game-data packages are unpacked by scripts/setup";
}

TEST_F(LoadTest, NonAsciiTitleComesBackInWindows1252)
{
    const std::string latin1 = "Caf\xE9 \xAB\xF1o\xBB \xB0\xFF";  // Latin-1 as trackers store it
    std::string path = WriteModule(modwriter::MakeTone(latin1, 440), dir.File("accents.mod"));
    ASSERT_EQ(BASSMOD_MusicLoad(0, path.c_str(), 0, 0, loopFlags), 1);
    EXPECT_EQ(std::string(BASSMOD_MusicGetName()), latin1);
}

TEST(Windows1252, ConvertsUtf8)
{
    struct Case {
        const char* utf8;
        const char* expected;
    } cases[] = {
        {"plain ASCII", "plain ASCII"},
        {"caf\xC3\xA9 \xC3\xBF", "caf\xE9 \xFF"},  // Latin-1 range stays
        {"\xE2\x82\xAC \xE2\x80\x94 \xE2\x84\xA2 \xC5\xB8",
            "\x80 \x97 \x99 \x9F"},                           // the 0x80..0x9F row
        {"\xCE\xA9 \xE2\x98\x83 \xF0\x9F\x8E\xB5", "? ? ?"},  // not in the code page
        {"\xC2\x81", "?"},                                    // a C1 control the code page lacks
        {"bad \xFF byte", "bad ? byte"},                      // not UTF-8
        {"cut \xE2\x82", "cut ?"},                            // truncated sequence
        {"\xC0\xAF", "??"},                                   // overlong form
    };
    for (const Case& c : cases) EXPECT_EQ(Utf8ToWindows1252(c.utf8), c.expected) << c.utf8;
}

// The warm-up sets libopenmpt up by mixing one frame of its module, and only a frame that
// sounds was mixed: a refused module, or a note that never plays, would set up nothing.
TEST(WarmUp, ItsModuleSoundsInItsFirstFrame)
{
    const std::span<const unsigned char> bytes = bassmod::WarmUpModule();
    openmpt_module* module
        = openmpt_module_create_from_memory2(bytes.data(), bytes.size(), openmpt_log_func_silent,
            nullptr, openmpt_error_func_ignore, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(module, nullptr);
    std::int16_t frame[2] = {};
    EXPECT_EQ(openmpt_module_read_interleaved_stereo(module, rate, 1, frame), 1u);
    openmpt_module_destroy(module);
    EXPECT_TRUE(frame[0] != 0 || frame[1] != 0);
}

TEST_F(LoadTest, TitleStaysUntilFreeThenNull)
{
    EXPECT_EQ(BASSMOD_MusicGetName(), nullptr);
    std::string path = WriteModule(modwriter::MakeTone("Held Title", 440), dir.File("a.mod"));
    ASSERT_EQ(BASSMOD_MusicLoad(0, path.c_str(), 0, 0, loopFlags), 1);
    const char* title = BASSMOD_MusicGetName();
    BASSMOD_MusicPlay();
    BASSMOD_MusicStop();
    EXPECT_EQ(BASSMOD_MusicGetName(), title);
    EXPECT_STREQ(title, "Held Title");
    BASSMOD_MusicFree();
    EXPECT_EQ(BASSMOD_MusicGetName(), nullptr);
    EXPECT_EQ(BASSMOD_MusicPlay(), 0);
}

TEST_F(LoadTest, BadFilesFailAndLeaveNoModule)
{
    std::string good = WriteModule(modwriter::MakeTone("Good", 440), dir.File("good.mod"));
    std::string garbage(4096, '\0');
    std::uint32_t state = 12345;
    for (char& c : garbage) c = static_cast<char>((state = state * 1103515245u + 12345u) >> 24);
    WriteBytes(dir.File("empty.mod"), "");
    WriteBytes(dir.File("text.mod"), "This is a vote file, not music.\r\n[x] entry.mod\r\n");
    WriteBytes(dir.File("garbage.mod"), garbage);
    WriteBytes(dir.File("header-only.mod"), ReadBytes(good).substr(0, 600));
    std::filesystem::create_directory(dir.File("folder.mod"));
    ASSERT_EQ(mkfifo(dir.File("fifo.mod").c_str(), 0600),
        0);  // no writer: reading it would wait for ever
    struct Case {
        const char* what;
        std::string path;
    } cases[] = {
        {"missing file", dir.File("missing.mod")},
        {"empty file", dir.File("empty.mod")},
        {"text", dir.File("text.mod")},
        {"random bytes", dir.File("garbage.mod")},
        {"cut in the header", dir.File("header-only.mod")},
        {"directory", dir.File("folder.mod")},
        {"empty path", ""},
        {"FIFO", dir.File("fifo.mod")},
        {"device", "/dev/zero"},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(BASSMOD_MusicLoad(0, good.c_str(), 0, 0, loopFlags), 1);
        EXPECT_EQ(BASSMOD_MusicLoad(0, c.path.c_str(), 0, 0, loopFlags), 0) << c.what;
        EXPECT_EQ(BASSMOD_MusicGetName(), nullptr) << c.what << ": the old module must be gone";
        EXPECT_EQ(BASSMOD_MusicPlay(), 0) << c.what;
        EXPECT_EQ(BASSMOD_MusicStop(), 0) << c.what;
    }
    EXPECT_EQ(BASSMOD_MusicLoad(0, nullptr, 0, 0, loopFlags), 0);
    EXPECT_EQ(BASSMOD_MusicLoad(0, good.c_str(), 1u << 30, 0, loopFlags), 0)
        << "offset past the end";
}

TEST_F(LoadTest, TruncatedModuleStillLoadsAndPlays)
{
    std::string whole
        = ReadBytes(WriteModule(*modwriter::MakeDemoTune("neon-pulse"), dir.File("full.mod")));
    WriteBytes(dir.File("cut.mod"), whole.substr(0, whole.size() * 2 / 3));
    ASSERT_EQ(BASSMOD_MusicLoad(0, dir.File("cut.mod").c_str(), 0, 0, loopFlags), 1);
    EXPECT_STREQ(BASSMOD_MusicGetName(), "Neon Pulse");
    EXPECT_EQ(BASSMOD_MusicPlay(), 1);
}

// A file shows its length before it is ever played; the whole module, decoded at the first
// Play or seek, has that same length and starts at 0.
TEST_F(LoadTest, LengthBeforePlayIsTheWholeModules)
{
    const std::vector<std::string> paths = RealModules();
    for (const std::string& path : paths) {
        ASSERT_EQ(BASSMOD_MusicLoad(0, path.c_str(), 0, 0, loopFlags), 1) << path;
        const double shown = BASSMOD_MusicGetLengthSeconds();
        EXPECT_GT(shown, 1) << path;
        EXPECT_EQ(BASSMOD_MusicGetPositionSeconds(), 0) << path;
        ASSERT_EQ(BASSMOD_MusicSetPositionSeconds(0), 1) << path;
        EXPECT_DOUBLE_EQ(BASSMOD_MusicGetLengthSeconds(), shown) << path;
        BASSMOD_MusicFree();
    }
    EXPECT_GE(paths.size(), 20u) << "the game-data packages are unpacked by scripts/setup";
}

// The samples are read at the first Play, from the file as it is then: one that has gone or
// is no module any more is not played (and Play works again once it is back), one replaced by
// another module plays that one. The title stays the one loaded until the next load.
TEST_F(LoadTest, FileChangedBeforeTheFirstPlay)
{
    const std::string path = dir.File("entry.mod"), other = dir.File("other.mod");
    const std::string tone = ReadBytes(WriteModule(modwriter::MakeTone("Tone", 440), other));
    const std::string tune
        = ReadBytes(WriteModule(*modwriter::MakeDemoTune("neon-pulse"), dir.File("tune.mod")));
    const struct {
        const char* what;
        std::function<void()> change;
        int played;
    } cases[] = {
        {"removed", [&] { std::filesystem::remove(path); }, 0},
        {"written over with text", [&] { WriteBytes(path, "not music\r\n"); }, 0},
        {"replaced by another module",
            [&] {
                std::filesystem::copy_file(
                    dir.File("tune.mod"), other, std::filesystem::copy_options::overwrite_existing);
                std::filesystem::rename(other, path);
            },
            1},
        {"unchanged", [] {}, 1},
    };
    for (const auto& c : cases) {
        WriteBytes(path, tone);
        ASSERT_EQ(BASSMOD_MusicLoad(0, path.c_str(), 0, 0, loopFlags), 1) << c.what;
        const double toneLength = BASSMOD_MusicGetLengthSeconds();
        c.change();
        EXPECT_EQ(BASSMOD_MusicPlay(), c.played) << c.what;
        EXPECT_STREQ(BASSMOD_MusicGetName(), "Tone") << c.what;
        if (c.played) {
            EXPECT_EQ(
                BASSMOD_MusicGetLengthSeconds() != toneLength, std::string(c.what) != "unchanged")
                << c.what << ": the length is the module's that plays";
        } else {
            WriteBytes(path, tone);
            EXPECT_EQ(BASSMOD_MusicPlay(), 1) << c.what << ": the file back in place";
        }
        BASSMOD_MusicStop();
        BASSMOD_MusicFree();
    }
}

TEST_F(LoadTest, PathsOffsetsAndMemory)
{
    std::string module
        = ReadBytes(WriteModule(modwriter::MakeTone("Inside", 440), dir.File("t.mod")));
    std::string nonUtf8 = dir.File("caf\xE9 \xFF.mod");
    WriteBytes(nonUtf8, module);
    ASSERT_EQ(BASSMOD_MusicLoad(0, nonUtf8.c_str(), 0, 0, loopFlags), 1)
        << "path bytes that are not UTF-8";
    EXPECT_STREQ(BASSMOD_MusicGetName(), "Inside");

    std::string wrapped = std::string(100, 'x') + module + std::string(50, 'y');
    WriteBytes(dir.File("wrapped.bin"), wrapped);
    ASSERT_EQ(BASSMOD_MusicLoad(0, dir.File("wrapped.bin").c_str(), 100,
                  static_cast<unsigned>(module.size()), loopFlags),
        1);
    EXPECT_STREQ(BASSMOD_MusicGetName(), "Inside");

    ASSERT_EQ(
        BASSMOD_MusicLoad(1, wrapped.data(), 100, static_cast<unsigned>(module.size()), loopFlags),
        1);
    EXPECT_STREQ(BASSMOD_MusicGetName(), "Inside");
    EXPECT_EQ(BASSMOD_MusicLoad(1, wrapped.data(), 0, 0, loopFlags), 0) << "memory needs a length";
}

}  // namespace
