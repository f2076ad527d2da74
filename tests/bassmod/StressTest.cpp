// Load, Play, Stop, Free and re-initialisation in quick random order while SDL's audio
// thread renders (into the disk driver's file, which shows that it did): every call's result
// and the title are checked against what was called before; under ThreadSanitizer any data
// race fails it as well.
#include "PlaybackTesting.h"
#include "bassmod.h"

using namespace playbacktest;

TEST(StressTest, RapidCallsWhileTheAudioThreadRenders)
{
    TempDir dir;
    const std::string capture = dir.File("capture.raw");
    UseDiskDriver(capture);
    struct File {
        std::string path;
        std::string title;  // empty: not a module, so it does not load
    };
    std::vector<File> files;
    for (const modwriter::Module& module :
        {modwriter::MakeTone("Tone", 440), *modwriter::MakeDemoTune("midnight-drive"),
            *modwriter::MakeDemoTune("neon-pulse", 16)}) {
        std::string path = dir.File(std::to_string(files.size()) + ".mod");
        files.push_back({WriteModule(module, path), module.title});
    }
    WriteBytes(dir.File("bad.mod"), "not a module");
    files.push_back({dir.File("bad.mod"), ""});

    std::uint32_t state = 7;
    auto next = [&](std::size_t n) { return ((state = state * 1664525u + 1013904223u) >> 8) % n; };
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    int rounds = 0;
    std::uintmax_t rendered = 0;  // bytes the audio thread wrote, over all initialisations
    bool heard = false;           // and whether a module sounded in them
    for (int init = 0; std::chrono::steady_clock::now() < end; ++init) {
        ASSERT_EQ(BASSMOD_Init(-1, rate, BASSMOD_DEVICE_NOVOL), 1);
        const File* loaded = nullptr;  // what the layer holds now
        for (int i = 0; i < 200; ++i, ++rounds) {
            switch (next(6)) {
            case 0:
                BASSMOD_MusicFree();
                loaded = nullptr;
                [[fallthrough]];
            case 1: {
                const File& file = files[next(files.size())];
                int result = BASSMOD_MusicLoad(0, file.path.c_str(), 0, 0, next(2) ? loopFlags : 0);
                ASSERT_EQ(result, file.title.empty() ? 0 : 1)
                    << "load of " << file.path << ", call " << rounds;
                loaded = result ? &file : nullptr;
                break;
            }
            case 2:
            case 3:
                ASSERT_EQ(BASSMOD_MusicPlay(), loaded ? 1 : 0) << "play, call " << rounds;
                break;
            case 4:
                ASSERT_EQ(BASSMOD_MusicStop(), loaded ? 1 : 0) << "stop, call " << rounds;
                break;
            case 5: {
                const char* title = BASSMOD_MusicGetName();
                if (loaded) {
                    ASSERT_NE(title, nullptr) << "call " << rounds;
                    ASSERT_EQ(std::string(title), loaded->title) << "call " << rounds;
                } else {
                    ASSERT_EQ(title, nullptr) << "call " << rounds;
                }
                break;
            }
            }
            if (next(4) == 0) std::this_thread::sleep_for(std::chrono::milliseconds(next(8)));
        }
        const char* title = BASSMOD_MusicGetName();
        ASSERT_EQ(title ? std::string(title) : "(none)", loaded ? loaded->title : "(none)")
            << "the title after the last load, round " << init;
        // Each initialisation opens the output, and with it the capture file, afresh.
        const std::vector<std::int16_t> samples = ReadCapture(capture);
        rendered += samples.size() * 2;
        heard = heard || FirstSound(samples, 0, samples.size()) < samples.size();
        BASSMOD_Free();
        ASSERT_EQ(BASSMOD_MusicGetName(), nullptr) << "a title survived BASSMOD_Free";
    }
    // Without the audio thread rendering the modules, the calls above would prove nothing.
    EXPECT_GT(rendered, 0u) << "the audio thread rendered nothing during " << rounds << " calls";
    EXPECT_TRUE(heard) << "no module sounded during " << rounds << " calls";
}
