// Without any audio output the layer still loads modules and names them, and says why
// there is no sound in exactly one line on stderr, at the first Play: the output is opened
// only when something is to sound, so start-up never waits for a missing device.
#include "PlaybackTesting.h"
#include "bassmod.h"

#include <fcntl.h>

using namespace playbacktest;

namespace {

// Runs `body` with stderr going to a file; returns what was written there.
template <typename Body> std::string CaptureStderr(const std::string& path, Body body)
{
    std::fflush(stderr);
    int saved = dup(2);
    int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(file, 2);
    close(file);
    body();
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    return ReadBytes(path);
}

struct Driver {
    const char* what;
    const char* driver;
    const char* diskFile;    // SDL_DISKAUDIOFILE, relative to the temp folder
    const char* alsaConfig;  // ALSA_CONFIG_PATH, relative to the temp folder
};

void PrintTo(const Driver& driver, std::ostream* out) { *out << driver.what; }

class NoOutputTest : public ::testing::TestWithParam<Driver> { };

TEST_P(NoOutputTest, LoadsAndNamesWithOneLineOfReason)
{
    TempDir dir;
    const Driver& d = GetParam();
    setenv("SDL_AUDIODRIVER", d.driver, 1);
    if (d.diskFile) setenv("SDL_DISKAUDIOFILE", dir.File(d.diskFile).c_str(), 1);
    if (d.alsaConfig) {
        WriteBytes(dir.File(d.alsaConfig), "# no devices at all\n");
        setenv("ALSA_CONFIG_PATH", dir.File(d.alsaConfig).c_str(), 1);
    }
    std::string tone = WriteModule(modwriter::MakeTone("Still Named", 440), dir.File("t.mod"));
    std::string beforePlay = CaptureStderr(dir.File("before.txt"), [&] {
        EXPECT_EQ(BASSMOD_Init(-1, rate, BASSMOD_DEVICE_NOVOL), 1);
        EXPECT_EQ(BASSMOD_MusicLoad(0, tone.c_str(), 0, 0, loopFlags), 1);
        EXPECT_STREQ(BASSMOD_MusicGetName(), "Still Named");
    });
    EXPECT_EQ(beforePlay, "");
    std::string errors = CaptureStderr(dir.File("stderr.txt"), [&] {
        EXPECT_EQ(BASSMOD_MusicPlay(), 1);
        EXPECT_EQ(BASSMOD_MusicStop(), 1);
        BASSMOD_MusicFree();
        EXPECT_EQ(BASSMOD_MusicGetName(), nullptr);
        EXPECT_EQ(BASSMOD_MusicLoad(0, tone.c_str(), 0, 0, loopFlags), 1);
        EXPECT_EQ(BASSMOD_MusicPlay(), 1);
        BASSMOD_Free();
    });
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
    EXPECT_EQ(errors.rfind("bassmod: ", 0), 0u) << errors;
}

INSTANTIATE_TEST_SUITE_P(Drivers, NoOutputTest,
    ::testing::Values(Driver{"UnknownDriver", "no-such-driver", nullptr, nullptr},
        Driver{"DiskIntoMissingFolder", "disk", "missing/capture.raw", nullptr},
        Driver{"AlsaWithoutDevices", "alsa", nullptr, "asound.conf"}),
    [](const ::testing::TestParamInfo<Driver>& testCase) { return testCase.param.what; });

}  // namespace
