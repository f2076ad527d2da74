// The module writer: builds ProTracker MOD files from code (title, synthetic samples, patterns,
// song order), for tests and for the demo tunes. Start at Module and Encode; tunes in
// DemoTunes.cpp.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace modwriter {

constexpr int rowsPerPattern = 64;
constexpr int maxSamples = 31;
constexpr int maxChannels = 32;
constexpr int maxPatterns = 64;
constexpr std::size_t maxSampleBytes = 131070;  // 65535 words
constexpr std::size_t titleBytes = 20;

// Paula's clock over two: a sample played at period p advances amigaClock / p bytes a second.
constexpr double amigaClock = 3546894.6;

// One cell of a pattern: period 0 means no note, sample 0 means no sample change.
struct Cell {
    std::uint16_t period = 0;
    std::uint8_t sample = 0;  // 1..31
    std::uint8_t effect = 0;  // 0x0..0xF
    std::uint8_t param = 0;
};

struct Pattern {
    explicit Pattern(int channelCount)
        : channels(channelCount), cells(rowsPerPattern * channelCount)
    { }
    Cell& At(int row, int channel) { return cells[row * channels + channel]; }
    const Cell& At(int row, int channel) const { return cells[row * channels + channel]; }
    int channels;
    std::vector<Cell> cells;
};

struct Sample {
    std::string name;               // at most 22 bytes are kept
    std::vector<std::int8_t> data;  // even length, at most maxSampleBytes
    std::uint8_t volume = 64;       // 0..64
    std::uint8_t finetune = 0;      // 0..15 (signed nibble)
    std::size_t loopStart = 0;      // bytes, even; loopLength 0 = no loop
    std::size_t loopLength = 0;
};

struct Module {
    std::string title;            // bytes as stored: at most 20 are kept
    int channels = 4;             // 4 writes "M.K.", others "xCHN" / "xxCH"
    std::vector<Sample> samples;  // sample n of the cells is samples[n - 1]
    std::vector<Pattern> patterns;
    std::vector<std::uint8_t> order;  // 1..128 pattern numbers
};

// Period of a note of the ProTracker table: note 0 is C-1 (856) ... 35 is B-3 (113).
// Notes outside the table are clamped to it.
std::uint16_t NotePeriod(int note);

// The MOD file image, or nullopt with a reason when the module breaks the format's limits.
std::optional<std::vector<std::uint8_t>> Encode(const Module& module, std::string& error);
bool Save(const Module& module, const std::string& path, std::string& error);
// Writes a file image whole; a file left half-written is removed.
bool WriteImage(
    const std::vector<std::uint8_t>& image, const std::string& path, std::string& error);

// One sine sample at frequencyHz (20..8000) and sample volume `volume` (0..64), held on channel 1
// from the first row on; the song has `patterns` patterns of 64 fast rows (about 0.63 s each)
// and loops to its start.
Module MakeTone(std::string_view title, double frequencyHz, int patterns = 1, int volume = 64);

// Bytes of UTF-8 text as Latin-1, the code page trackers write titles in; characters it lacks
// become '?', bytes that are not UTF-8 pass through unchanged.
std::string Utf8ToLatin1(std::string_view text);

struct TuneInfo {
    const char* name;   // file name stem, e.g. "midnight-drive"
    const char* title;  // the title stored in the module
    const char* style;
};
std::span<const TuneInfo> DemoTunes();
// The demo tune called `name` with 4 channels, or spread over `channels` (4..32) voices.
std::optional<Module> MakeDemoTune(std::string_view name, int channels = 4);

}  // namespace modwriter
