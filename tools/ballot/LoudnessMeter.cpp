// The filter's constants are BS.1770's, given as the analogue filters' frequency, gain and Q so
// that any rate gets its own coefficients through the bilinear transform.
#include "LoudnessMeter.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double pi = 3.14159265358979323846;
constexpr double absoluteGateLufs = -70;
constexpr double relativeGateLu = -10;
constexpr double offsetDb = -0.691;  // the K-weighting's gain at 1 kHz, taken back

double EnergyOf(double lufs) { return std::pow(10, (lufs - offsetDb) / 10); }

}  // namespace

LoudnessMeter::LoudnessMeter(int rate) : segmentFrames_(static_cast<std::size_t>((rate + 5) / 10))
{
    // The head's shelf: about +4 dB above 2 kHz.
    {
        const double f0 = 1681.974450955533, gainDb = 3.999843853973347, q = 0.7071752369554196;
        const double k = std::tan(pi * f0 / rate), vh = std::pow(10, gainDb / 20);
        const double vb = std::pow(vh, 0.4996667741545416), a0 = 1 + k / q + k * k;
        shelf_ = {(vh + vb * k / q + k * k) / a0, 2 * (k * k - vh) / a0,
            (vh - vb * k / q + k * k) / a0, 2 * (k * k - 1) / a0, (1 - k / q + k * k) / a0};
    }
    // The revised low-frequency B curve: a high pass at 38 Hz.
    {
        const double f0 = 38.13547087602444, q = 0.5003270373238773;
        const double k = std::tan(pi * f0 / rate), a0 = 1 + k / q + k * k;
        highPass_ = {1, -2, 1, 2 * (k * k - 1) / a0, (1 - k / q + k * k) / a0};
    }
}

void LoudnessMeter::Add(const float* frames, std::size_t count)
{
    const Biquad s = shelf_, h = highPass_;
    Pair s1 = state_[0], s2 = state_[1], h1 = state_[2], h2 = state_[3];
    float most = static_cast<float>(peak_);
    std::size_t done = 0;
    while (done < count) {
        const std::size_t run = std::min(count - done, segmentFrames_ - inSegment_);
        Pair energy = {0, 0};
        for (std::size_t i = done; i < done + run; ++i) {
            most = std::max({most, std::abs(frames[2 * i]), std::abs(frames[2 * i + 1])});
            const Pair x = {frames[2 * i], frames[2 * i + 1]};
            const Pair y = s.b0 * x + s1;
            s1 = s.b1 * x - s.a1 * y + s2;
            s2 = s.b2 * x - s.a2 * y;
            const Pair z = h.b0 * y + h1;
            h1 = h.b1 * y - h.a1 * z + h2;
            h2 = h.b2 * y - h.a2 * z;
            energy += z * z;
        }
        segmentEnergy_ += energy[0] + energy[1];
        inSegment_ += run;
        done += run;
        if (inSegment_ < segmentFrames_) break;
        segments_.push_back(segmentEnergy_);
        segmentEnergy_ = 0;
        inSegment_ = 0;
        const std::size_t n = segments_.size();
        if (n >= 4) {
            const double meanSquare
                = (segments_[n - 1] + segments_[n - 2] + segments_[n - 3] + segments_[n - 4])
                / static_cast<double>(4 * segmentFrames_);
            if (meanSquare >= EnergyOf(absoluteGateLufs)) blocks_.push_back(meanSquare);
        }
    }
    // Delays that have decayed towards nothing (silence) would turn into denormals, which are
    // many times slower to compute with.
    for (Pair* d : {&s1, &s2, &h1, &h2})
        for (int c = 0; c < 2; ++c)
            if (std::abs((*d)[c]) < 1e-15) (*d)[c] = 0;
    state_[0] = s1, state_[1] = s2, state_[2] = h1, state_[3] = h2;
    peak_ = most;
}

double LoudnessMeter::Integrated() const
{
    if (blocks_.empty()) return -std::numeric_limits<double>::infinity();
    double sum = 0;
    for (double b : blocks_) sum += b;
    const double relativeGate
        = sum / static_cast<double>(blocks_.size()) * std::pow(10, relativeGateLu / 10);
    double gated = 0;
    std::size_t counted = 0;
    for (double b : blocks_)
        if (b >= relativeGate) {
            gated += b;
            ++counted;
        }
    if (counted == 0) return -std::numeric_limits<double>::infinity();
    return offsetDb + 10 * std::log10(gated / static_cast<double>(counted));
}
