// Load, Play, Stop, Free and re-initialisation in quick random order while SDL's audio
// thread renders: run under ThreadSanitizer, any data race fails it.
#include "PlaybackTesting.h"
#include "bassmod.h"

using namespace playbacktest;

TEST(StressTest, RapidCallsWhileTheAudioThreadRenders) {
  TempDir dir;
  // Set before the first BASSMOD_Init, so that SDL picks the driver that needs no sound hardware.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  std::vector<std::string> modules = {
      WriteModule(modwriter::MakeTone("Tone", 440), dir.File("tone.mod")),
      WriteModule(*modwriter::MakeDemoTune("midnight-drive"), dir.File("drive.mod")),
      WriteModule(*modwriter::MakeDemoTune("neon-pulse", 16), dir.File("wide.mod")),
  };
  WriteBytes(dir.File("bad.mod"), "not a module");
  modules.push_back(dir.File("bad.mod"));

  // The fixed seed repeats the picks; thread timing and the number of rounds still vary.
  std::uint32_t state = 7;
  // The low bits of this generator have short periods (the lowest just alternates), so eight are
  // dropped before the modulo. n must not be 0.
  auto next = [&](std::size_t n) { return ((state = state * 1664525u + 1013904223u) >> 8) % n; };
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  int rounds = 0;
  // The deadline is checked only between sessions, not inside a batch of 200 rounds.
  for (int init = 0; std::chrono::steady_clock::now() < end; ++init) {
    ASSERT_EQ(BASSMOD_Init(-1, rate, BASSMOD_DEVICE_NOVOL), 1);
    for (int i = 0; i < 200; ++i, ++rounds) {
      switch (next(6)) {
        // Two picks in six load; this one frees the old music first.
        case 0: BASSMOD_MusicFree(); [[fallthrough]];
        case 1: BASSMOD_MusicLoad(0, modules[next(modules.size())].c_str(), 0, 0, next(2) ? loopFlags : 0); break;
        case 2: case 3: BASSMOD_MusicPlay(); break;
        case 4: BASSMOD_MusicStop(); break;
        case 5: {
          const char* title = BASSMOD_MusicGetName();
          if (title) {
            EXPECT_GT(std::strlen(title), 0u);
          }
          break;
        }
      }
      if (next(4) == 0) std::this_thread::sleep_for(std::chrono::milliseconds(next(8)));
    }
    // No stop comes first, so shutdown can meet a module still playing.
    BASSMOD_Free();
  }
  EXPECT_GT(rounds, 0);
}
