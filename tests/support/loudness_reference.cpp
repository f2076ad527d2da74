// The reference the tests hold measurements to: libebur128 straight on raw stereo audio at
// 44100 Hz, as openmpt123 renders it or SDL's disk driver captures it. Usage:
//   loudness_reference s16|f32 FILE [SKIP_SECONDS [SECONDS]]
// prints the integrated loudness in LUFS and the sample peak in dBFS, or "short" when the
// file holds less than was asked for.
#include "WholeFile.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ebur128.h>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    if (argc < 3 || argc > 5) {
        std::fprintf(stderr, "usage: loudness_reference s16|f32 FILE [SKIP_SECONDS [SECONDS]]\n");
        return 2;
    }
    constexpr int rate = 44100;
    std::string format = argv[1], bytes, error;
    if (!ReadWholeFile(argv[2], bytes, error)) {
        std::fprintf(stderr, "loudness_reference: %s: %s\n", argv[2], error.c_str());
        return 2;
    }
    size_t width = format == "f32" ? 4 : 2, frameBytes = 2 * width;
    size_t frames = bytes.size() / frameBytes;
    size_t skip = argc > 3 ? static_cast<size_t>(std::atof(argv[3]) * rate) : 0;
    size_t count = argc > 4 ? static_cast<size_t>(std::atof(argv[4]) * rate)
                            : frames - std::min(frames, skip);
    if (skip + count > frames || count == 0) {
        std::puts("short");
        return 0;
    }
    std::vector<float> samples(2 * count);
    for (size_t i = 0; i < 2 * count; ++i) {
        const char* at = bytes.data() + (skip * 2 + i) * width;
        if (width == 4) {
            std::memcpy(&samples[i], at, 4);
        } else {
            short value;
            std::memcpy(&value, at, 2);
            samples[i] = value / 32768.0f;
        }
    }
    ebur128_state* meter = ebur128_init(2, rate, EBUR128_MODE_I | EBUR128_MODE_SAMPLE_PEAK);
    double lufs = 0, left = 0, right = 0;
    if (!meter || ebur128_add_frames_float(meter, samples.data(), count) != EBUR128_SUCCESS
        || ebur128_loudness_global(meter, &lufs) != EBUR128_SUCCESS
        || ebur128_sample_peak(meter, 0, &left) != EBUR128_SUCCESS
        || ebur128_sample_peak(meter, 1, &right) != EBUR128_SUCCESS) {
        std::fprintf(stderr, "loudness_reference: the meter failed\n");
        return 2;
    }
    ebur128_destroy(&meter);
    std::printf("%.2f %.2f\n", lufs, 20 * std::log10(std::max(left, right)));
    return 0;
}
