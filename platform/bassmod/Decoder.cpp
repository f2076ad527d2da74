// Module loading with libopenmpt's C interface (no exceptions, no logging to the console).
#include "Decoder.h"

#include <libopenmpt/libopenmpt.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "Windows1252.h"
#include "bassmod.h"

namespace bassmod {

namespace {

// Bigger files are refused rather than read whole: no real module comes near this.
constexpr long long maxFileBytes = 512ll << 20;

// The hard-panned Amiga family (left, right, right, left): full separation sounds as if
// each ear heard a different band on headphones, so these play at amigaSeparation.
constexpr const char* amigaTypes[] = {"mod", "m15", "stk", "st26", "pt36", "ice", "nst", "wow",
                                       "flt", "sfx", "sfx2", "mms", "kris", "unic", "digi", "med"};
constexpr int amigaSeparation = 60;
constexpr int fullSeparation = 100;

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

std::string Metadata(openmpt_module* module, const char* key) {
  const char* value = openmpt_module_get_metadata(module, key);
  std::string text = value ? value : "";
  openmpt_free_string(value);
  return text;
}

}  // namespace

void ModuleCloser::operator()(openmpt_module* module) const { openmpt_module_destroy(module); }

bool ReadModuleFile(const char* path, unsigned offset, unsigned length, std::vector<char>& bytes) {
  if (!path) return false;
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path, "rb"));
  struct stat info;
  if (!file || fstat(fileno(file.get()), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  long long size = info.st_size;
  if (size > maxFileBytes || offset >= size) return false;
  long long wanted = length == 0 ? size - offset : std::min<long long>(length, size - offset);
  if (std::fseek(file.get(), static_cast<long>(offset), SEEK_SET) != 0) return false;
  bytes.resize(static_cast<std::size_t>(wanted));
  bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file.get()));
  return !bytes.empty();
}

Module OpenModule(const void* data, std::size_t size, unsigned flags) {
  if (!data || size == 0) return nullptr;
  int error = 0;
  Module module(openmpt_module_create_from_memory2(data, size, openmpt_log_func_silent, nullptr,
                                                   openmpt_error_func_ignore, nullptr, &error,
                                                   nullptr, nullptr));
  if (!module) return nullptr;
  openmpt_module* m = module.get();
  openmpt_module_select_subsong(m, 0);
  openmpt_module_set_repeat_count(m, flags & BASSMOD_MUSIC_LOOP ? -1 : 0);
  // libopenmpt's own ramping for either ramping flag; none without.
  bool ramps = flags & (BASSMOD_MUSIC_RAMP | BASSMOD_MUSIC_RAMPS);
  openmpt_module_set_render_param(m, OPENMPT_MODULE_RENDER_VOLUMERAMPING_STRENGTH, ramps ? -1 : 0);
  // No dither: the same module renders the same samples every time it is played.
  openmpt_module_ctl_set_integer(m, "dither", 0);
  openmpt_module_set_render_param(m, OPENMPT_MODULE_RENDER_STEREOSEPARATION_PERCENT,
                                  StereoSeparationFor(Metadata(m, "type")));
  return module;
}

std::string ModuleTitle(openmpt_module* module) { return Utf8ToWindows1252(Metadata(module, "title")); }

int StereoSeparationFor(const std::string& type) {
  for (const char* amiga : amigaTypes)
    if (type == amiga) return amigaSeparation;
  return fullSeparation;
}

}  // namespace bassmod
