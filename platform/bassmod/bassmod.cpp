// The BASSMOD functions: the layer's state in one struct, shared with SDL's audio thread
// under one mutex. Start at BASSMOD_Init; the audio thread's side is FillOutput.
#include "bassmod.h"

#include <libopenmpt/libopenmpt.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

#include "AudioOutput.h"
#include "Decoder.h"

namespace bassmod {

namespace {

struct Player {
  ~Player();
  // Guarded by `lock`: what the audio thread reads and writes.
  std::mutex lock;
  std::condition_variable wake;  // the audio thread sleeps on it while nothing sounds
  Module module;
  bool playing = false;
  bool ended = false;           // a song without the loop flag has played to its end
  bool lastBufferSilent = true;
  bool closing = false;         // the output is being closed: the audio thread must not sleep
  int frequency = 44100;

  // The calling thread's alone.
  bool initialised = false;
  std::unique_ptr<AudioOutput> output;
  std::string title;
  bool loaded = false;
};

Player player;

// A waiting audio thread still hands SDL a buffer of silence this often, so that an SDL_Quit
// that closes the device behind the layer's back is not kept waiting for ever.
constexpr auto idleWake = std::chrono::seconds(1);

// On SDL's audio thread. After Stop (or before the first Play) one buffer of silence lets the
// last sound out, then the thread waits here until Play or closing.
void FillOutput(void* user, std::int16_t* frames, int frameCount) {
  Player& p = *static_cast<Player*>(user);
  std::unique_lock<std::mutex> guard(p.lock);
  bool waitedLong = false;
  for (;;) {
    if (p.closing) break;
    if (p.playing && p.module) {
      std::size_t done = openmpt_module_read_interleaved_stereo(p.module.get(), p.frequency,
                                                                frameCount, frames);
      if (done > 0) {
        std::memset(frames + 2 * done, 0, (frameCount - done) * 4);
        p.lastBufferSilent = false;
        return;
      }
      p.playing = false;
      p.ended = true;
    }
    if (!p.lastBufferSilent || waitedLong) break;
    waitedLong = p.wake.wait_for(guard, idleWake) == std::cv_status::timeout;
  }
  std::memset(frames, 0, static_cast<std::size_t>(frameCount) * 4);
  p.lastBufferSilent = true;
}

void CloseOutput(Player& p) {
  if (!p.output) return;
  {
    std::lock_guard<std::mutex> guard(p.lock);
    p.closing = true;
  }
  p.wake.notify_all();
  p.output.reset();  // joins the audio thread, which no longer waits
  std::lock_guard<std::mutex> guard(p.lock);
  p.closing = false;
  p.lastBufferSilent = true;
}

Player::~Player() { CloseOutput(*this); }

// Replaces the loaded module (or clears it); the old one is destroyed outside the lock.
void SwapModule(Player& p, Module next) {
  {
    std::lock_guard<std::mutex> guard(p.lock);
    std::swap(p.module, next);
    p.playing = false;
    p.ended = false;
  }
  p.title.clear();
  p.loaded = false;
}

}  // namespace

}  // namespace bassmod

using bassmod::player;

int BASSMOD_Init(int device, unsigned int frequency, unsigned int /*flags: volume never touched*/) {
  if (player.initialised) return player.output != nullptr;
  player.initialised = true;
  if (frequency < 8000 || frequency > 192000) {
    std::fprintf(stderr, "bassmod: no sound output (%u Hz is not a usable rate)\n", frequency);
    return 0;
  }
  {
    std::lock_guard<std::mutex> guard(player.lock);
    player.frequency = static_cast<int>(frequency);
  }
  if (device == 0) return 1;  // "no sound": loading and titles only
  std::string error;
  player.output = bassmod::AudioOutput::Open(device, static_cast<int>(frequency),
                                             bassmod::FillOutput, &player, error);
  if (!player.output) {
    std::fprintf(stderr, "bassmod: no sound output (%s); modules load but stay silent\n",
                 error.c_str());
    return 0;
  }
  return 1;
}

int BASSMOD_MusicLoad(int fromMemory, const char* file, unsigned int offset, unsigned int length,
                      unsigned int flags) {
  bassmod::Module module;
  if (fromMemory) {
    if (file && length > 0) module = bassmod::OpenModule(file + offset, length, flags);
  } else {
    std::vector<char> bytes;
    if (bassmod::ReadModuleFile(file, offset, length, bytes))
      module = bassmod::OpenModule(bytes.data(), bytes.size(), flags);
  }
  if (!module) {
    bassmod::SwapModule(player, nullptr);
    return 0;
  }
  std::string title = bassmod::ModuleTitle(module.get());
  bassmod::SwapModule(player, std::move(module));
  player.title = std::move(title);
  player.loaded = true;
  return 1;
}

const char* BASSMOD_MusicGetName(void) { return player.loaded ? player.title.c_str() : nullptr; }

int BASSMOD_MusicPlay(void) {
  if (!player.loaded) return 0;
  {
    std::lock_guard<std::mutex> guard(player.lock);
    if (player.ended) {  // a finished song plays again from its start
      openmpt_module_set_position_seconds(player.module.get(), 0);
      player.ended = false;
    }
    player.playing = true;
  }
  player.wake.notify_all();
  return 1;
}

int BASSMOD_MusicStop(void) {
  if (!player.loaded) return 0;
  std::lock_guard<std::mutex> guard(player.lock);
  player.playing = false;
  return 1;
}

void BASSMOD_MusicFree(void) { bassmod::SwapModule(player, nullptr); }

void BASSMOD_Free(void) {
  bassmod::CloseOutput(player);
  bassmod::SwapModule(player, nullptr);
  player.initialised = false;
}
