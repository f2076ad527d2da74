// The module writer: the MOD layout it writes, the limits it refuses, the tone's pitch and
// the demo tunes as libopenmpt reads them (rendered offline, no audio device).
#include "PlaybackTesting.h"

#include <cmath>
#include <libopenmpt/libopenmpt.h>
#include <set>

using namespace playbacktest;

namespace {

// Builds modules with modwriter, encodes them and checks the bytes at their fixed offsets, or
// opens them with libopenmpt to measure title, duration and rendered sound. Image does the
// encoding for the tests that expect success, and its bytes go to an OpenedModule, which owns the
// libopenmpt handle until the end of its scope. The handle is null when the bytes do not load, so
// tests assert it before they read or render.
struct OpenedModule {
    explicit OpenedModule(const std::vector<std::uint8_t>& image)
        : module(
            openmpt_module_create_from_memory2(image.data(), image.size(), openmpt_log_func_silent,
                nullptr, openmpt_error_func_ignore, nullptr, nullptr, nullptr, nullptr))
    { }
    ~OpenedModule() { openmpt_module_destroy(module); }
    std::string Meta(const char* key) const
    {
        const char* value = openmpt_module_get_metadata(module, key);
        // Copied first, because the text belongs to libopenmpt and has to be given back through
        // openmpt_free_string.
        std::string text = value;
        openmpt_free_string(value);
        return text;
    }
    std::vector<std::int16_t> Render(double seconds)
    {
        std::vector<std::int16_t> out(static_cast<std::size_t>(seconds * rate) * 2);
        // The call counts frames, the vector single values: 0.5 s at 44100 Hz is 22050 frames in
        // 44100 values. It returns the frames really rendered, fewer if the song ends first, and
        // the vector is cut to those.
        out.resize(
            2 * openmpt_module_read_interleaved_stereo(module, rate, out.size() / 2, out.data()));
        return out;
    }
    openmpt_module* module;
};

std::vector<std::uint8_t> Image(const modwriter::Module& module)
{
    std::string error;
    auto image = modwriter::Encode(module, error);
    EXPECT_TRUE(image) << error;
    // A failed encoding is recorded above but does not stop the test; the caller goes on with an
    // empty image.
    return image.value_or(std::vector<std::uint8_t>{});
}

TEST(ModWriter, WritesTheProTrackerLayout)
{
    std::vector<std::uint8_t> image
        = Image(modwriter::MakeTone("A title longer than twenty", 440, 2));
    EXPECT_EQ(std::string(image.begin(), image.begin() + 20), "A title longer than ");
    EXPECT_EQ(std::string(image.begin() + 1080, image.begin() + 1084), "M.K.");
    EXPECT_EQ(image[950], 2) << "song length";
    // The length follows the 20-byte title and the sample's 22-byte name, as a big-endian count of
    // two-byte words: bytes 1 and 0 mean 256 words, 512 bytes.
    std::size_t sampleBytes = 2 * (image[42] << 8 | image[43]);
    // Two patterns of 64 rows, 4 channels and 4 bytes a cell take 2048 bytes, so the sample data
    // starts at 3132.
    EXPECT_EQ(image.size(), 1084 + 2 * 64 * 4 * 4 + sampleBytes);
    EXPECT_EQ(image[20 + 22 + 3], 64) << "volume of sample 1";

    modwriter::Module wide = *modwriter::MakeDemoTune("neon-pulse", 32);
    std::vector<std::uint8_t> wideImage = Image(wide);
    EXPECT_EQ(std::string(wideImage.begin() + 1080, wideImage.begin() + 1084), "32CH");
    OpenedModule opened(wideImage);
    ASSERT_NE(opened.module, nullptr);
    EXPECT_EQ(openmpt_module_get_num_channels(opened.module), 32);
}

TEST(ModWriter, RefusesWhatTheFormatCannotHold)
{
    // Each case spoils a fresh tone in one place, so a refusal can be traced to that change. An
    // odd length, for one, cannot be written as a count of two-byte words.
    auto broken = [](auto change) {
        modwriter::Module module = modwriter::MakeTone("t", 440);
        change(module);
        return module;
    };
    struct Case {
        const char* what;
        modwriter::Module module;
    } cases[] = {
        {"odd sample length", broken([](auto& m) { m.samples[0].data.push_back(0); })},
        {"loop past the end", broken([](auto& m) { m.samples[0].loopStart = 2; })},
        {"missing pattern", broken([](auto& m) { m.order.push_back(9); })},
        {"no song", broken([](auto& m) { m.order.clear(); })},
        {"33 channels", broken([](auto& m) { m.channels = 33; })},
        {"sample number", broken([](auto& m) { m.patterns[0].At(1, 0).sample = 5; })},
    };
    for (Case& c : cases) {
        std::string error;
        EXPECT_FALSE(modwriter::Encode(c.module, error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
}

TEST(ModWriter, TitlesFromUtf8ToLatin1)
{
    const struct {
        const char* utf8;
        const char* latin1;
    } cases[] = {
        {"Tone Caf\xC3\xA9", "Tone Caf\xE9"},
        {"\xE2\x82\xAC \xE2\x98\x83", "? ?"},  // beyond Latin-1
        {"caf\xE9 \xFF", "caf\xE9 \xFF"},      // Latin-1 already: kept
        {"cut \xE2\x82", "cut \xE2\x82"},      // not UTF-8: kept byte for byte
    };
    // A character beyond Latin-1 becomes one question mark, not one per byte: the seven bytes of
    // the second case shrink to three.
    for (const auto& c : cases) EXPECT_EQ(modwriter::Utf8ToLatin1(c.utf8), c.latin1) << c.utf8;
}

TEST(ModWriter, ToneSoundsAtItsPitchAndLoops)
{
    for (double hz : {110.0, 440.0, 1234.5, 3000.0}) {
        OpenedModule tone(Image(modwriter::MakeTone("tone", hz)));
        ASSERT_NE(tone.module, nullptr);
        EXPECT_NEAR(openmpt_module_get_duration_seconds(tone.module), 0.627, 0.01);
        std::vector<std::int16_t> s = tone.Render(0.5);
        // Measured from 0.05 s in, past the very start. The tolerance of 0.5 % is 2.2 Hz at 440
        // Hz, far less than a semitone.
        EXPECT_NEAR(PitchHz(s, Index(Seconds(0.05)), rate / 4), hz, hz * 0.005) << hz;
    }
}

TEST(ModWriter, DemoTunesAreDistinctFullPieces)
{
    std::set<std::string> titles;
    ASSERT_GE(modwriter::DemoTunes().size(), 8u);
    for (const modwriter::TuneInfo& info : modwriter::DemoTunes()) {
        SCOPED_TRACE(info.name);
        std::optional<modwriter::Module> tune = modwriter::MakeDemoTune(info.name);
        ASSERT_TRUE(tune);
        EXPECT_EQ(Image(*tune), Image(*modwriter::MakeDemoTune(info.name))) << "not deterministic";
        titles.insert(info.title);
        EXPECT_GE(tune->patterns.size(), 4u);
        EXPECT_GE(tune->samples.size(), 3u);
        // Every channel plays notes in every pattern: melody, bass line and beat throughout.
        for (const modwriter::Pattern& pattern : tune->patterns)
            for (int channel = 0; channel < 4; ++channel) {
                int notes = 0;
                // A period of 0 is a cell without a note, so each comparison adds 1 only for a
                // note.
                for (int row = 0; row < modwriter::rowsPerPattern; ++row)
                    notes += pattern.At(row, channel).period != 0;
                EXPECT_GE(notes, 4) << "channel " << channel;
            }
        OpenedModule opened(Image(*tune));
        ASSERT_NE(opened.module, nullptr);
        EXPECT_EQ(opened.Meta("title"), info.title);
        double seconds = openmpt_module_get_duration_seconds(opened.module);
        EXPECT_GT(seconds, 15);
        EXPECT_LT(seconds, 70);
        std::vector<std::int16_t> s = opened.Render(seconds);
        double energy = 0;
        int clipped = 0;
        for (std::int16_t v : s) {
            // Summed as double: a full-scale square is about 1.07 thousand million, and two of
            // them would overflow an int.
            energy += double(v) * v;
            clipped += std::abs(v) >= 32767;
        }
        double rms = std::sqrt(energy / static_cast<double>(s.size()));
        EXPECT_GT(rms, 1000) << "too quiet";
        // At most one value in a thousand may touch full scale: 20 s of stereo at 44100 Hz has
        // 1764000 values, so fewer than 1764.
        EXPECT_LT(clipped, static_cast<int>(s.size() / 1000)) << "clips";
    }
    // The set drops repeats, so equal sizes mean that no two tunes share a title.
    EXPECT_EQ(titles.size(), modwriter::DemoTunes().size());
    EXPECT_FALSE(modwriter::MakeDemoTune("no-such-tune"));
}

}  // namespace
