// BASSMOD_MusicSetAttribute, heard in what the layer really outputs (SDL's disk driver): the
// gain, the stereo separation, the filter and the Amiga resampler each change the sound of the
// playing module within a few buffers, values out of range change nothing, and every load
// starts with the layer's own sound again.
#include "PlaybackTesting.h"
#include "bassmod.h"

#include <cmath>
#include <functional>

using namespace playbacktest;

namespace {

// What a stretch of the capture sounds like: each channel's RMS, and the RMS of the left
// channel's sample-to-sample steps against its own (about 0.063 for a clean 440 Hz sine at
// 44100 Hz, 0.10 for the tone's sample played without interpolation, 0.088 through Paula).
struct Heard {
    double left = 0, right = 0, roughness = 0;
};

Heard Listen(const std::vector<std::int16_t>& s, std::size_t from, std::size_t frames)
{
    double l = 0, r = 0, steps = 0;
    for (std::size_t f = 0; f < frames; ++f) {
        double left = s[from + 2 * f], right = s[from + 2 * f + 1];
        l += left * left;
        r += right * right;
        if (f > 0) {
            double step = left - s[from + 2 * (f - 1)];
            steps += step * step;
        }
    }
    const double count = static_cast<double>(frames);
    return {std::sqrt(l / count), std::sqrt(r / count), std::sqrt(steps / l)};
}

class SoundAttributeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        UseDiskDriver(capture);
        ASSERT_EQ(BASSMOD_Init(-1, rate, BASSMOD_DEVICE_NOVOL), 1);
        WriteModule(modwriter::MakeTone("A440", 440), tone);
    }
    void TearDown() override { BASSMOD_Free(); }
    // What sounds from a little after now: the buffers already on their way are let by.
    Heard ListenFromNow()
    {
        // The size may be read in the middle of a write: from a whole frame on.
        std::uintmax_t from = CapturedBytes(capture) / 4 * 4 + 3 * bufferBytes;
        constexpr double seconds = 0.3;
        EXPECT_TRUE(WaitForCapture(capture, from + Seconds(seconds)));
        return Listen(ReadCapture(capture), Index(from), Seconds(seconds) / 4);
    }
    TempDir dir;
    std::string capture = dir.File("capture.raw");
    std::string tone = dir.File("a440.mod");
};

struct AttributeCase {
    const char* what;
    unsigned attrib;
    int value;
    std::function<void(const Heard& before, const Heard& now)> expect;
};

const AttributeCase attributeCases[] = {
    {"gain -10 dB", BASSMOD_ATTRIB_GAIN, -1000,
        [](const Heard& before, const Heard& now) {
            EXPECT_NEAR(now.left / before.left, std::pow(10, -0.5), 0.01);
            EXPECT_NEAR(now.right / before.right, std::pow(10, -0.5), 0.01);
        }},
    {"gain +6 dB", BASSMOD_ATTRIB_GAIN, 600,
        [](const Heard& before, const Heard& now) {
            EXPECT_NEAR(now.left / before.left, std::pow(10, 0.3), 0.02);
        }},
    {"no stereo separation", BASSMOD_ATTRIB_PANSEP, 0,
        [](const Heard& before, const Heard& now) {
            EXPECT_GT(before.left, 1.5 * before.right) << "the tone's channel is not to the left";
            EXPECT_NEAR(now.left / now.right, 1.0, 0.01);
        }},
    {"full stereo separation", BASSMOD_ATTRIB_PANSEP, 100,
        [](const Heard& before, const Heard& now) {
            EXPECT_GT(now.left / now.right, 1.4 * before.left / before.right);
        }},
    {"no interpolation", BASSMOD_ATTRIB_INTERPOLATION, 1,
        [](const Heard& before, const Heard& now) {
            EXPECT_LT(before.roughness, 0.065);
            EXPECT_GT(now.roughness, 1.4 * before.roughness);
        }},
    {"the Amiga resampler over no interpolation", BASSMOD_ATTRIB_AMIGA, 1,
        [](const Heard& before, const Heard& now) {
            // `before` is stepped (no interpolation, set first): Paula's output is smoother,
            // though not as smooth as the sinc filter's.
            EXPECT_GT(before.roughness, 0.09);
            EXPECT_LT(now.roughness, before.roughness - 0.008);
            EXPECT_GT(now.roughness, 0.07);
        }},
};

TEST_F(SoundAttributeTest, EachAttributeIsHeardAndALoadStartsAfresh)
{
    ASSERT_EQ(BASSMOD_MusicLoad(0, tone.c_str(), 0, 0, loopFlags), 1);
    ASSERT_EQ(BASSMOD_MusicPlay(), 1);
    const Heard own = ListenFromNow();
    for (const AttributeCase& c : attributeCases) {
        SCOPED_TRACE(c.what);
        // The Amiga resampler shows best against a stepped waveform.
        if (c.attrib == BASSMOD_ATTRIB_AMIGA) {
            ASSERT_EQ(BASSMOD_MusicSetAttribute(BASSMOD_ATTRIB_INTERPOLATION, 1), 1);
        }
        Heard before = ListenFromNow();
        ASSERT_EQ(BASSMOD_MusicSetAttribute(c.attrib, c.value), 1);
        c.expect(before, ListenFromNow());
        // Loading the same file again rewinds the module kept aside: its sound is the layer's.
        ASSERT_EQ(BASSMOD_MusicLoad(0, tone.c_str(), 0, 0, loopFlags), 1);
        ASSERT_EQ(BASSMOD_MusicPlay(), 1);
        Heard again = ListenFromNow();
        EXPECT_NEAR(again.left / own.left, 1.0, 0.01);
        EXPECT_NEAR(again.right / own.right, 1.0, 0.01);
        EXPECT_NEAR(again.roughness, own.roughness, 0.01);
    }
}

TEST_F(SoundAttributeTest, ValuesOutOfRangeChangeNothing)
{
    EXPECT_EQ(BASSMOD_MusicSetAttribute(BASSMOD_ATTRIB_GAIN, -500), 0) << "without a module";
    ASSERT_EQ(BASSMOD_MusicLoad(0, tone.c_str(), 0, 0, loopFlags), 1);
    ASSERT_EQ(BASSMOD_MusicPlay(), 1);
    const Heard own = ListenFromNow();
    const struct {
        unsigned attrib;
        int value;
    } refused[]
        = {{BASSMOD_ATTRIB_GAIN, 4001}, {BASSMOD_ATTRIB_GAIN, -10001}, {BASSMOD_ATTRIB_PANSEP, 201},
            {BASSMOD_ATTRIB_PANSEP, -2}, {BASSMOD_ATTRIB_INTERPOLATION, 3},
            {BASSMOD_ATTRIB_INTERPOLATION, 0}, {BASSMOD_ATTRIB_AMIGA, 2}, {99, 0}};
    for (const auto& r : refused)
        EXPECT_EQ(BASSMOD_MusicSetAttribute(r.attrib, r.value), 0) << r.attrib << " " << r.value;
    Heard now = ListenFromNow();
    EXPECT_NEAR(now.left / own.left, 1.0, 0.01);
    EXPECT_NEAR(now.right / own.right, 1.0, 0.01);
    BASSMOD_MusicFree();
    EXPECT_EQ(BASSMOD_MusicSetAttribute(BASSMOD_ATTRIB_GAIN, 0), 0) << "after the module's free";
}

}  // namespace
