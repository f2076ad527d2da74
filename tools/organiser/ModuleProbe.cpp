// Module probing for the organiser's tools, on libopenmpt's C interface.
#include "ModuleProbe.h"

#include "BallotFile.h"

#include <libopenmpt/libopenmpt.h>

#include <cmath>
#include <cstdio>
#include <memory>

namespace {

// Lets unique_ptr give the module back through the library's own destroy call on whichever return
// ends ProbeModule. unique_ptr does not call its deleter on null, so a failed load needs no extra
// test here.
struct ModuleDeleter {
    void operator()(openmpt_module* m) const { openmpt_module_destroy(m); }
};

// The library allocates the string it returns, and it has to go back through openmpt_free_string,
// so the text is copied first. A null answer becomes an empty string.
std::string Metadata(openmpt_module* module, const char* key)
{
    const char* value = openmpt_module_get_metadata(module, key);
    if (!value)
        return "";
    std::string copy = value;
    openmpt_free_string(value);
    return copy;
}

}  // namespace

ModuleInfo ProbeModule(const std::string& path)
{
    ModuleInfo info;
    std::string bytes;
    if (!ReadWholeFile(path, bytes, info.problem)) {
        info.status = ModuleInfo::Unreadable;
        return info;
    }
    // The whole file is already in memory, so the size of the data and the size of the file are
    // the same number.
    int probe = openmpt_probe_file_header(OPENMPT_PROBE_FILE_HEADER_FLAGS_DEFAULT, bytes.data(),
                                          bytes.size(), bytes.size(), openmpt_log_func_silent,
                                          nullptr, openmpt_error_func_ignore, nullptr, nullptr,
                                          nullptr);
    // Every answer but success ends here, an error inside the probe included.
    if (probe != OPENMPT_PROBE_FILE_HEADER_RESULT_SUCCESS) {
        info.status = ModuleInfo::NotModule;
        info.problem = "not a module file libopenmpt knows";
        return info;
    }
    int error = 0;
    const char* errorMessage = nullptr;
    std::unique_ptr<openmpt_module, ModuleDeleter> module(openmpt_module_create_from_memory2(
        bytes.data(), bytes.size(), openmpt_log_func_silent, nullptr, openmpt_error_func_ignore,
        nullptr, &error, &errorMessage, nullptr));
    if (!module) {
        info.status = ModuleInfo::DoesNotLoad;
        info.problem = "does not load";
        // The message can be null or empty, so it is appended only when it has text, but freed
        // whenever it is not null.
        if (errorMessage && *errorMessage)
            info.problem += std::string(": ") + errorMessage;
        if (errorMessage)
            openmpt_free_string(errorMessage);
        return info;
    }
    // A message can be set on success too and is freed here as well.
    if (errorMessage)
        openmpt_free_string(errorMessage);
    info.status = ModuleInfo::Loads;
    info.type = Metadata(module.get(), "type");
    info.title = Metadata(module.get(), "title");
    info.seconds = openmpt_module_get_duration_seconds(module.get());
    return info;
}

std::string FormatLength(double seconds)
{
    // Rounding comes before the split into minutes and seconds: 59.6 becomes 60 and gives "1:00",
    // not "0:60". Negative values and NaN fail the comparison and give "0:00". Minutes do not roll
    // over into hours, so 3725 seconds give "62:05".
    long total = std::lround(seconds > 0 ? seconds : 0);
    char text[32];
    std::snprintf(text, sizeof text, "%ld:%02ld", total / 60, total % 60);
    return text;
}
