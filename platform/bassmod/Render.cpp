// The render settings: libopenmpt's render parameters and controls for the load flags and
// the sound attributes.
#include "Render.h"

#include "bassmod.h"

#include <libopenmpt/libopenmpt.h>

namespace bassmod {

namespace {

// The hard-panned Amiga family (left, right, right, left): full separation sounds as if
// each ear heard a different band on headphones, so these play at amigaSeparation.
constexpr const char* amigaTypes[] = {"mod", "m15", "stk", "st26", "pt36", "ice", "nst", "wow",
    "flt", "sfx", "sfx2", "mms", "kris", "unic", "digi", "med"};

std::string TypeOf(openmpt_module* module)
{
    const char* value = openmpt_module_get_metadata(module, "type");
    std::string type = value ? value : "";
    openmpt_free_string(value);
    return type;
}

}  // namespace

void SetUpModule(openmpt_module* m, unsigned flags)
{
    openmpt_module_select_subsong(m, 0);
    openmpt_module_set_repeat_count(m, flags & BASSMOD_MUSIC_LOOP ? -1 : 0);
    // libopenmpt's own ramping for either ramping flag; none without.
    bool ramps = flags & (BASSMOD_MUSIC_RAMP | BASSMOD_MUSIC_RAMPS);
    openmpt_module_set_render_param(
        m, OPENMPT_MODULE_RENDER_VOLUMERAMPING_STRENGTH, ramps ? -1 : 0);
    // No dither: the same module renders the same samples every time it is played.
    openmpt_module_ctl_set_integer(m, "dither", 0);
    // A seek sounds the notes already playing at that point, not silence until the next note.
    openmpt_module_ctl_set_boolean(m, "seek.sync_samples", 1);
}

bool ValidSound(const Sound& sound)
{
    return ValidGain(sound.gainMillibel) && ValidSeparation(sound.separation)
        && ValidInterpolation(sound.interpolation);
}

bool ValidGain(int millibel) { return millibel >= -10000 && millibel <= 4000; }
bool ValidSeparation(int percent) { return percent == -1 || (percent >= 0 && percent <= 200); }
bool ValidInterpolation(int points)
{
    return points == 1 || points == 2 || points == 4 || points == 8;
}

bool ApplySound(openmpt_module* m, const Sound& sound)
{
    if (!ValidSound(sound)) return false;
    openmpt_module_set_render_param(
        m, OPENMPT_MODULE_RENDER_MASTERGAIN_MILLIBEL, sound.gainMillibel);
    openmpt_module_set_render_param(m, OPENMPT_MODULE_RENDER_STEREOSEPARATION_PERCENT,
        sound.separation >= 0 ? sound.separation : StereoSeparationFor(TypeOf(m)));
    openmpt_module_set_render_param(
        m, OPENMPT_MODULE_RENDER_INTERPOLATIONFILTER_LENGTH, sound.interpolation);
    openmpt_module_ctl_set_boolean(m, "render.resampler.emulate_amiga", sound.amiga);
    return true;
}

int StereoSeparationFor(const std::string& type)
{
    for (const char* amiga : amigaTypes)
        if (type == amiga) return amigaSeparation;
    return fullSeparation;
}

}  // namespace bassmod
