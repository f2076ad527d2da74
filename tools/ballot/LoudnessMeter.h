// Integrated loudness (ITU-R BS.1770's K-weighting, 400 ms blocks every 100 ms, the absolute
// gate at -70 LUFS and the relative one 10 LU below) and the sample peak of stereo float audio,
// fed in pieces. Both channels are filtered together, two lanes of one vector, which makes it
// several times cheaper than a general meter for any channel layout.
#pragma once

#include <cstddef>
#include <vector>

class LoudnessMeter {
public:
    explicit LoudnessMeter(int rate);

    // `count` interleaved stereo frames.
    void Add(const float* frames, std::size_t count);

    double Integrated() const;             // LUFS; -inf with no block above the gates
    double Peak() const { return peak_; }  // the highest sample magnitude, 1.0 full scale

private:
    struct Biquad {
        double b0, b1, b2, a1, a2;
    };
    Biquad shelf_{}, highPass_{};
    using Pair = double __attribute__((vector_size(16)));  // left, right
    Pair state_[4]{};  // the two filters' delays, transposed direct form II
    std::size_t segmentFrames_;
    std::size_t inSegment_ = 0;
    double segmentEnergy_ = 0;
    std::vector<double> segments_;  // the energy of each whole 100 ms, both channels summed
    std::vector<double> blocks_;    // the mean square of each 400 ms block above -70 LUFS
    double peak_ = 0;
};
