// Instrument synthesis: additive waveforms (every harmonic a whole number of cycles, so any
// whole-cycle loop joins cleanly) and noise drums from a fixed-seed generator.
#include "Instruments.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace modwriter {

namespace {

// Builds each instrument in two stages: a signal of doubles is computed at any level, then
// Normalize sets its peak and FromSignal rounds it to signed bytes. MakePitched sums harmonics
// cycle by cycle and adds the loop points last; the drums are computed over time in seconds and
// get no loop, so they play once. Calls share no state, since each noise drum starts its own Noise
// from the same seed.
constexpr double twoPi = 2 * std::numbers::pi;
constexpr double drumRate = amigaClock / 214;  // bytes a second at C-3

// Amplitude of harmonic h (1-based) for each waveform.
double Harmonic(Wave wave, int h)
{
    switch (wave) {
    case Wave::Sine: return h == 1 ? 1.0 : 0.0;
    case Wave::Triangle: return h % 2 ? ((h / 2) % 2 ? -1.0 : 1.0) / (h * h) : 0.0;
    case Wave::Square: return h % 2 ? 1.0 / h : 0.0;
    case Wave::Pulse: return std::sin(std::numbers::pi * h / 4) / h;  // 25 % duty
    case Wave::Saw: return 1.0 / h;
    case Wave::Organ: return h == 1 ? 1.0 : h == 2 ? 0.5 : h == 3 ? 0.35 : h == 4 ? 0.2 : 0.0;
    }
    return 0.0;
}

std::int8_t ToByte(double v)
{
    return static_cast<std::int8_t>(std::lround(std::clamp(v, -1.0, 1.0) * 127));
}

// Scales a signal so its peak sits at `peak` of full scale.
void Normalize(std::vector<double>& signal, double peak)
{
    // The tiny floor keeps a silent signal from dividing by zero; its values simply stay 0.
    double max = 1e-9;
    for (double v : signal) max = std::max(max, std::abs(v));
    for (double& v : signal) v *= peak / max;
}

Sample FromSignal(const char* name, const std::vector<double>& signal, std::uint8_t volume)
{
    Sample s;
    s.name = name;
    s.volume = volume;
    s.data.reserve(signal.size() + 1);
    for (double v : signal) s.data.push_back(ToByte(v));
    // The format counts sample length in 16-bit words, so an odd signal gets one zero byte: the
    // kick's 5303 values become 5304 bytes.
    if (s.data.size() % 2) s.data.push_back(0);
    return s;
}

struct Noise {
    std::uint32_t state = 0x2545F491u;
    double Next()
    {
        // Xorshift steps: a nonzero state never turns into zero, but a seed of 0 would stay there
        // and give -1 forever.
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<double>(state) / 2147483648.0 - 1.0;
    }
};

}  // namespace

Sample MakePitched(const char* name, Wave wave, int cycle, int decayCycles, double sustain,
    double brightness, std::uint8_t volume)
{
    const int loopCycles = 4;
    const int cycles = decayCycles + loopCycles;
    std::vector<double> signal(static_cast<std::size_t>(cycles) * cycle);
    const int top = cycle / 2;  // highest harmonic the cycle can hold
    for (int c = 0; c < cycles; ++c) {
        // Age runs from 0 to 1 and then stays at 1, so the last four cycles are identical and can
        // loop. The max keeps decayCycles 0 from dividing by zero.
        double age = std::min(c, decayCycles) / static_cast<double>(std::max(decayCycles, 1));
        double level = sustain + (1 - sustain) * std::exp(-4 * age);
        for (int i = 0; i < cycle; ++i) {
            double phase = twoPi * i / cycle, v = 0;
            // Leaving out harmonic top loses nothing: with 32 samples a cycle, harmonic 16 would
            // be sampled only at its zero crossings.
            for (int h = 1; h < top; ++h) {
                double a = Harmonic(wave, h);
                if (a != 0) v += a * std::exp(-brightness * age * (h - 1)) * std::sin(h * phase);
            }
            signal[static_cast<std::size_t>(c) * cycle + i] = v * level;
        }
    }
    Normalize(signal, 0.95);
    Sample s = FromSignal(name, signal, volume);
    // With cycle 32 and 40 decay cycles the data is 1408 bytes and the loop is the last 128, from
    // 1280. An even cycle keeps both values even, as Encode requires.
    s.loopStart = static_cast<std::size_t>(decayCycles) * cycle;
    s.loopLength = static_cast<std::size_t>(loopCycles) * cycle;
    return s;
}

Sample MakeKick()
{
    std::vector<double> signal(static_cast<std::size_t>(0.32 * drumRate));
    double phase = 0;
    for (std::size_t i = 0; i < signal.size(); ++i) {
        double t = static_cast<double>(i) / drumRate;
        double freq = 48 + 130 * std::exp(-t / 0.03);
        // The pitch falls from 178 Hz towards 48 Hz, so phase is summed step by step; freq * t
        // would apply the current pitch to all the time already past.
        phase += twoPi * freq / drumRate;
        double body = std::sin(phase) * std::exp(-t / 0.12);
        double click = i < 40 ? (1 - static_cast<double>(i) / 40.0) * 0.4 : 0;
        signal[i] = body + click;
    }
    Normalize(signal, 0.98);
    return FromSignal("kick", signal, 64);
}

Sample MakeSnare()
{
    std::vector<double> signal(static_cast<std::size_t>(0.24 * drumRate));
    Noise noise;
    double low = 0;
    for (std::size_t i = 0; i < signal.size(); ++i) {
        double t = static_cast<double>(i) / drumRate;
        low += 0.5 * (noise.Next() - low);  // soften the hiss a little
        double rattle = low * std::exp(-t / 0.06);
        double body = std::sin(twoPi * 185 * t) * std::exp(-t / 0.035);
        signal[i] = 0.8 * rattle + 0.6 * body;
    }
    Normalize(signal, 0.9);
    return FromSignal("snare", signal, 52);
}

Sample MakeHat(bool open)
{
    std::vector<double> signal(static_cast<std::size_t>((open ? 0.22 : 0.06) * drumRate));
    Noise noise;
    double previous = 0;
    for (std::size_t i = 0; i < signal.size(); ++i) {
        double t = static_cast<double>(i) / drumRate, n = noise.Next();
        // The difference of two noise values can come close to 2 in size, so Normalize has to run
        // before ToByte clamps.
        signal[i] = (n - previous) * std::exp(-t / (open ? 0.07 : 0.015));  // high-passed noise
        previous = n;
    }
    Normalize(signal, 0.7);
    return FromSignal(open ? "open hat" : "hat", signal, open ? 26 : 22);
}

}  // namespace modwriter
