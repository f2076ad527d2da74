// Tells silence and tones apart in raw audio captured by SDL's disk driver, for the
// end-to-end sound test. Usage:
//   audioprobe runs FILE FORMAT CHANNELS RATE HZ...        the sequence of sounds, oldest first
//   audioprobe tail FILE FORMAT CHANNELS RATE SECONDS HZ... what the last SECONDS hold
// FORMAT is s16 or f32. Each block is "silent", the nearest of the given HZ, or "other".
#include "WholeFile.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr double blockSeconds = 0.05;
constexpr double silenceRms = 0.003;   // RMS of full scale below which a block is silent
constexpr double shortestOther = 0.2;  // seconds; shorter runs of neither are transitions

std::vector<float> ReadChannel0(const char* path, const std::string& format, int channels)
{
    std::string bytes, error;
    if (!ReadWholeFile(path, bytes, error))
        std::fprintf(stderr, "audioprobe: %s: %s\n", path, error.c_str());
    std::vector<float> samples;
    size_t width = format == "f32" ? 4 : 2;
    size_t frame = width * channels;
    for (size_t at = 0; at + frame <= bytes.size(); at += frame) {
        if (width == 4) {
            float value;
            std::memcpy(&value, &bytes[at], 4);
            samples.push_back(value);
        } else {
            std::int16_t value;
            std::memcpy(&value, &bytes[at], 2);
            samples.push_back(value / 32768.0f);
        }
    }
    return samples;
}

std::string Classify(const float* block, size_t count, int rate, const std::vector<double>& tones)
{
    double energy = 0;
    int crossings = 0;
    size_t sounding = 0;  // a block where a tone starts or ends is measured over the tone alone
    for (size_t i = 0; i < count; ++i) {
        energy += block[i] * block[i];
        if (std::fabs(block[i]) > silenceRms) ++sounding;
        if (i > 0 && (block[i - 1] < 0) != (block[i] < 0)) ++crossings;
    }
    if (std::sqrt(energy / static_cast<double>(count)) < silenceRms || sounding == 0)
        return "silent";
    double hz = crossings / 2.0 / (static_cast<double>(sounding) / rate);
    for (double tone : tones)
        if (std::fabs(hz - tone) < tone * 0.15) return std::to_string(static_cast<int>(tone));
    return "other";
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 6) {
        std::fprintf(
            stderr, "usage: audioprobe runs|tail FILE FORMAT CHANNELS RATE [SECONDS] HZ...\n");
        return 2;
    }
    std::string mode = argv[1];
    std::vector<float> samples = ReadChannel0(argv[2], argv[3], std::atoi(argv[4]));
    int rate = std::atoi(argv[5]);
    int first = mode == "tail" ? 7 : 6;
    std::vector<double> tones;
    for (int i = first; i < argc; ++i) tones.push_back(std::atof(argv[i]));
    size_t block = static_cast<size_t>(rate * blockSeconds);

    if (mode == "tail") {
        size_t count = static_cast<size_t>(std::atof(argv[6]) * rate);
        if (samples.size() < count) {
            std::puts("short");
            return 0;
        }
        std::puts(Classify(&samples[samples.size() - count], count, rate, tones).c_str());
        return 0;
    }

    // Runs of equal blocks. A block where one sound gives way to another is neither; such
    // short runs are dropped. While nothing plays the capture holds only a buffer a second.
    std::vector<std::pair<std::string, size_t>> runs;
    for (size_t at = 0; at + block <= samples.size(); at += block) {
        std::string label = Classify(&samples[at], block, rate, tones);
        if (!runs.empty() && runs.back().first == label)
            ++runs.back().second;
        else
            runs.push_back({label, 1});
    }
    std::string last;
    for (const auto& [label, blocks] : runs) {
        if ((label == "other" && static_cast<double>(blocks) * blockSeconds < shortestOther)
            || label == last)
            continue;
        std::printf("%s\n", label.c_str());
        last = label;
    }
    return 0;
}
