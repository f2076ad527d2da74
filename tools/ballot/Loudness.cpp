// The module is rendered in float, so that a peak above full scale (clipped in the program's
// 16-bit output) is seen as it is.
#include "Loudness.h"

#include "LoudnessMeter.h"
#include "WholeFile.h"
#include "bassmod.h"

#include <algorithm>
#include <libopenmpt/libopenmpt.h>
#include <memory>
#include <vector>

namespace {

struct ModuleCloser {
    void operator()(openmpt_module* module) const { openmpt_module_destroy(module); }
};

// The program loads with these flags; without the loop, the render ends with the first pass.
constexpr unsigned programFlags = BASSMOD_MUSIC_RAMPS | BASSMOD_MUSIC_POSRESET;
constexpr size_t chunkFrames = 4096;

}  // namespace

Loudness MeasureLoudness(const std::string& path, const bassmod::Sound& sound, double mostSeconds)
{
    Loudness result;
    std::string bytes, error;
    if (!ReadWholeFile(path, bytes, error)) {
        result.problem = "cannot read: " + error;
        return result;
    }
    std::unique_ptr<openmpt_module, ModuleCloser> module(
        openmpt_module_create_from_memory2(bytes.data(), bytes.size(), openmpt_log_func_silent,
            nullptr, openmpt_error_func_ignore, nullptr, nullptr, nullptr, nullptr));
    if (!module) {
        result.problem = "does not load as a module";
        return result;
    }
    bytes = std::string();  // libopenmpt holds its own copy
    bassmod::SetUpModule(module.get(), programFlags);
    if (!bassmod::ApplySound(module.get(), sound)) {
        result.problem = "the playback settings are out of range";
        return result;
    }
    LoudnessMeter meter(loudnessRate);
    std::vector<float> frames(2 * chunkFrames);
    const auto mostFrames = static_cast<long long>(mostSeconds * loudnessRate);
    long long rendered = 0;
    while (rendered < mostFrames) {
        size_t want = static_cast<size_t>(std::min<long long>(chunkFrames, mostFrames - rendered));
        size_t got = openmpt_module_read_interleaved_float_stereo(
            module.get(), loudnessRate, want, frames.data());
        if (got == 0) break;
        meter.Add(frames.data(), got);
        rendered += static_cast<long long>(got);
    }
    result.measured = true;
    result.lufs = meter.Integrated();
    result.peak = meter.Peak();
    result.seconds = static_cast<double>(rendered) / loudnessRate;
    return result;
}
