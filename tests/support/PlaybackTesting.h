// Helpers for the music layer's tests: a private temp folder, modules written into it,
// and reading what SDL's disk driver captured (raw 16-bit stereo at 44100 Hz).
#pragma once

#include "AudioOutput.h"
#include "ModWriter.h"
#include "bassmod.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace playbacktest {

constexpr int rate = 44100;
constexpr int bufferBytes = bassmod::bufferFrames * 4;  // one buffer of the layer's output
// The program's flags.
constexpr unsigned loopFlags = BASSMOD_MUSIC_RAMPS | BASSMOD_MUSIC_LOOP | BASSMOD_MUSIC_POSRESET;

class TempDir {
public:
    TempDir()
    {
        std::string pattern
            = (std::filesystem::temp_directory_path() / "bassmod-test-XXXXXX").string();
        if (!mkdtemp(pattern.data())) ADD_FAILURE() << "cannot make a temp folder";
        path_ = pattern;
    }
    ~TempDir() { std::filesystem::remove_all(path_); }
    std::string File(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

inline std::string WriteModule(const modwriter::Module& module, const std::string& path)
{
    std::string error;
    EXPECT_TRUE(modwriter::Save(module, path, error)) << error;
    return path;
}

inline void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Output through the disk driver into `path`; the file's size is the stream position.
inline void UseDiskDriver(const std::string& path)
{
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", path.c_str(), 1);
}

inline std::uintmax_t CapturedBytes(const std::string& path)
{
    std::error_code error;
    std::uintmax_t size = std::filesystem::file_size(path, error);
    return error ? 0 : size;
}

// Polls until the capture holds `bytes` (the driver writes in real time); false on timeout.
inline bool WaitForCapture(
    const std::string& path, std::uintmax_t bytes, double timeoutSeconds = 30)
{
    auto deadline
        = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    while (CapturedBytes(path) < bytes) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

inline std::uintmax_t Seconds(double s) { return static_cast<std::uintmax_t>(s * rate) * 4; }

// The captured stream as interleaved samples; positions below are sample indexes (2 a frame).
inline std::vector<std::int16_t> ReadCapture(const std::string& path)
{
    std::string bytes = ReadBytes(path);
    std::vector<std::int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
}

inline std::size_t Index(std::uintmax_t bytePosition)
{
    return static_cast<std::size_t>(bytePosition / 2);
}

// First sample index in [from, to) above the noise floor, or `to` when all is silent.
inline std::size_t FirstSound(const std::vector<std::int16_t>& s, std::size_t from, std::size_t to)
{
    to = std::min(to, s.size());
    for (std::size_t i = from; i < to; ++i)
        if (std::abs(s[i]) > 8) return i;
    return to;
}

inline std::size_t LastSound(const std::vector<std::int16_t>& s, std::size_t from, std::size_t to)
{
    to = std::min(to, s.size());
    std::size_t last = from;
    for (std::size_t i = from; i < to; ++i)
        if (std::abs(s[i]) > 8) last = i + 1;
    return last;
}

// Pitch of the left channel over `frames` frames from sample index `from`, by rising
// zero crossings.
inline double PitchHz(const std::vector<std::int16_t>& s, std::size_t from, std::size_t frames)
{
    int crossings = 0;
    std::size_t first = 0, last = 0;
    for (std::size_t f = 1; f < frames && from + 2 * f < s.size(); ++f)
        if (s[from + 2 * (f - 1)] < 0 && s[from + 2 * f] >= 0) {
            if (crossings++ == 0) first = f;
            last = f;
        }
    return crossings < 2 ? 0 : (crossings - 1) * double(rate) / double(last - first);
}

}  // namespace playbacktest
