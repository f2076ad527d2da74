// Decoding: modules opened with libopenmpt from a file (read through stream callbacks, with no
// copy of the file) or from memory, set up the way the program's flags ask (first subsong,
// loop, ramping, stereo separation by format).
#pragma once

#include "System.h"

#include <memory>
#include <span>
#include <string>

struct openmpt_module;

namespace bassmod {

struct ModuleCloser {
    void operator()(openmpt_module* module) const;
};
using Module = std::unique_ptr<openmpt_module, ModuleCloser>;

// The module in `length` bytes of `file` from `offset` (0: to the end), or null when there
// are no such bytes or libopenmpt does not take them. `flags` are the load flags.
Module OpenModule(ModuleFile& file, unsigned offset, unsigned length, unsigned flags);

// What a module file tells of itself without its samples: its name and its length, read by
// libopenmpt's loader with the samples skipped, and nothing of it kept. False when the loader
// does not take the bytes, just as OpenModule would refuse them.
struct ModuleSummary {
    std::string title;  // Windows-1252 bytes
    double lengthSeconds = 0;
    double loopStartSeconds = 0;  // as LoopStart finds it
};
bool ReadSummary(
    ModuleFile& file, unsigned offset, unsigned length, unsigned flags, ModuleSummary& summary);

// The module in `data`, or null when libopenmpt does not take it.
Module OpenModule(const void* data, std::size_t size, unsigned flags);

// Where a looping song goes on after its end, in seconds from its start (the point its last
// jump or its restart position names); 0 for a song that does not loop or starts over. Found
// on a copy loaded without its samples, played one frame past the end, so that the module
// that plays is left as it is.
double LoopStart(const void* data, std::size_t size, unsigned flags);

// Back to the start of the song, as if freshly loaded.
void RewindModule(openmpt_module* module);

// Title in Windows-1252 bytes.
std::string ModuleTitle(openmpt_module* module);

// libopenmpt sets itself up once per process (its resampler's tables: about 8 ms of CPU on
// Linux, 20 to 25 ms under Wine): a thread of its own does that by mixing one frame of a small
// module, and nothing waits for it. With a system's library, which builds the tables when a module
// is created, it starts here (the layer calls this when the process starts; a load that comes first
// waits inside libopenmpt for the tables); with our static one, which builds them at a module's
// first mix, at the first load, and half a second later (a Play that comes sooner builds them at
// its first mix). Every thread allocates from one heap from here on, so this comes before any other
// thread starts.
void WarmUpDecoder();
// The module it mixes a frame of: a MOD of one short sample played on its first row.
std::span<const unsigned char> WarmUpModule();

}  // namespace bassmod
