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

    // The text of the notice of that kind, "" without one.
    std::string NoticeOf(NoticeKind kind) const
    {
        const Notice* notice = FindNotice(list, kind);
        return notice ? notice->text : "";
    }

    // The result of the saves asked for, once the saver's thread has it (within 10 s).
    bool WaitForSaveResult()
    {
        for (int i = 0; i < 1000; ++i) {
            if (TakeSaveResult(list)) return true;
            usleep(10000);
        }
        return false;
    }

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
        EXPECT_EQ(NoticeOf(NoticeKind::Ballot), c.notice);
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
    EXPECT_EQ(ShownNotice(list), nullptr);
    // A folder in the vote file's place makes the replacing rename fail.
    fs::rename("vote.txt", "kept.txt");
    fs::create_directory("vote.txt");
    RateCurrentTrack(list, 8);
    EXPECT_FALSE(SaveVotes(list));
    EXPECT_EQ(NoticeOf(NoticeKind::Save), "vote.txt was not saved: Is a directory");
    EXPECT_TRUE(list.lastSaveFailed);
    // The saver's own thread, as the autosave and its retries use it: the same failure, then
    // the save that works clears it.
    RequestSave(list);
    ASSERT_TRUE(WaitForSaveResult());
    EXPECT_TRUE(list.lastSaveFailed);
    fs::remove("vote.txt");
    fs::rename("kept.txt", "vote.txt");
    RequestSave(list);
    ASSERT_TRUE(WaitForSaveResult());
    EXPECT_FALSE(list.lastSaveFailed);
    EXPECT_EQ(ShownNotice(list), nullptr);
    EXPECT_EQ(Slurp("vote.txt"), Block("Mix", {{"a.mod", "[8]"}}));
}

// Saves asked for while one is under way: the last scores are what ends on disk, and the
// window takes one result, that of the last.
TEST_F(PlayList, SavesAskedForInARowEndWithTheLastScores)
{
    Spit("vote.txt", Block("Mix", {{"a.mod", "[x]"}, {"b.mod", "[x]"}}));
    WriteTune("Mix", "a.mod", "a");
    WriteTune("Mix", "b.mod", "b");
    Start();
    for (int score = 1; score <= 10; ++score) {
        RateCurrentTrack(list, score);
        RequestSave(list);
    }
    ASSERT_TRUE(WaitForSaveResult());
    EXPECT_FALSE(TakeSaveResult(list)) << "a second result for the same saves";
    EXPECT_EQ(Slurp("vote.txt"), Block("Mix", {{"a.mod", "[10]"}, {"b.mod", "[x]"}}));
}

// vote.txt changed by another program (an editor) while the program runs: the next save keeps
// that copy beside it, under the next free name, and says so; a file only touched, or saved
// again as the program wrote it, keeps nothing.
TEST_F(PlayList, AnotherProgramsVoteFileIsKeptBesideTheBallot)
{
    const std::string start = Block("Mix", {{"a.mod", "[x]"}, {"b.mod", "[x]"}});
    Spit("vote.txt", start);
    WriteTune("Mix", "a.mod", "a");
    WriteTune("Mix", "b.mod", "b");
    Start();
    const auto later = [] {  // a modification time no save of this run can have made
        fs::last_write_time("vote.txt", fs::last_write_time("vote.txt") + std::chrono::hours(1));
    };
    const std::string edited = Block("Mix", {{"a.mod", "[4]"}});  // b's line deleted by hand
    Spit("vote.txt", edited);
    later();
    RateCurrentTrack(list, 7);
    ASSERT_TRUE(SaveVotes(list));
    EXPECT_EQ(Slurp("vote-edited.txt"), edited);
    EXPECT_EQ(Slurp("vote.txt"), Block("Mix", {{"a.mod", "[7]"}, {"b.mod", "[x]"}}));
    EXPECT_EQ(NoticeOf(NoticeKind::Edit),
        "vote.txt was changed by another program: that copy is kept as vote-edited.txt");

    // Touched, and rewritten with the bytes the program wrote: nothing to keep.
    const std::string saved = Slurp("vote.txt");
    later();
    RateCurrentTrack(list, 8);
    ASSERT_TRUE(SaveVotes(list));
    Spit("vote.txt", Slurp("vote.txt"));
    later();
    RateCurrentTrack(list, 9);
    ASSERT_TRUE(SaveVotes(list));
    EXPECT_FALSE(fs::exists("vote-edited-2.txt"));

    // A stale editor copy saved over the program's file later: kept as the second copy.
    Spit("vote.txt", saved);
    later();
    RateCurrentTrack(list, 2);
    ASSERT_TRUE(SaveVotes(list));
    EXPECT_EQ(Slurp("vote-edited-2.txt"), saved);
    EXPECT_EQ(Slurp("vote-edited.txt"), edited);
    EXPECT_EQ(Slurp("vote.txt"), Block("Mix", {{"a.mod", "[2]"}, {"b.mod", "[x]"}}));
}

// The ballot against its folders: a module the ballot lacks (its line deleted by hand) and
// entries without a file are said; hidden files and folders are no modules.
TEST_F(PlayList, BallotThatLacksAModuleOrAFileIsSaid)
{
    const struct {
        const char* name;
        std::vector<std::pair<const char*, const char*>> entries;
        std::vector<const char*> files;
        const char* notice;
    } cases[] = {
        {"agreeing", {{"a.mod", "[x]"}, {"b.mod", "[x]"}}, {"a.mod", "b.mod", ".hidden"}, ""},
        {"a line deleted", {{"a.mod", "[3]"}}, {"a.mod", "b.mod"},
            "vote.txt lacks 1 module of the folders: Mix/b.mod"},
        {"files gone", {{"a.mod", "[x]"}, {"b.mod", "[x]"}, {"c.mod", "[x]"}}, {"a.mod"},
            "no file for 2 entries, the first Mix/b.mod"},
        {"both", {{"b.mod", "[x]"}}, {"a.mod", "c.mod"},
            "vote.txt lacks 2 modules of the folders, the first Mix/a.mod; no file for 1 entry: "
            "Mix/b.mod"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all("Mix");
        fs::create_directories("Mix/folder.mod");
        for (const char* file : c.files) WriteTune("Mix", file, file);
        Spit("vote.txt", Block("Mix", c.entries));
        const std::string ballot = Slurp("vote.txt");
        Start();
        CheckFolders(list);
        EXPECT_EQ(NoticeOf(NoticeKind::Folder), c.notice);
        EXPECT_EQ(Slurp("vote.txt"), ballot) << "the check changed the ballot";
        SaveAndFreePlayList(list);
    }
}

// Two entries of one title in two categories: once both were heard, each says it shares its
// title (the window then shows its file name); one of its own title does not.
TEST_F(PlayList, EntriesOfOneTitleAreToldApart)
{
    Spit("vote.txt",
        Block("Chip", {{"a.mod", "[x]"}, {"own.mod", "[x]"}})
            + Block("Oldskool", {{"b.mod", "[x]"}}));
    WriteTune("Chip", "a.mod", "Same Title");
    WriteTune("Chip", "own.mod", "Its Own");
    WriteTune("Oldskool", "b.mod", "Same Title");
    Start();
    EXPECT_FALSE(TitleIsShared(list));
    LastTrack(list);
    EXPECT_TRUE(TitleIsShared(list));
    FirstTrack(list);
    EXPECT_TRUE(TitleIsShared(list));
    NextTrack(list);
    EXPECT_FALSE(TitleIsShared(list));
}

// Notices: one of each kind, the latest of the most urgent shown; the ones about the track go
// with it.
TEST_F(PlayList, NoticesReplaceTheirKindAndTrackNoticesGoWithTheTrack)
{
    Spit("vote.txt", Block("Mix", {{"a.mod", "[x]"}, {"b.mod", "[x]"}}));
    WriteTune("Mix", "a.mod", "a");
    WriteTune("Mix", "b.mod", "b");
    Start();
    PostNotice(list, NoticeKind::Save, "first save failure");
    PostNotice(list, NoticeKind::Desktop, "desktop", "/path");
    PostNotice(list, NoticeKind::Save, "second save failure");
    ASSERT_NE(ShownNotice(list), nullptr);
    EXPECT_EQ(ShownNotice(list)->text, "second save failure");
    EXPECT_EQ(list.notices.size(), 2u);
    ClearNotice(list, NoticeKind::Save);
    EXPECT_EQ(ShownNotice(list)->target, "/path");
    PostNotice(list, NoticeKind::Folder, "folder");
    PostNotice(list, NoticeKind::Sound, "sound");
    PostNotice(list, NoticeKind::Voting, "voting");
    NextTrack(list);
    ASSERT_NE(ShownNotice(list), nullptr);
    EXPECT_EQ(ShownNotice(list)->text, "folder");
    EXPECT_EQ(list.notices.size(), 1u);
    // What puts votes at stake stays in view over what came after it.
    PostNotice(list, NoticeKind::Ballot, "read-only");
    PostNotice(list, NoticeKind::Folder, "folder again");
    PostNotice(list, NoticeKind::Desktop, "desktop", "/path");
    EXPECT_EQ(ShownNotice(list)->text, "read-only");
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
    EXPECT_EQ(NoticeOf(NoticeKind::Ballot), "Vexomir is already running in this folder");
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
