// The key table in one process, over the real play list and music layer (SDL's dummy audio
// driver): each row from the same starting point, auto-repeats, and the keys that do nothing.
#include "MainWindow.h"
#include "ModWriter.h"
#include "bassmod.h"
#include "program_testing.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

using namespace programtest;

namespace {

// These mirror WM_KEYDOWN's lParam: the low 16 bits hold the repeat count, here 1, and bit 30
// tells whether the key was already down.
constexpr LPARAM pressed = 1;                // a first press
constexpr LPARAM repeated = 1 | (1L << 30);  // an auto-repeat: the key was down before

// One key press. The defaults let a row write {VK_SPACE} for a plain first press; a modifier comes
// third, so its rows have to spell out the flags too.
struct Key {
    WPARAM key;
    LPARAM flags = pressed;
    SDL_Keymod mod = KMOD_NONE;
};

// Four tracks; the voter starts on the second, stopped.
const char* const startMarks[] = {"[3]", "[x]", "[x]", "[10]"};

// The audio layer is opened once for the suite, while each test gets its own folder, modules and
// App. A table test runs many rows on that one App, so Start() has to undo whatever the row before
// it left behind.
class KeyTable : public ::testing::Test {
protected:
    static void SetUpTestSuite() { BASSMOD_Init(-1, 44100, BASSMOD_DEVICE_NOVOL); }
    static void TearDownTestSuite() { BASSMOD_Free(); }

    void SetUp() override
    {
        // Remembered before the folder changes, because TearDown has to go back there.
        home = fs::current_path();
        // The process id keeps test processes running at the same time out of each other's folder;
        // the removal below clears what an earlier process with the same id may have left.
        folder = fs::temp_directory_path() / ("vexomir-keys-" + std::to_string(getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder / "Mix");
        // The ballot and the modules are named by relative paths, so this has to come before the
        // first module is written.
        fs::current_path(folder);
        for (const char* name : {"a", "b", "c", "d"}) {
            std::string error;
            // 40 patterns: 25 s, room for a 10 s seek either way.
            ASSERT_TRUE(modwriter::Save(
                modwriter::MakeTone(name, 440, 40), std::string("Mix/") + name + ".mod", error))
                << error;
        }
    }

    void TearDown() override
    {
        // The list is freed while its folder still exists and is still the current one.
        FreePlayList(app.playList);
        SDL_SetModState(KMOD_NONE);
        // Leave the folder before deleting it: with the current directory gone, the next SetUp
        // could not read its own starting path.
        fs::current_path(home);
        fs::remove_all(folder);
    }

    // Puts everything a key can change back to the same state: ballot on disk, play list, sheet,
    // volume and noted changes. Files that steer the play order must be written before this call,
    // since the list is built here.
    void Start()
    {
        // The list of the row before goes first; only then is the ballot rewritten, so that row's
        // votes don't carry over into this one.
        FreePlayList(app.playList);
        Spit("vote.txt",
            Block("Mix",
                {{"a.mod", startMarks[0]}, {"b.mod", startMarks[1]}, {"c.mod", startMarks[2]},
                    {"d.mod", startMarks[3]}}));
        PlayList& list = app.playList;
        // Some rows end with the sheet open, and there the arrows and digits act on the marked
        // line instead of the current track.
        app.sheet = {};
        // The volume belongs to the music layer, not to the App, so rebuilding the list would not
        // reset it.
        BASSMOD_SetVolume(100);
        BuildPlayList(list);
        // Set before LoadCurrentTrack, which loads the track this index names: the second of four,
        // so that there is a neighbour on either side.
        list.currentTrack = 1;
        list.isPlaying = false;
        list.litScore = 0;
        LoadCurrentTrack(list);
        // Throws away the changes noted while loading, so that the next TakeChange() reports only
        // what the keys did.
        list.TakeChange();
    }

    // The key message carries no modifiers, so they are set in SDL's global state for just this
    // one call. The check is an EXPECT, not an ASSERT, so a failure still reaches the line that
    // resets them.
    void Press(const Key& key)
    {
        SDL_SetModState(key.mod);
        EXPECT_EQ(OnKeyDown(app, nullptr, key.key, key.flags), 0);
        SDL_SetModState(KMOD_NONE);
    }

    // The four scores in ballot order, whatever the play order, with 0 for no vote: the starting
    // marks read "3 0 0 10".
    std::string Scores() const
    {
        std::string scores;
        for (int e = 0; e < 4; ++e)
            scores += (e ? " " : "") + std::to_string(app.playList.voteSheet->GetScore(0, e));
        return scores;
    }

    fs::path home, folder;
    App app;
};

// What the state is after the keys, from track 1 stopped; position: where the song is, to
// a row (0.12 s).
struct Expected {
    int track;
    bool playing, paused;
    const char* scores;
    // Compared only when the song is not playing, so rows that end in play can leave it at 0.
    int position = 0;
};

// Each row is a whole key sequence from track 1. For "u wraps", tracks 1 and 2 are unrated: the
// first U goes to 2, the second passes the rated 3 and 0 and ends on 1. For "a held right", three
// moves go 2, 3 and round to 0.
TEST_F(KeyTable, EachRowDoesWhatItSays)
{
    const WPARAM shiftOnly = 0;  // a key that means nothing by itself
    const struct {
        const char* what;
        std::vector<Key> keys;
        Expected expected;
    } cases[] = {
        {"space plays", {{VK_SPACE}}, {1, true, false, "3 0 0 10"}},
        {"space again pauses", {{VK_SPACE}, {VK_SPACE}}, {1, false, true, "3 0 0 10"}},
        {"space resumes", {{VK_SPACE}, {VK_SPACE}, {VK_SPACE}}, {1, true, false, "3 0 0 10"}},
        {"a held space plays once", {{VK_SPACE}, {VK_SPACE, repeated}},
            {1, true, false, "3 0 0 10"}},
        {"media play and pause", {{VK_MEDIA_PLAY_PAUSE}, {VK_MEDIA_PLAY_PAUSE}},
            {1, false, true, "3 0 0 10"}},
        {"media stop after play", {{VK_MEDIA_PLAY_PAUSE}, {VK_MEDIA_STOP}},
            {1, false, false, "3 0 0 10"}},
        {"stop after pause", {{VK_SPACE}, {VK_SPACE}, {VK_MEDIA_STOP}},
            {1, false, false, "3 0 0 10"}},
        {"right", {{VK_RIGHT}}, {2, false, false, "3 0 0 10"}},
        {"a held right moves once a repeat",
            {{VK_RIGHT}, {VK_RIGHT, repeated}, {VK_RIGHT, repeated}},
            {0, false, false, "3 0 0 10"}},
        {"left", {{VK_LEFT}}, {0, false, false, "3 0 0 10"}},
        {"left wraps", {{VK_LEFT}, {VK_LEFT, repeated}}, {3, false, false, "3 0 0 10"}},
        {"media next and previous",
            {{VK_MEDIA_NEXT_TRACK}, {VK_MEDIA_NEXT_TRACK}, {VK_MEDIA_PREV_TRACK}},
            {2, false, false, "3 0 0 10"}},
        {"a track change while playing plays on", {{VK_SPACE}, {VK_RIGHT}},
            {2, true, false, "3 0 0 10"}},
        {"a track change while paused stops", {{VK_SPACE}, {VK_SPACE}, {VK_RIGHT}},
            {2, false, false, "3 0 0 10"}},
        {"home", {{VK_HOME}}, {0, false, false, "3 0 0 10"}},
        {"end", {{VK_END}}, {3, false, false, "3 0 0 10"}},
        {"digits", {{'7'}}, {1, false, false, "3 7 0 10"}},
        {"0 is ten", {{'0'}}, {1, false, false, "3 10 0 10"}},
        {"shifted digits (some layouts)", {{'4', pressed, KMOD_LSHIFT}},
            {1, false, false, "3 4 0 10"}},
        {"keypad", {{VK_NUMPAD0 + 9}}, {1, false, false, "3 9 0 10"}},
        {"keypad 0 is ten", {{VK_NUMPAD0}}, {1, false, false, "3 10 0 10"}},
        {"a held digit rates again", {{'6'}, {'6', repeated}}, {1, false, false, "3 6 0 10"}},
        {"x clears", {{VK_HOME}, {'X'}}, {0, false, false, "0 0 0 10"}},
        {"backspace clears", {{VK_END}, {VK_BACK}}, {3, false, false, "3 0 0 0"}},
        {"u: next without a vote", {{'U'}}, {2, false, false, "3 0 0 10"}},
        {"u wraps", {{'U'}, {'U', repeated}}, {1, false, false, "3 0 0 10"}},
        {"u skips rated tracks", {{VK_HOME}, {'U'}}, {1, false, false, "3 0 0 10"}},
        {"u with every track rated", {{'5'}, {VK_RIGHT}, {'5'}, {'U'}},
            {2, false, false, "3 5 5 10"}},
        {"shift+right seeks on", {{VK_RIGHT, pressed, KMOD_LSHIFT}},
            {1, false, false, "3 0 0 10", 10}},
        {"period seeks on, comma back",
            {{VK_OEM_PERIOD}, {VK_OEM_PERIOD, repeated}, {VK_OEM_COMMA}},
            {1, false, false, "3 0 0 10", 10}},
        {"shift+left seeks back", {{VK_OEM_PERIOD}, {VK_LEFT, pressed, KMOD_RSHIFT}},
            {1, false, false, "3 0 0 10", 0}},
        {"a seek does not start the music", {{VK_OEM_PERIOD}}, {1, false, false, "3 0 0 10", 10}},
        // The ballot sheet: its own rows while it is open, the others' below.
        {"b, down and 5 rate the entry below", {{'B'}, {VK_DOWN}, {'5'}},
            {1, false, false, "3 0 5 10"}},
        {"up past the first stays there; x clears", {{'B'}, {VK_UP}, {VK_UP, repeated}, {'X'}},
            {1, false, false, "0 0 0 10"}},
        {"end, then the keypad's digit", {{'B'}, {VK_END}, {VK_NUMPAD0 + 1}},
            {1, false, false, "3 0 0 1"}},
        {"page down is the last on a short page", {{'B'}, {VK_NEXT}, {'0'}},
            {1, false, false, "3 0 0 10"}},
        {"enter goes to the marked entry", {{'B'}, {VK_DOWN}, {VK_DOWN}, {VK_RETURN}},
            {3, false, false, "3 0 0 10"}},
        {"enter closes: the digits rate the track again", {{'B'}, {VK_UP}, {VK_RETURN}, {'8'}},
            {0, false, false, "8 0 0 10"}},
        {"esc closes", {{'B'}, {VK_ESCAPE}, {VK_DOWN}, {'7'}}, {1, false, false, "3 7 0 10"}},
        {"b closes", {{'B'}, {'B'}, {VK_RIGHT}}, {2, false, false, "3 0 0 10"}},
        {"space plays under the sheet", {{'B'}, {VK_SPACE}}, {1, true, false, "3 0 0 10"}},
        {"left and right wrap within one category", {{'B'}, {VK_RIGHT}, {VK_DOWN}, {'2'}},
            {1, false, false, "3 0 2 10"}},
        // Keys without a row, and keys with Ctrl: nothing at all.
        {"escape, tab, return, f1, q, shift",
            {{VK_ESCAPE}, {VK_TAB}, {VK_RETURN}, {VK_F1}, {'Q'}, {VK_SHIFT}, {shiftOnly}},
            {1, false, false, "3 0 0 10"}},
        {"shift+space, shift+home",
            {{VK_SPACE, pressed, KMOD_LSHIFT}, {VK_HOME, pressed, KMOD_LSHIFT}},
            {1, false, false, "3 0 0 10"}},
        {"ctrl with a key",
            {{'7', pressed, KMOD_LCTRL}, {VK_RIGHT, pressed, KMOD_RCTRL},
                {VK_SPACE, pressed, KMOD_LCTRL}},
            {1, false, false, "3 0 0 10"}},
    };
    for (const auto& c : cases) {
        // Names the row in any failure below, as the checks are shared by all rows.
        SCOPED_TRACE(c.what);
        Start();
        for (const Key& key : c.keys) Press(key);
        const PlayList& list = app.playList;
        EXPECT_EQ(list.currentTrack, c.expected.track);
        EXPECT_EQ(list.isPlaying, c.expected.playing);
        EXPECT_EQ(list.isPaused, c.expected.paused);
        EXPECT_EQ(Scores(), c.expected.scores);
        // Stopped or paused, the song stays where the keys left it (playing, it moves on).
        if (!list.isPlaying) {
            // The tolerance is a little more than one row of the song, so landing on the row
            // beside the target passes, but a missing or doubled 10 s seek does not.
            EXPECT_NEAR(BASSMOD_MusicGetPositionSeconds(), c.expected.position, 0.15);
        }
    }
}

// In a shuffled folder the sheet lists the entries as the voter hears them: its lines are
// play-order positions, rated and gone to as such.
TEST_F(KeyTable, SheetFollowsTheVotersOwnOrder)
{
    Spit("shuffle.txt", "order shuffled\n");
    // A given order makes exact expectations possible: positions 0 to 3 are c, a, d, b, which are
    // ballot entries 2, 0, 3, 1.
    Spit("play-order.txt", "# the order\r\nMix/c.mod\r\nMix/a.mod\r\nMix/d.mod\r\nMix/b.mod\r\n");
    Start();  // on position 1: a
    PlayList& list = app.playList;
    ASSERT_TRUE(list.ownOrder);
    // The track is a position in the play order, the entry a place in the ballot: position 1 is a,
    // entry 0.
    ASSERT_EQ(list.currentEntry, 0);
    // The sheet opens with the mark on position 1; down marks position 2, which is d, so the 5
    // replaces the 10 at the end of the ballot.
    for (const Key& key : std::vector<Key>{{'B'}, {VK_DOWN}, {'5'}}) Press(key);
    EXPECT_EQ(Scores(), "3 0 0 5") << "d comes after a in this order";
    // The sheet is still open with its mark on position 2, so two steps up reach position 0, which
    // is c, the ballot's third entry.
    for (const Key& key : std::vector<Key>{{VK_UP}, {VK_UP}, {'6'}}) Press(key);
    EXPECT_EQ(Scores(), "3 0 6 5") << "c, the first heard, takes the 6";
    // End marks position 3; return makes it the current track and closes the sheet.
    for (const Key& key : std::vector<Key>{{VK_END}, {VK_RETURN}}) Press(key);
    EXPECT_EQ(list.currentTrack, 3);
    EXPECT_EQ(list.currentEntry, 1) << "the last heard is b";
    EXPECT_FALSE(app.sheet.open);
}

// + and - (and the keypad's, and the media keys) step the music's volume within 0..100.
TEST_F(KeyTable, VolumeKeysStepTheVolume)
{
    // Each press moves 10 from the starting 100, so ten presses of minus reach 0 and the eleventh
    // has to stay there. At either limit the notice is still expected, though the volume no longer
    // moves.
    const struct {
        const char* what;
        std::vector<Key> keys;
        unsigned volume;
        bool said = true;  // the notice says the volume
    } cases[] = {
        {"minus", {{VK_OEM_MINUS}}, 90},
        {"the keypad's and the media key", {{VK_SUBTRACT}, {VK_VOLUME_DOWN}}, 80},
        {"held, it repeats", {{VK_OEM_MINUS}, {VK_OEM_MINUS, repeated}}, 80},
        {"not past 100", {{VK_OEM_PLUS}, {VK_ADD, pressed, KMOD_LSHIFT}, {VK_VOLUME_UP}}, 100},
        {"down to silence and no further",
            {{VK_OEM_MINUS}, {VK_OEM_MINUS}, {VK_OEM_MINUS}, {VK_OEM_MINUS}, {VK_OEM_MINUS},
                {VK_OEM_MINUS}, {VK_OEM_MINUS}, {VK_OEM_MINUS}, {VK_OEM_MINUS}, {VK_OEM_MINUS},
                {VK_OEM_MINUS}},
            0},
        {"and up again", {{VK_SUBTRACT}, {VK_SUBTRACT}, {VK_OEM_PLUS}}, 90},
        {"ctrl+minus is not the program's", {{VK_OEM_MINUS, pressed, KMOD_LCTRL}}, 100, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Start();
        for (const Key& key : c.keys) Press(key);
        // Asked of the music layer itself, so this checks what is set there and not just what the
        // notice claims.
        EXPECT_EQ(BASSMOD_GetVolume(), c.volume);
        const Notice* volume = FindNotice(app.playList, NoticeKind::Volume);
        // The pointer is tested first, so having no notice counts as not said, which is what the
        // Ctrl row expects.
        EXPECT_EQ(volume && volume->text == "Volume " + std::to_string(c.volume) + "%", c.said)
            << (volume ? volume->text : "no volume notice");
    }
    // The setting would otherwise outlast this test, since the layer stays open for the whole
    // suite.
    BASSMOD_SetVolume(100);
}

// A vote by key is news for the autosave, a key that changes no score is not.
TEST_F(KeyTable, VotesAreReportedForSaving)
{
    // The second row goes to the first track, already rated 3, and presses 3: a rating key was
    // used, but no score differs, so there is nothing to save.
    const struct {
        const char* what;
        std::vector<Key> keys;
        bool votes;
    } cases[] = {
        {"a score", {{'7'}}, true},
        {"the same score again", {{VK_HOME}, {'3'}}, false},
        {"no vote on a track without one", {{'X'}}, false},
        {"a track change", {{VK_RIGHT}}, false},
        {"play", {{VK_SPACE}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Start();
        for (const Key& key : c.keys) Press(key);
        // One call covers all keys of the row, because noted changes add up until they are taken
        // and Start() has already emptied them.
        EXPECT_EQ(app.playList.TakeChange().votes, c.votes);
    }
}

}  // namespace
