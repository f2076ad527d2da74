// The ballot tool's loudness meter against libebur128, the reference, on signals that each
// need one part of the measure: the shelf, the high pass, both gates, blocks across pieces.
#include "LoudnessMeter.h"

#include <cmath>
#include <ebur128.h>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace {

// At this rate a 100 ms segment is 4410 frames and a 400 ms block is 17640.
constexpr int rate = 44100;
constexpr double pi = 3.14159265358979323846;

// Interleaved stereo: `seconds` of a sine of `hz` at `dbfs` in each channel (0 Hz: noise,
// -inf dB: silence), appended to `out`.
void Append(std::vector<float>& out, double seconds, double leftHz, double leftDb, double rightHz,
    double rightDb)
{
    // The generator is shared by all calls and has a fixed seed, so a run gives the same noise
    // each time, but reordering or adding noise cases changes the samples of later ones.
    static std::mt19937 random(7);
    std::uniform_real_distribution<double> noise(-1, 1);
    const auto frames = static_cast<std::size_t>(seconds * rate);
    const double hz[2] = {leftHz, rightHz};
    // -20 dB gives 0.1, and minus infinity gives exactly 0, which silences the channel whatever
    // its frequency.
    const double amplitude[2] = {std::pow(10, leftDb / 20), std::pow(10, rightDb / 20)};
    // Time starts again at 0 in each call, so the phase restarts where one stretch joins the next.
    for (std::size_t i = 0; i < frames; ++i)
        for (int c = 0; c < 2; ++c) {
            const double wave = hz[c] > 0 ? std::sin(2 * pi * hz[c] * static_cast<double>(i) / rate)
                                          : noise(random);
            out.push_back(static_cast<float>(amplitude[c] * wave));
        }
}

struct Case {
    std::string name;
    std::vector<float> frames;
};

std::vector<Case> Cases()
{
    const double silent = -INFINITY;
    std::vector<Case> cases;
    auto add = [&](std::string name, auto build) {
        Case c{std::move(name), {}};
        build(c.frames);
        cases.push_back(std::move(c));
    };
    add("1 kHz at -20 dBFS", [&](auto& f) { Append(f, 5, 1000, -20, 1000, -20); });
    add("10 kHz left, noise right: the shelf", [&](auto& f) { Append(f, 4, 10000, -12, 0, -30); });
    add("30 Hz: the high pass", [&](auto& f) { Append(f, 4, 30, -6, 30, -6); });
    // The loud 3 s of 15 average to about -17 LUFS, which puts the relative gate, 10 LU lower,
    // near -27; the quiet part at about -33 must then drop out.
    add("loud then long and quiet: the relative gate", [&](auto& f) {
        Append(f, 3, 1000, -10, 1000, -10);
        Append(f, 12, 500, -32, 700, -35);
    });
    // The absolute gate lies at -70 LUFS, between the hum and the burst.
    add("a burst at -60 in a hum at -75: the absolute gate", [&](auto& f) {
        Append(f, 6, 1000, -75, 1000, -75);
        Append(f, 1, 1000, -60, 1000, -60);
        Append(f, 6, 1000, -75, 1000, -75);
    });
    add("long silence, then a tone", [&](auto& f) {
        Append(f, 20, 1000, silent, 1000, silent);
        Append(f, 2, 440, -15, 440, -15);
    });
    // +3 dB is an amplitude of about 1.41, kept because the float samples are not clipped.
    add("a peak above full scale", [&](auto& f) { Append(f, 2, 200, 3, 3000, -6); });
    add("silence", [&](auto& f) { Append(f, 3, 1000, silent, 1000, silent); });
    // No 400 ms block is ever completed, so the loudness is minus infinity while the peak is still
    // a real value.
    add("shorter than one block", [&](auto& f) { Append(f, 0.39, 1000, -10, 1000, -10); });
    return cases;
}

struct Reference {
    double lufs, peak;
};

Reference Measured(const std::vector<float>& frames)
{
    // Both modes must be asked for here, or the later queries for loudness and peak fail.
    ebur128_state* meter = ebur128_init(2, rate, EBUR128_MODE_I | EBUR128_MODE_SAMPLE_PEAK);
    ebur128_add_frames_float(meter, frames.data(), frames.size() / 2);
    Reference r{};
    double left = 0, right = 0;
    ebur128_loudness_global(meter, &r.lufs);
    ebur128_sample_peak(meter, 0, &left);
    ebur128_sample_peak(meter, 1, &right);
    r.peak = std::max(left, right);
    ebur128_destroy(&meter);
    return r;
}

void ExpectSame(double expected, double got, const std::string& what)
{
    // Two infinities differ by NaN, which no tolerance accepts, so silence is checked by sign.
    if (std::isinf(expected))
        EXPECT_TRUE(std::isinf(got) && got < 0) << what << ": " << got;
    else
        EXPECT_NEAR(got, expected, 0.01) << what;
}

TEST(LoudnessMeter, MeasuresAsLibebur128DoesWholeOrInPieces)
{
    // Pieces of odd sizes cross the 100 ms segments and the 400 ms blocks anywhere.
    const std::size_t pieces[] = {1, 7, 4409, 4096, 10001};
    for (const Case& c : Cases()) {
        const Reference reference = Measured(c.frames);
        const std::size_t frames = c.frames.size() / 2;
        LoudnessMeter whole(rate);
        whole.Add(c.frames.data(), frames);
        ExpectSame(reference.lufs, whole.Integrated(), c.name + ", whole");
        EXPECT_DOUBLE_EQ(whole.Peak(), reference.peak) << c.name;
        LoudnessMeter pieced(rate);
        // `done` counts frames, hence the doubled offset into the samples. The sizes repeat in
        // turn and the last piece is cut to fit: 88200 frames take four rounds of 18514, then 1,
        // 7, 4409, 4096 and a final 5631.
        for (std::size_t done = 0, p = 0; done < frames; ++p) {
            const std::size_t n = std::min(pieces[p % std::size(pieces)], frames - done);
            pieced.Add(c.frames.data() + 2 * done, n);
            done += n;
        }
        ExpectSame(reference.lufs, pieced.Integrated(), c.name + ", in pieces");
        EXPECT_DOUBLE_EQ(pieced.Peak(), reference.peak) << c.name;
    }
}

}  // namespace
