// The play list, transport and rating in one process, over the real ballot and music layer
// (SDL's dummy audio driver), each test in a fresh voting folder; and the hit test's edges.
#include "Hotspots.h"
#include "ModWriter.h"
#include "PlayList.h"
#include "PlayOrder.h"
#include "VoteFileLock.h"
#include "bassmod.h"
#include "program_testing.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace programtest;

namespace {

class PlayList : public ::testing::Test {
protected:
    static void SetUpTestSuite() { BASSMOD_Init(-1, 44100, BASSMOD_DEVICE_NOVOL); }
    static void TearDownTestSuite() { BASSMOD_Free(); }

    void SetUp() override
    {
        home = fs::current_path();
        folder = fs::temp_directory_path() / ("vexomir-playlist-" + std::to_string(getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        fs::current_path(folder);
    }

    void TearDown() override
    {
        if (list.voteSheet) SaveAndFreePlayList(list);
        fs::current_path(home);
        fs::remove_all(folder);
    }

    // Writes a tone module whose title names it, at category/entry.
    static void WriteTune(
        const std::string& category, const std::string& entry, const std::string& title)
    {
        fs::create_directories(category);
        std::string error;
        ASSERT_TRUE(modwriter::Save(modwriter::MakeTone(title, 440), category + "/" + entry, error))
            << error;
    }

    // Start-up as the shell does it.
    void Start()
    {
        BuildPlayList(list);
        list.currentTrack = 0;
        list.isPlaying = false;
        list.litScore = 0;
        LoadCurrentTrack(list);
    }

    std::string Title() const { return list.moduleTitle ? list.moduleTitle : "(null)"; }

    fs::path home, folder;
    ::PlayList list;
};

TEST_F(PlayList, MapsTracksOverAnEmptyCategoryAndWrapsAround)
{
    Spit("vote.txt",
        Block("Chip", {{"a1.mod", "[x]"}, {"a2.mod", "[x]"}}) + Block("Empty", {})
            + Block("Multi", {{"c1.mod", "[x]"}, {"c2.mod", "[x]"}, {"c3.mod", "[x]"}}));
    for (const char* name : {"a1", "a2"}) WriteTune("Chip", std::string(name) + ".mod", name);
    for (const char* name : {"c1", "c2", "c3"})
        WriteTune("Multi", std::string(name) + ".mod", name);
    Start();
    ASSERT_EQ(list.trackCount, 5);

    struct Expected {
        int category, entry;
        const char* categoryName;
        const char* title;
    };
    const Expected tracks[] = {
        {0, 0, "Chip", "a1"},
        {0, 1, "Chip", "a2"},
        {2, 0, "Multi", "c1"},
        {2, 1, "Multi", "c2"},
        {2, 2, "Multi", "c3"},
    };
    for (int step = 0; step <= 5; ++step) {
        int t = step % 5;
        SCOPED_TRACE("track " + std::to_string(t));
        EXPECT_EQ(list.currentTrack, t);
        EXPECT_EQ(list.currentCategory, tracks[t].category);
        EXPECT_EQ(list.currentEntry, tracks[t].entry);
        EXPECT_EQ(list.trackCategoryNames[t], tracks[t].categoryName);
        EXPECT_EQ(Title(), tracks[t].title);
        NextTrack(list);
    }
    // Now on track 1: back to 0, then wrap to the last.
    PreviousTrack(list);
    PreviousTrack(list);
    EXPECT_EQ(list.currentTrack, 4);
    EXPECT_EQ(Title(), "c3");
}

TEST_F(PlayList, SingleTrackIsReloadedByPreviousAndNext)
{
    Spit("vote.txt", Block("Solo", {{"one.mod", "[x]"}}));
    WriteTune("Solo", "one.mod", "first");
    Start();
    EXPECT_EQ(Title(), "first");
    // A changed file on disk shows that each step loads the module again.
    WriteTune("Solo", "one.mod", "second");
    NextTrack(list);
    EXPECT_EQ(list.currentTrack, 0);
    EXPECT_EQ(Title(), "second");
    WriteTune("Solo", "one.mod", "third");
    PreviousTrack(list);
    EXPECT_EQ(list.currentTrack, 0);
    EXPECT_EQ(Title(), "third");
}

TEST_F(PlayList, PlayWhilePlayingChangesNothingAndStopReloads)
{
    Spit("vote.txt", Block("Solo", {{"one.mod", "[x]"}, {"two.mod", "[x]"}}));
    WriteTune("Solo", "one.mod", "first");
    WriteTune("Solo", "two.mod", "other");
    Start();
    EXPECT_FALSE(list.isPlaying);  // loaded, silent until play
    PlayTrack(list);
    EXPECT_TRUE(list.isPlaying);
    WriteTune("Solo", "one.mod", "reloaded");
    PlayTrack(list);
    EXPECT_TRUE(list.isPlaying);
    EXPECT_EQ(list.currentTrack, 0);
    EXPECT_EQ(Title(), "first");
    // Track changes keep playing; stop reloads the track so the next play starts it afresh.
    NextTrack(list);
    EXPECT_TRUE(list.isPlaying);
    PreviousTrack(list);
    EXPECT_EQ(Title(), "reloaded");
    WriteTune("Solo", "one.mod", "after stop");
    StopTrack(list);
    EXPECT_FALSE(list.isPlaying);
    EXPECT_EQ(Title(), "after stop");
}

TEST_F(PlayList, TrackThatFailsToLoadHasNoTitleAndCanBeRated)
{
    Spit("vote.txt", Block("Broken", {{"missing.mod", "[x]"}, {"garbage.mod", "[x]"}}));
    fs::create_directories("Broken");
    Spit("Broken/garbage.mod", "this is not a module");
    Start();
    for (int t = 0; t < 2; ++t) {
        EXPECT_EQ(list.moduleTitle, nullptr);
        EXPECT_EQ(list.trackCategoryNames[list.currentTrack], "Broken");
        RateCurrentTrack(list, 4 + t);
        EXPECT_EQ(list.litScore, 4 + t);
        PlayTrack(list);  // plays nothing, but the voter still moves on
        NextTrack(list);
    }
    SaveAndFreePlayList(list);
    EXPECT_EQ(Slurp("vote.txt"), Block("Broken", {{"missing.mod", "[4]"}, {"garbage.mod", "[5]"}}));
}

TEST_F(PlayList, RatingReplacesTheScoreAndLitScoreFollowsTracks)
{
    Spit("vote.txt", Block("Mix", {{"a.mod", "[3]"}, {"b.mod", "[x]"}, {"c.mod", "[10]"}}));
    for (const char* name : {"a", "b", "c"}) WriteTune("Mix", std::string(name) + ".mod", name);
    Start();
    EXPECT_EQ(list.litScore, 3);
    NextTrack(list);
    EXPECT_EQ(list.litScore, 0);
    NextTrack(list);
    EXPECT_EQ(list.litScore, 10);
    RateCurrentTrack(list, 7);
    RateCurrentTrack(list, 2);
    EXPECT_EQ(list.litScore, 2);
    NextTrack(list);
    EXPECT_EQ(list.litScore, 3);
    RateCurrentTrack(list, 0);
    EXPECT_EQ(list.litScore, 0);
    PreviousTrack(list);
    EXPECT_EQ(list.litScore, 2);
    SaveAndFreePlayList(list);
    EXPECT_EQ(
        Slurp("vote.txt"), Block("Mix", {{"a.mod", "[x]"}, {"b.mod", "[x]"}, {"c.mod", "[2]"}}));
}

// Each operation notes what it changed on the face and nothing else: the window repaints
// exactly those parts.
TEST_F(PlayList, OperationsReportWhatTheyChanged)
{
    Spit("vote.txt", Block("Mix", {{"a.mod", "[3]"}, {"b.mod", "[x]"}}));
    for (const char* name : {"a", "b"}) WriteTune("Mix", std::string(name) + ".mod", name);
    Start();
    list.TakeChange();
    const struct {
        const char* step;
        void (*run)(::PlayList&);
        bool text, playButton;
        int unlitScore, litScore;
    } steps[] = {
        {"rate 7", [](::PlayList& l) { RateCurrentTrack(l, 7); }, false, false, 3, 7},
        {"rate twice", [](::PlayList& l) { RateCurrentTrack(l, 5), RateCurrentTrack(l, 9); }, false,
            false, 7, 9},
        {"next", NextTrack, true, false, 9, 0},
        {"play", PlayTrack, false, true, -1, -1},
        {"play again", PlayTrack, false, false, -1, -1},
        {"previous while playing", PreviousTrack, true, true, 0, 9},
        {"stop", StopTrack, true, true, 9, 9},
        {"nothing changed", [](::PlayList&) {}, false, false, -1, -1},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.step);
        step.run(list);
        const PlayListChange change = list.TakeChange();
        EXPECT_EQ(change.text, step.text);
        EXPECT_EQ(change.playButton, step.playButton);
        EXPECT_EQ(change.litScore, step.litScore);
        if (step.litScore >= 0) {
            EXPECT_EQ(change.unlitScore, step.unlitScore);
        }
        EXPECT_FALSE(list.TakeChange().Any()) << "taken once";
    }
}

// Names are used byte for byte and joined with '/', whatever their length.
TEST_F(PlayList, ModulePathKeepsNameBytesWithoutLengthLimit)
{
    std::string category;
    for (int part = 0; part < 6; ++part)
        category += (part ? "/" : "") + std::string(200, static_cast<char>('a' + part));
    std::string entry = "caf\xe9 & tea.mod";
    ASSERT_GT(category.size() + entry.size(), 1024u);
    Spit("vote.txt", Block(category, {{entry.c_str(), "[x]"}}));
    WriteTune(category, entry, "far away");
    Start();
    EXPECT_EQ(list.trackCategoryNames[0], category);
    EXPECT_EQ(Title(), "far away");
}

// Nothing to vote on: the transport does nothing and closing leaves the folder as it was.
TEST_F(PlayList, MissingUnreadableOrEmptyBallotIsReportedAndNeverWritten)
{
    const std::string empty = "Notes before any block\r\n- Category Empty -\r\n\r\n"
                              "------------------\r\n------------------\r\n";
    const struct {
        const char* kind;  // what stands at vote.txt
        const char* notice;
    } cases[] = {
        {"nothing", "No vote.txt in this folder"},
        {"folder", "vote.txt cannot be read"},
        {"fifo", "vote.txt cannot be read"},
        {"dangling link", "vote.txt cannot be read"},
        {"empty", "vote.txt lists no entries"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        fs::remove_all("vote.txt");
        if (c.kind == std::string("folder")) fs::create_directory("vote.txt");
        if (c.kind == std::string("fifo")) {
            ASSERT_EQ(mkfifo("vote.txt", 0644), 0);
        }
        if (c.kind == std::string("dangling link")) fs::create_symlink("nowhere.txt", "vote.txt");
        if (c.kind == std::string("empty")) Spit("vote.txt", empty);
        Start();
        EXPECT_EQ(list.trackCount, 0);
        EXPECT_EQ(list.ballotNotice, c.notice);
        PreviousTrack(list);
        NextTrack(list);
        PlayTrack(list);
        StopTrack(list);
        RateCurrentTrack(list, 5);
        EXPECT_FALSE(list.isPlaying);
        EXPECT_TRUE(SaveAndFreePlayList(list));
        if (c.kind == std::string("nothing")) {
            EXPECT_FALSE(fs::exists("vote.txt"));
        } else if (c.kind == std::string("folder")) {
            EXPECT_TRUE(fs::is_directory("vote.txt"));
        } else if (c.kind == std::string("fifo")) {
            EXPECT_TRUE(fs::is_fifo("vote.txt"));
        } else if (c.kind == std::string("dangling link")) {
            EXPECT_TRUE(fs::is_symlink("vote.txt"));
        } else {
            EXPECT_EQ(Slurp("vote.txt"), empty);
        }
    }
}

TEST_F(PlayList, FailedSaveIsReportedAndClearedByTheNextGoodOne)
{
    Spit("vote.txt", Block("Mix", {{"a.mod", "[x]"}}));
    WriteTune("Mix", "a.mod", "a");
    Start();
    EXPECT_EQ(list.ballotNotice, "");
    // A folder in the vote file's place makes the replacing rename fail.
    fs::rename("vote.txt", "kept.txt");
    fs::create_directory("vote.txt");
    RateCurrentTrack(list, 8);
    EXPECT_FALSE(SaveVotes(list));
    EXPECT_EQ(list.ballotNotice.rfind("vote.txt was not saved: ", 0), 0u) << list.ballotNotice;
    fs::remove("vote.txt");
    fs::rename("kept.txt", "vote.txt");
    EXPECT_TRUE(SaveVotes(list));
    EXPECT_EQ(list.ballotNotice, "");
    EXPECT_EQ(Slurp("vote.txt"), Block("Mix", {{"a.mod", "[8]"}}));
}

// A close whose save fails is kept back once; the next close within the same failure goes,
// and a save that works in between starts the count again.
TEST_F(PlayList, FailedCloseIsKeptBackOnceAndTheShutdownDoesNotSaveAgain)
{
    Spit("vote.txt", Block("Mix", {{"a.mod", "[x]"}}));
    WriteTune("Mix", "a.mod", "a");
    Start();
    fs::rename("vote.txt", "kept.txt");
    fs::create_directory("vote.txt");
    RateCurrentTrack(list, 6);
    EXPECT_FALSE(SaveBeforeClose(list));
    EXPECT_FALSE(SaveVotes(list));  // the vote-file button: still the same failure
    EXPECT_TRUE(SaveBeforeClose(list));
    EXPECT_FALSE(SaveAndFreePlayList(list));

    fs::remove("vote.txt");
    fs::rename("kept.txt", "vote.txt");
    Start();
    fs::rename("vote.txt", "kept.txt");
    fs::create_directory("vote.txt");
    EXPECT_FALSE(SaveBeforeClose(list));
    fs::remove("vote.txt");
    fs::rename("kept.txt", "vote.txt");
    EXPECT_TRUE(SaveVotes(list));
    fs::rename("vote.txt", "kept.txt");
    fs::create_directory("vote.txt");
    EXPECT_FALSE(SaveBeforeClose(list)) << "a new failure is shown again";
    fs::remove("vote.txt");
    fs::rename("kept.txt", "vote.txt");
    RateCurrentTrack(list, 9);
    EXPECT_TRUE(SaveBeforeClose(list));
    fs::remove("vote.txt");  // the close saved: the shutdown writes nothing more
    EXPECT_TRUE(SaveAndFreePlayList(list));
    EXPECT_FALSE(fs::exists("vote.txt"));
}

// A second copy on the same ballot offers nothing to vote on and writes nothing.
TEST_F(PlayList, BallotHeldByAnotherCopyIsLeftAlone)
{
    const std::string ballot = Block("Mix", {{"a.mod", "[3]"}});
    Spit("vote.txt", ballot);
    WriteTune("Mix", "a.mod", "a");
    VoteFileLock otherCopy("vote.txt");
    Start();
    EXPECT_EQ(list.trackCount, 0);
    EXPECT_EQ(list.ballotNotice, "Vexomir is already running in this folder");
    RateCurrentTrack(list, 9);
    EXPECT_TRUE(SaveAndFreePlayList(list));
    EXPECT_EQ(Slurp("vote.txt"), ballot);
}

TEST_F(PlayList, SecondCopyInAShuffledFolderKeepsNoOrder)
{
    Spit("vote.txt", Block("Mix", {{"a.mod", "[x]"}, {"b.mod", "[x]"}}));
    Spit("shuffle.txt", "order shuffled\n");
    VoteFileLock otherCopy("vote.txt");
    Start();
    EXPECT_EQ(list.trackCount, 0);
    EXPECT_FALSE(fs::exists("play-order.txt"));
}

// A fixed source of uniform numbers for the draw (splitmix64).
uint64_t Next(void* state)
{
    uint64_t z = (*static_cast<uint64_t*>(state) += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

TEST(DrawOrder, EveryOrderIsAsLikelyAndCategoriesStayInPlace)
{
    auto sheet = VoteSheet::FromCategories(
        "vote.txt", {{"First", {"a", "b", "c"}}, {"Empty", {}}, {"Second", {"d", "e"}}});
    std::map<std::vector<int>, int> seen;
    uint64_t state = 42;
    constexpr int draws = 60000;
    for (int i = 0; i < draws; ++i) {
        std::vector<int> tracks = DrawOrder(*sheet, Next, &state);
        ASSERT_EQ(tracks.size(), 5u);
        std::vector<int> second(tracks.begin() + 3, tracks.end());
        std::sort(second.begin(), second.end());
        ASSERT_EQ(second, (std::vector<int>{3, 4}));  // the second category keeps its place
        ++seen[tracks];
    }
    // 3! orders of the first category times 2 of the second, each a twelfth of the draws:
    // 5000 each, give or take 5 standard deviations (about 68).
    EXPECT_EQ(seen.size(), 12u);
    for (const auto& [tracks, count] : seen) EXPECT_NEAR(count, draws / 12, 340);
}

TEST(HitTest, EdgesAreOutsideAndEveryButtonIsFound)
{
    const struct {
        int x, y, expected;
    } points[] = {
        {424, 20, HS_NONE},
        {425, 20, HS_CLOSE},
        {446, 30, HS_CLOSE},
        {447, 20, HS_NONE},
        {50, 300, HS_SCORE_0},
        {50, 301, HS_NONE},
        {50, 288, HS_NONE},
        {105, 295, HS_NONE},
        {0, 0, HS_NONE},
        {463, 480, HS_NONE},
        {250, 224, HS_NONE},
    };
    for (const auto& p : points) EXPECT_EQ(HitTest(p.x, p.y), p.expected) << p.x << "," << p.y;
    for (int id = 0; id < HOTSPOT_COUNT; ++id) {
        const RECT& r = hotspotRects[id];
        EXPECT_EQ(HitTest((r.left + r.right) / 2, (r.top + r.bottom) / 2), id);
    }
}

}  // namespace
