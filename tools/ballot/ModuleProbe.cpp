// Module probing for the organiser's tools, on libopenmpt's C interface.
#include "ModuleProbe.h"

#include "Folders.h"
#include "RegularFile.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <libopenmpt/libopenmpt.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Judges a file in two steps with libopenmpt and turns a length into text. The first bytes are
// probed, and only a file not ruled out there is read whole and loaded. Each early return sets a
// status and a reason; a full load alone leads on to type, title and length. The loaded module
// sits in a unique_ptr whose deleter hands it back to the library.
struct ModuleDeleter {
    void operator()(openmpt_module* m) const { openmpt_module_destroy(m); }
};

// The string belongs to libopenmpt, so it is copied before it is freed; a null result becomes "".
std::string Metadata(openmpt_module* module, const char* key)
{
    const char* value = openmpt_module_get_metadata(module, key);
    if (!value) return "";
    std::string copy = value;
    openmpt_free_string(value);
    return copy;
}

// libopenmpt's verdict on the file's first bytes, read without loading the rest.
bool ProbeHeader(const std::string& path, std::string& problem)
{
    struct stat info;
    int fd = OpenRegularFile(path.c_str(), info);
    if (fd < 0) {
        problem = OpenFileError(errno);
        return false;
    }
    std::string head(openmpt_probe_file_header_get_recommended_size(), '\0');
    ssize_t got = pread(fd, head.data(), head.size(), 0);
    close(fd);
    if (got < 0) {
        problem = std::strerror(errno);
        return false;
    }
    // Only the bytes actually read are passed, since a small file gives fewer than head holds; the
    // full size goes along separately.
    int probe = openmpt_probe_file_header(OPENMPT_PROBE_FILE_HEADER_FLAGS_DEFAULT, head.data(),
        static_cast<size_t>(got), static_cast<uint64_t>(info.st_size), openmpt_log_func_silent,
        nullptr, openmpt_error_func_ignore, nullptr, nullptr, nullptr);
    // Too few bytes for a verdict: the full load below decides.
    return probe != OPENMPT_PROBE_FILE_HEADER_RESULT_FAILURE;
}

}  // namespace

ModuleInfo ProbeModule(const std::string& path)
{
    ModuleInfo info;
    std::string problem;
    if (!ProbeHeader(path, problem)) {
        // ProbeHeader returns false for two reasons: a filled problem means the file could not be
        // read, an empty one that libopenmpt rejected the header.
        if (!problem.empty()) {
            info.problem = problem;
            info.status = ModuleInfo::Unreadable;
            return info;
        }
        info.status = ModuleInfo::NotModule;
        info.problem = "not a module file libopenmpt knows";
        return info;
    }
    std::string bytes;
    if (!ReadWholeFile(path, bytes, info.problem)) {
        info.status = ModuleInfo::Unreadable;
        return info;
    }
    int error = 0;
    const char* errorMessage = nullptr;
    std::unique_ptr<openmpt_module, ModuleDeleter> module(
        openmpt_module_create_from_memory2(bytes.data(), bytes.size(), openmpt_log_func_silent,
            nullptr, openmpt_error_func_ignore, nullptr, &error, &errorMessage, nullptr));
    if (!module) {
        info.status = ModuleInfo::DoesNotLoad;
        info.problem = "does not load";
        // The text must be appended before the next line frees it.
        if (errorMessage && *errorMessage) info.problem += std::string(": ") + errorMessage;
        if (errorMessage) openmpt_free_string(errorMessage);
        return info;
    }
    if (errorMessage) openmpt_free_string(errorMessage);
    info.status = ModuleInfo::Loads;
    info.type = Metadata(module.get(), "type");
    info.title = Metadata(module.get(), "title");
    info.seconds = openmpt_module_get_duration_seconds(module.get());
    return info;
}

std::string FormatLength(double seconds)
{
    // Negative values and NaN fail the comparison and count as 0. Rounding comes before the split,
    // so 59.6 gives 60 and prints "1:00", not "0:60".
    long total = std::lround(seconds > 0 ? seconds : 0);
    char text[32];
    std::snprintf(text, sizeof text, "%ld:%02ld", total / 60, total % 60);
    return text;
}
