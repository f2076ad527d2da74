// What the layer really outputs, captured by SDL's disk driver: positions are the capture
// file's size at each call, and waits are for what the capture holds, so load only slows them.
#include "PlaybackTesting.h"
#include "bassmod.h"

#include <libopenmpt/libopenmpt.h>

using namespace playbacktest;

namespace {

// How long the decoder plays a song once, in bytes of the capture.
std::uintmax_t SongBytes(const std::string& path)
{
    std::string bytes = ReadBytes(path);
    openmpt_module* module
        = openmpt_module_create_from_memory2(bytes.data(), bytes.size(), openmpt_log_func_silent,
            nullptr, openmpt_error_func_ignore, nullptr, nullptr, nullptr, nullptr);
    EXPECT_NE(module, nullptr) << path;
    if (!module) return 0;
    openmpt_module_set_repeat_count(module, 0);
    std::vector<std::int16_t> block(2 * 4096);
    std::uintmax_t frames = 0;
    while (
        std::size_t done = openmpt_module_read_interleaved_stereo(module, rate, 4096, block.data()))
        frames += done;
    openmpt_module_destroy(module);
    return frames * 4;
}

// The capture holds at least `bytes`, and its last buffer is silent: after a Stop or a song's
// end the layer writes one silent buffer and then nothing until Play.
bool EndsSilentPast(const std::string& capture, std::uintmax_t bytes)
{
    std::uintmax_t size = CapturedBytes(capture);
    if (size < bytes || size < bufferBytes) return false;
    std::vector<std::int16_t> s = ReadCapture(capture);
    return FirstSound(s, Index(size - bufferBytes), Index(size)) == Index(size);
}

class CaptureTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        UseDiskDriver(capture);
        ASSERT_EQ(BASSMOD_Init(-1, rate, BASSMOD_DEVICE_NOVOL), 1);
    }
    void TearDown() override { BASSMOD_Free(); }
    std::uintmax_t Position() const { return CapturedBytes(capture); }
    // Plays for `seconds` of captured sound; returns the position at the Play call.
    std::uintmax_t PlayFor(double seconds)
    {
        std::uintmax_t start = Position();
        EXPECT_EQ(BASSMOD_MusicPlay(), 1);
        EXPECT_TRUE(WaitForCapture(capture, start + Seconds(seconds)));
        return start;
    }
    // Waits until what sounded is out: the silent buffer after the last sound is written.
    bool WaitForSilenceAfter(std::uintmax_t position)
    {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!EndsSilentPast(capture, position + bufferBytes)) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }
    // Stops and waits until the output has let the last sound out; returns the position then.
    std::uintmax_t StopAndDrain()
    {
        EXPECT_EQ(BASSMOD_MusicStop(), 1);
        EXPECT_TRUE(WaitForSilenceAfter(Position())) << "no silent buffer after Stop";
        return Position();
    }
    // A tone at 220 Hz for its first pattern (0.74 s) and 440 Hz from the second to the last
    // of `patterns` (0.63 s each), so the pitch tells where in the song a play is.
    std::string TwoPitches(const std::string& name, int patterns)
    {
        modwriter::Module module = modwriter::MakeTone("Two Pitches", 440, patterns);
        module.patterns[0].At(0, 0).period = 428;  // an octave down
        module.patterns[1].At(0, 0) = {214, 1, 0, 0};
        return WriteModule(module, dir.File(name));
    }
    // What was captured up to the last position measured (the device closes in the background).
    std::vector<std::int16_t> Finish()
    {
        std::vector<std::int16_t> s = ReadCapture(capture);
        BASSMOD_Free();
        return s;
    }
    TempDir dir;
    std::string capture = dir.File("capture.raw");
};

TEST_F(CaptureTest, SilentUntilPlayThenThePitchThenSilentSoonAfterStop)
{
    std::string tone = WriteModule(modwriter::MakeTone("A440", 440), dir.File("a440.mod"));
    ASSERT_EQ(BASSMOD_MusicLoad(0, tone.c_str(), 0, 0, loopFlags), 1);
    std::uintmax_t play = PlayFor(1.0);
    ASSERT_EQ(BASSMOD_MusicStop(), 1);
    std::uintmax_t stop = Position();
    ASSERT_TRUE(WaitForSilenceAfter(stop)) << "no silent buffer after Stop";
    // That nothing more comes can only be watched for a while: a running output writes about
    // eight buffers in 400 ms, and at least one however busy the machine is.
    std::uintmax_t quiet = Position();
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    std::uintmax_t idle = Position();
    std::vector<std::int16_t> s = Finish();

    EXPECT_EQ(FirstSound(s, 0, Index(play)), Index(play)) << "sound before Play";
    std::size_t onset = FirstSound(s, Index(play), s.size());
    EXPECT_LE(onset, Index(play + 2 * bufferBytes)) << "Play took more than two buffers";
    EXPECT_NEAR(PitchHz(s, onset + Index(Seconds(0.05)), rate / 2), 440.0, 440 * 0.02);
    EXPECT_GT(LastSound(s, Index(stop - bufferBytes), Index(stop)), Index(stop - bufferBytes))
        << "it was still sounding when stopped";
    EXPECT_LE(LastSound(s, Index(stop), s.size()), Index(stop + 2 * bufferBytes))
        << "more than two buffers of sound after Stop";
    EXPECT_EQ(idle, quiet) << "the output kept running while stopped";
}

// The first buffer before `position` is silent.
bool SilentBefore(const std::vector<std::int16_t>& s, std::uintmax_t position)
{
    return FirstSound(s, Index(position - bufferBytes), Index(position)) == Index(position);
}

// 220 Hz up to 0.74 s, then 440 Hz up to 3.2 s: a resume that restarted would sound 220 Hz.
TEST_F(CaptureTest, PlayAfterStopResumesWhereItStopped)
{
    std::string path = TwoPitches("two.mod", 5);
    ASSERT_EQ(BASSMOD_MusicLoad(0, path.c_str(), 0, 0, loopFlags), 1);
    PlayFor(0.9);
    std::uintmax_t resume = StopAndDrain();
    PlayFor(0.4);
    std::vector<std::int16_t> s = Finish();
    EXPECT_TRUE(SilentBefore(s, resume)) << "still sounding after Stop";
    std::size_t onset = FirstSound(s, Index(resume), s.size());
    EXPECT_NEAR(PitchHz(s, onset + Index(Seconds(0.03)), rate / 5), 440.0, 440 * 0.02);
}

// A reload of the unchanged file is a rewind. The notes cut at Stop leave a click-removal
// offset that fades below one step within a few milliseconds: at most 1 apart, while a play
// that did not start again would differ everywhere.
TEST_F(CaptureTest, ReloadPlaysFromTheBeginning)
{
    std::string tune = WriteModule(*modwriter::MakeDemoTune("pixel-quest"), dir.File("tune.mod"));
    ASSERT_EQ(BASSMOD_MusicLoad(0, tune.c_str(), 0, 0, loopFlags), 1);
    std::uintmax_t first = PlayFor(0.6);
    StopAndDrain();
    BASSMOD_MusicFree();
    ASSERT_EQ(BASSMOD_MusicLoad(0, tune.c_str(), 0, 0, loopFlags), 1);
    std::uintmax_t second = PlayFor(0.6);
    std::vector<std::int16_t> s = Finish();
    EXPECT_TRUE(SilentBefore(s, second)) << "the first play still sounded";

    std::size_t a = FirstSound(s, Index(first), Index(second)),
                b = FirstSound(s, Index(second), s.size());
    std::size_t span = Index(Seconds(0.2));
    ASSERT_LE(b + span, s.size());
    ASSERT_LE(a + span, Index(second));
    int widest = 0;
    for (std::size_t i = 0; i < span; ++i) widest = std::max(widest, std::abs(s[a + i] - s[b + i]));
    EXPECT_LE(widest, 1) << "the first 200 ms differ between the two plays";
}

// A file changed on disk (replaced, or rewritten in place with a new time) is decoded
// afresh, not rewound.
TEST_F(CaptureTest, ReloadOfAChangedFileDecodesItAgain)
{
    std::string path = dir.File("tone.mod"), replacement = dir.File("new.mod");
    const int pitches[] = {330, 880, 550};
    WriteModule(modwriter::MakeTone("330", pitches[0]), path);
    std::vector<std::uintmax_t> starts;
    for (int change = 0; change < 3; ++change) {
        if (change == 1) {  // another file put in its place
            WriteModule(modwriter::MakeTone("880", pitches[1]), replacement);
            std::filesystem::rename(replacement, path);
        } else if (change == 2) {  // the same file written over, a second later
            auto time = std::filesystem::last_write_time(path);
            WriteBytes(
                path, ReadBytes(WriteModule(modwriter::MakeTone("550", pitches[2]), replacement)));
            std::filesystem::last_write_time(path, time + std::chrono::seconds(1));
        }
        ASSERT_EQ(BASSMOD_MusicLoad(0, path.c_str(), 0, 0, loopFlags), 1);
        EXPECT_EQ(BASSMOD_MusicGetName(), std::to_string(pitches[change]));
        starts.push_back(PlayFor(0.3));
        BASSMOD_MusicStop();
        BASSMOD_MusicFree();
    }
    std::vector<std::int16_t> s = Finish();
    for (int change = 0; change < 3; ++change) {
        std::size_t onset = FirstSound(s, Index(starts[change]), s.size());
        EXPECT_NEAR(PitchHz(s, onset + Index(Seconds(0.03)), rate / 5), pitches[change],
            pitches[change] * 0.02)
            << "change " << change;
    }
}

// A one-pattern song: with the loop flag it goes on past its length; without it, it ends with a
// silent buffer after which the output waits.
TEST_F(CaptureTest, LoopFlagKeepsAOnePatternSongGoing)
{
    std::string tone = WriteModule(modwriter::MakeTone("Short", 330, 1), dir.File("short.mod"));
    struct Case {
        unsigned flags;
        bool soundsLater;
    } cases[] = {{loopFlags, true}, {BASSMOD_MUSIC_RAMPS, false}};
    const std::uintmax_t song = SongBytes(tone);
    std::vector<std::pair<std::uintmax_t, bool>> starts;
    for (const Case& c : cases) {
        ASSERT_EQ(BASSMOD_MusicLoad(0, tone.c_str(), 0, 0, c.flags), 1);
        std::uintmax_t start = Position();
        ASSERT_EQ(BASSMOD_MusicPlay(), 1);
        if (c.soundsLater) {
            EXPECT_TRUE(WaitForCapture(capture, start + song + 3 * bufferBytes));
            StopAndDrain();
        } else {
            EXPECT_TRUE(WaitForSilenceAfter(start + song))
                << "the song without the loop flag did not end";
        }
        BASSMOD_MusicFree();
        starts.push_back({start, c.soundsLater});
    }
    std::vector<std::int16_t> s = Finish();
    for (auto [start, soundsLater] : starts) {
        std::size_t onset = FirstSound(s, Index(start), s.size());
        ASSERT_LE(onset, Index(start + 2 * bufferBytes)) << "no sound after Play at byte " << start;
        std::size_t from = onset + Index(song + bufferBytes),
                    to = onset + Index(song + 2 * bufferBytes);
        bool sounds = FirstSound(s, from, to) < std::min(to, s.size());
        EXPECT_EQ(sounds, soundsLater) << "play starting at byte " << start;
    }
}

// What libopenmpt renders from the file's first subsong, without dither, at the separation
// the layer picks for the format (60 % for the Amiga family, 100 % for the rest), from the
// start or from a point sought with the notes playing there.
std::vector<std::int16_t> Reference(
    const std::string& bytes, int separation, std::size_t frames, double fromSeconds = 0)
{
    openmpt_module* module
        = openmpt_module_create_from_memory2(bytes.data(), bytes.size(), openmpt_log_func_silent,
            nullptr, openmpt_error_func_ignore, nullptr, nullptr, nullptr, nullptr);
    EXPECT_NE(module, nullptr);
    std::vector<std::int16_t> out(2 * frames);
    if (!module) return out;
    openmpt_module_select_subsong(module, 0);
    openmpt_module_set_repeat_count(module, -1);
    openmpt_module_ctl_set_integer(module, "dither", 0);
    openmpt_module_set_render_param(
        module, OPENMPT_MODULE_RENDER_STEREOSEPARATION_PERCENT, separation);
    openmpt_module_ctl_set_boolean(module, "seek.sync_samples", 1);
    if (fromSeconds > 0) openmpt_module_set_position_seconds(module, fromSeconds);
    openmpt_module_read_interleaved_stereo(module, rate, frames, out.data());
    openmpt_module_destroy(module);
    return out;
}

TEST_F(CaptureTest, OutputIsTheDecodersWithTheFormatsSeparation)
{
    struct Case {
        const char* file;
        int separation;
    } cases[] = {
        {"/tecnoballz-data/root/usr/share/games/tecnoballz/musics/tecnoballz.mod", 60},    // MOD
        {"/tecnoballz-data/root/usr/share/games/tecnoballz/musics/area1-game2.mod", 100},  // XM
    };
    std::vector<std::uintmax_t> starts;
    for (const Case& c : cases) {
        std::string path = std::string(DEPS_DIR) + c.file;
        ASSERT_EQ(BASSMOD_MusicLoad(0, path.c_str(), 0, 0, loopFlags), 1) << path;
        starts.push_back(PlayFor(0.5));
        StopAndDrain();
        BASSMOD_MusicFree();
    }
    std::vector<std::int16_t> s = Finish();
    for (std::size_t i = 0; i < starts.size(); ++i) {
        SCOPED_TRACE(cases[i].file);
        std::size_t span = Index(Seconds(0.3));
        std::vector<std::int16_t> reference = Reference(
            ReadBytes(std::string(DEPS_DIR) + cases[i].file), cases[i].separation, span);
        std::size_t onset = FirstSound(s, Index(starts[i]), s.size());
        std::size_t referenceOnset = FirstSound(reference, 0, reference.size()) & ~std::size_t{1};
        onset &= ~std::size_t{1};  // whole frames
        ASSERT_LE(onset + span - referenceOnset, s.size());
        std::size_t differing = 0;
        for (std::size_t k = referenceOnset; k < span; ++k)
            differing += s[onset + k - referenceOnset] != reference[k];
        EXPECT_EQ(differing, 0u);
    }
}

// The samples from `at` in the capture equal the reference's from its first sound, for `span`
// samples (whole frames), at most `tolerance` apart: what is heard there is libopenmpt's own
// render.
void ExpectSameAsReference(const std::vector<std::int16_t>& heard, std::size_t at,
    const std::vector<std::int16_t>& reference, std::size_t span, int tolerance = 0)
{
    std::size_t onset = FirstSound(heard, at, heard.size()) & ~std::size_t{1};
    std::size_t referenceOnset = FirstSound(reference, 0, reference.size()) & ~std::size_t{1};
    ASSERT_LE(onset + span, heard.size());
    ASSERT_LE(referenceOnset + span, reference.size());
    std::size_t differing = 0, first = 0, last = 0;
    int widest = 0;
    for (std::size_t k = 0; k < span; ++k)
        if (int d = std::abs(heard[onset + k] - reference[referenceOnset + k]); d > tolerance) {
            if (differing++ == 0) first = k;
            last = k;
            widest = std::max(widest, d);
        }
    EXPECT_EQ(differing, 0u) << "from sample " << first << " to " << last << ", by up to "
                             << widest;
}

const char realMod[] = "/tecnoballz-data/root/usr/share/games/tecnoballz/musics/tecnoballz.mod";
constexpr int realModSeparation = 60;  // a MOD

// The volume scales what is heard, sample for sample, from the module loaded then on; a value
// past 100 changes nothing.
TEST_F(CaptureTest, VolumeScalesTheOutput)
{
    const std::string path = std::string(DEPS_DIR) + realMod;
    EXPECT_EQ(BASSMOD_GetVolume(), 100u);
    ASSERT_EQ(BASSMOD_SetVolume(30), 1);
    EXPECT_EQ(BASSMOD_SetVolume(101), 0);
    EXPECT_EQ(BASSMOD_GetVolume(), 30u);
    ASSERT_EQ(BASSMOD_MusicLoad(0, path.c_str(), 0, 0, loopFlags), 1);
    const std::uintmax_t start = PlayFor(0.5);
    StopAndDrain();
    std::vector<std::int16_t> heard = Finish();
    ASSERT_EQ(BASSMOD_SetVolume(100), 1);
    const std::size_t span = Index(Seconds(0.3));
    std::vector<std::int16_t> reference = Reference(ReadBytes(path), realModSeparation, span * 2);
    for (std::int16_t& sample : reference) sample = static_cast<std::int16_t>(sample * 30 / 100);
    ExpectSameAsReference(heard, Index(start), reference, span);
}

// A seek, stopped or paused, goes to the point libopenmpt renders from that time; the song's
// length is libopenmpt's, and the position read back is the one asked for (to a row).
TEST_F(CaptureTest, SeekPlaysWhatTheDecoderRendersFromThere)
{
    const std::string path = std::string(DEPS_DIR) + realMod, bytes = ReadBytes(path);
    ASSERT_EQ(BASSMOD_MusicLoad(0, path.c_str(), 0, 0, loopFlags), 1);
    const double length = BASSMOD_MusicGetLengthSeconds();
    EXPECT_GT(length, 20);
    // Paused, the notes cut at the seek leave a click-removal offset of at most one step, as
    // after a reload; a song never played seeks exactly.
    const struct {
        double seconds;
        bool playFirst;  // paused: played a while, then paused
        int tolerance;
    } seeks[] = {{7.5, false, 0}, {3.25, true, 1}, {length + 60, false, 0}};
    std::vector<std::uintmax_t> starts;
    for (const auto& seek : seeks) {
        if (seek.playFirst) {
            PlayFor(0.3);
            EXPECT_EQ(BASSMOD_MusicPause(), 1);
            EXPECT_TRUE(WaitForSilenceAfter(Position()));
        }
        EXPECT_EQ(BASSMOD_MusicSetPositionSeconds(seek.seconds), 1);
        // Past the end a looping song is back in its loop, short of the end.
        if (seek.seconds < length)
            EXPECT_NEAR(BASSMOD_MusicGetPositionSeconds(), seek.seconds, 0.2) << seek.seconds;
        else
            EXPECT_LT(BASSMOD_MusicGetPositionSeconds(), length - 1) << seek.seconds;
        starts.push_back(PlayFor(0.4));
        StopAndDrain();
    }
    std::vector<std::int16_t> s = Finish();
    const std::size_t span = Index(Seconds(0.3));
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(seeks[i].seconds);
        ExpectSameAsReference(s, Index(starts[i]),
            Reference(bytes, realModSeparation, span, seeks[i].seconds), span, seeks[i].tolerance);
    }
    // Past the end: at the end, where the loop starts the song again.
    EXPECT_LT(FirstSound(s, Index(starts[2]), s.size()), s.size())
        << "silent after a seek past the end";
}

// A looping song's position after its end is where it plays again: its loop, here from the
// second pattern on (a jump back to it ends the last); a seek past the end lands there too.
TEST_F(CaptureTest, PositionAfterTheEndIsInTheLoop)
{
    modwriter::Module module = modwriter::MakeTone("Loop", 440, 3);
    module.patterns[0].At(0, 0).period = 428;
    module.patterns[1].At(0, 0) = {214, 1, 0, 0};
    module.patterns[2].At(63, 1) = {0, 0, 0xB, 1};  // on to order 1 after the last row
    const std::string path = WriteModule(module, dir.File("loop.mod"));
    ASSERT_EQ(BASSMOD_MusicLoad(0, path.c_str(), 0, 0, loopFlags), 1);
    const double length = BASSMOD_MusicGetLengthSeconds(), loopStart = length / 3;
    ASSERT_GT(length, 1.5);
    PlayFor(length + 0.6);
    const double position = BASSMOD_MusicGetPositionSeconds();
    EXPECT_GT(position, loopStart + 0.3) << "length " << length;
    EXPECT_LT(position, length - 0.2) << "length " << length;
    StopAndDrain();
    EXPECT_EQ(BASSMOD_MusicSetPositionSeconds(length + 5), 1);
    EXPECT_NEAR(BASSMOD_MusicGetPositionSeconds(), loopStart, 0.05);
}

// Pause keeps the position: what sounds before the pause and after the resume, the silent
// buffer between left out, is the song as libopenmpt renders it without a break.
TEST_F(CaptureTest, PauseAndPlayGoOnWhereItPaused)
{
    const std::string path = std::string(DEPS_DIR) + realMod;
    ASSERT_EQ(BASSMOD_MusicLoad(0, path.c_str(), 0, 0, loopFlags), 1);
    const std::uintmax_t start = PlayFor(0.5);
    EXPECT_EQ(BASSMOD_MusicPause(), 1);
    EXPECT_TRUE(WaitForSilenceAfter(Position())) << "no silent buffer after Pause";
    const std::uintmax_t paused = Position();
    const double position = BASSMOD_MusicGetPositionSeconds();
    EXPECT_GT(position, 0.4);
    const std::uintmax_t resumed = PlayFor(0.5);
    EXPECT_GE(BASSMOD_MusicGetPositionSeconds(), position);
    std::vector<std::int16_t> s = Finish();
    std::vector<std::int16_t> heard(
        s.begin() + Index(start), s.begin() + Index(paused - bufferBytes));
    heard.insert(heard.end(), s.begin() + Index(resumed), s.end());
    const std::size_t span = Index(Seconds(0.9));
    ExpectSameAsReference(
        heard, 0, Reference(ReadBytes(path), realModSeparation, span + rate), span);
}

// Without the loop flag the song plays its two halves, 220 Hz then 440 Hz, and ends; Play
// then starts it again from the beginning, at 220 Hz, and not from where it ended.
TEST_F(CaptureTest, PlayAfterTheEndStartsAgain)
{
    std::string path = TwoPitches("halves.mod", 2);
    ASSERT_EQ(BASSMOD_MusicLoad(0, path.c_str(), 0, 0, BASSMOD_MUSIC_RAMPS), 1);
    std::uintmax_t first = Position(), song = SongBytes(path);
    ASSERT_EQ(BASSMOD_MusicPlay(), 1);
    ASSERT_TRUE(WaitForSilenceAfter(first + song)) << "the song did not end";
    std::uintmax_t again = PlayFor(0.3);
    std::vector<std::int16_t> s = Finish();

    std::size_t played = FirstSound(s, Index(first), s.size());
    EXPECT_NEAR(PitchHz(s, played + Index(song - Seconds(0.25)), rate / 5), 440.0, 440 * 0.02)
        << "the second half did not sound";
    EXPECT_TRUE(SilentBefore(s, again)) << "still sounding at the song's end";
    std::size_t onset = FirstSound(s, Index(again), s.size());
    EXPECT_LE(onset, Index(again + 2 * bufferBytes));
    EXPECT_NEAR(PitchHz(s, onset + Index(Seconds(0.03)), rate / 5), 220.0, 220 * 0.02)
        << "Play after the end did not start from the beginning";
}

}  // namespace
