// Reading a module's texts with libopenmpt, without decoding its samples or patterns.
#include "ModuleTexts.h"

#include "Folders.h"

#include <libopenmpt/libopenmpt.h>
#include <memory>

namespace {

// Reads a module file into memory, lets libopenmpt open it and copies out its title, artist,
// message and sample and instrument names. The module is held by a unique_ptr with this deleter,
// so it is destroyed on each way out, and each string the library hands over is copied and freed
// at once.
struct ModuleDeleter {
    void operator()(openmpt_module* m) const { openmpt_module_destroy(m); }
};

// libopenmpt's strings are its own, to be freed by it.
std::string Taken(const char* text)
{
    if (!text) return "";
    std::string copy = text;
    openmpt_free_string(text);
    return copy;
}

}  // namespace

// `texts` is emptied first, so it holds nothing from an earlier file when this returns false.
bool ReadModuleTexts(const std::string& path, ModuleTexts& texts, std::string& problem)
{
    texts = {};
    std::string bytes;
    if (KindOf(path) != PathKind::File) {
        problem = KindOf(path) == PathKind::Missing ? "missing" : "not a regular file";
        return false;
    }
    if (!ReadWholeFile(path, bytes, problem)) return false;
    // Only the texts are wanted: sample data and patterns are not decoded.
    const openmpt_module_initial_ctl ctls[]
        = {{"load.skip_samples", "1"}, {"load.skip_patterns", "1"}, {nullptr, nullptr}};
    int error = 0;
    const char* message = nullptr;
    std::unique_ptr<openmpt_module, ModuleDeleter> module(
        openmpt_module_create_from_memory2(bytes.data(), bytes.size(), openmpt_log_func_silent,
            nullptr, openmpt_error_func_ignore, nullptr, &error, &message, ctls));
    // Taken before the module is tested, so that the message is freed whether loading worked or
    // not.
    std::string why = Taken(message);
    if (!module) {
        problem = why.empty() ? "does not load as a module" : "does not load: " + why;
        return false;
    }
    openmpt_module* m = module.get();
    texts.title = Taken(openmpt_module_get_metadata(m, "title"));
    texts.artist = Taken(openmpt_module_get_metadata(m, "artist"));
    // Plain "message" would give a list of instrument and sample names where a module has no
    // message.
    texts.message = Taken(openmpt_module_get_metadata(m, "message_raw"));
    // Empty names are kept too, so that a name's position stays its sample's index.
    for (int i = 0; i < openmpt_module_get_num_samples(m); ++i)
        texts.samples.push_back(Taken(openmpt_module_get_sample_name(m, i)));
    for (int i = 0; i < openmpt_module_get_num_instruments(m); ++i)
        texts.instruments.push_back(Taken(openmpt_module_get_instrument_name(m, i)));
    return true;
}
