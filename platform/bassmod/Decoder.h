// Decoding: module files read into memory and opened with libopenmpt, set up the way the
// program's flags ask (first subsong, loop, ramping, stereo separation by format).
#pragma once

#include <memory>
#include <string>
#include <vector>

struct openmpt_module;

namespace bassmod {

struct ModuleCloser {
  void operator()(openmpt_module* module) const;
};
using Module = std::unique_ptr<openmpt_module, ModuleCloser>;

// The bytes of the file at `path` from `offset`, `length` of them (0: to the end). False for
// anything that is not a readable regular file or has no bytes in that range.
bool ReadModuleFile(const char* path, unsigned offset, unsigned length, std::vector<char>& bytes);

// The module in `data`, or null when libopenmpt does not take it. `flags` are the load flags.
Module OpenModule(const void* data, std::size_t size, unsigned flags);

// Title in Windows-1252 bytes.
std::string ModuleTitle(openmpt_module* module);

// Stereo separation in percent for a libopenmpt format type such as "mod" or "xm".
int StereoSeparationFor(const std::string& type);

}  // namespace bassmod
