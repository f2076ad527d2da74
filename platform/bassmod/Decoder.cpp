// Module loading with libopenmpt's C interface (no exceptions, no logging to the console).
// Files are read through stream callbacks, so the only copy of a module is libopenmpt's own.
#include "Decoder.h"

#include "Render.h"
#include "Windows1252.h"
#include "bassmod.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <libopenmpt/libopenmpt.h>
#include <mutex>
#include <string_view>

namespace bassmod {

namespace {

// Bigger files are refused: no real module comes near this.
constexpr long long maxFileBytes = 512ll << 20;

std::string Metadata(openmpt_module* module, const char* key)
{
    const char* value = openmpt_module_get_metadata(module, key);
    std::string text = value ? value : "";
    openmpt_free_string(value);
    return text;
}

// The part of a file that holds the module, seen by libopenmpt as a whole seekable stream.
struct Slice {
    ModuleFile* file;
    std::int64_t begin;
    std::int64_t size;
    std::int64_t position = 0;
    bool moved = true;  // the file's own position must be set before the next read
};

std::size_t ReadSlice(void* stream, void* to, std::size_t bytes)
{
    Slice& s = *static_cast<Slice*>(stream);
    if (s.position >= s.size) return 0;
    bytes = static_cast<std::size_t>(std::min<std::int64_t>(bytes, s.size - s.position));
    if (s.moved && !s.file->Seek(s.begin + s.position)) return 0;
    s.moved = false;
    std::size_t done = s.file->Read(to, bytes);
    s.position += static_cast<std::int64_t>(done);
    if (done < bytes) s.moved = true;  // a short read: ask the file again next time
    return done;
}

int SeekSlice(void* stream, std::int64_t offset, int whence)
{
    Slice& s = *static_cast<Slice*>(stream);
    std::int64_t base = whence == OPENMPT_STREAM_SEEK_SET ? 0
        : whence == OPENMPT_STREAM_SEEK_CUR               ? s.position
                                                          : s.size;
    if (offset < -base) return -1;
    if (base + offset != s.position) s.moved = true;
    s.position = base + offset;
    return 0;
}

std::int64_t TellSlice(void* stream) { return static_cast<Slice*>(stream)->position; }

Module Configured(openmpt_module* created, unsigned flags)
{
    Module module(created);
    if (!module) return nullptr;
    SetUpModule(module.get(), flags);
    ApplySound(module.get(), Sound{});
    return module;
}

// The smallest module that mixes: a 4-channel MOD (its header and one pattern of 64 rows)
// whose first row plays a sample of 32 bytes.
constexpr std::size_t modHeaderBytes = 1084, modPatternBytes = 64 * 4 * 4, warmUpSampleBytes = 32;
using WarmUpBytes = std::array<unsigned char, modHeaderBytes + modPatternBytes + warmUpSampleBytes>;

constexpr WarmUpBytes MakeWarmUpModule()
{
    WarmUpBytes m{};
    // Sample 1 after the 20-byte title: name (22), length in words (2), finetune, volume, loop
    // start and loop length in words (2 each; a loop of one word is none).
    constexpr std::size_t sample = 20;
    m[sample + 23] = warmUpSampleBytes / 2;
    m[sample + 25] = 64;
    m[sample + 29] = 1;
    m[950] = 1;    // one order: pattern 0
    m[951] = 127;  // no restart position
    m[1080] = 'M', m[1081] = '.', m[1082] = 'K', m[1083] = '.';
    // Row 0, channel 0: sample 1 at period 428.
    m[modHeaderBytes] = 0x01, m[modHeaderBytes + 1] = 0xac, m[modHeaderBytes + 2] = 0x10;
    for (std::size_t i = 0; i < warmUpSampleBytes; ++i)
        m[modHeaderBytes + modPatternBytes + i] = i % 2 ? 0x40 : 0xc0;
    return m;
}

// When the set-up runs. A system's libopenmpt builds its resampler tables when a module is
// created, so the first load needs them: the set-up starts with the process, alongside the
// window's start. Ours (scripts/static-deps) builds them at a module's first mix, so a load needs
// none: the set-up starts at the first load and waits until the start is long over, since on a
// machine whose cores are all busy it would take its share of them from the start (a thread
// started while the process is still loading its libraries costs the start too). A Play that
// comes sooner builds them at its first mix.
#ifdef BASSMOD_TABLES_AT_FIRST_MIX
constexpr bool warmUpAtFirstLoad = true;
constexpr std::chrono::milliseconds warmUpDelay{500};
#else
constexpr bool warmUpAtFirstLoad = false;
constexpr std::chrono::milliseconds warmUpDelay{0};
#endif

struct WarmUp {
    std::once_flag started;
    std::mutex lock;
    std::condition_variable wake;
    bool ending = false;  // the process is ending: the thread stops waiting
    std::thread thread;
    ~WarmUp()
    {
        {
            std::lock_guard<std::mutex> guard(lock);
            ending = true;
        }
        wake.notify_all();
        if (thread.joinable()) thread.join();
    }
};

void StartWarmUp()
{
    static WarmUp warmUp;
    std::call_once(warmUp.started, [] {
        warmUp.thread = StartQuietThread([] {
            {
                std::unique_lock<std::mutex> guard(warmUp.lock);
                if (warmUp.wake.wait_for(guard, warmUpDelay, [] { return warmUp.ending; })) return;
            }
            {
                const std::span<const unsigned char> module = WarmUpModule();
                Module warming(openmpt_module_create_from_memory2(module.data(), module.size(),
                    openmpt_log_func_silent, nullptr, openmpt_error_func_ignore, nullptr, nullptr,
                    nullptr, nullptr));
                std::int16_t frame[2];
                if (warming) openmpt_module_read_interleaved_stereo(warming.get(), 44100, 1, frame);
            }
            // Its module's state and table copies are over a megabyte: not kept for the evening.
            ReleaseFreedMemory();
        });
    });
}

// Called before every load.
void BeforeLoad()
{
    if (warmUpAtFirstLoad) StartWarmUp();
}

// The module in the file's slice, loaded with `controls` (null: everything).
openmpt_module* CreateFromFile(
    ModuleFile& file, unsigned offset, unsigned length, const openmpt_module_initial_ctl* controls)
{
    std::int64_t size = file.Stamp().size;
    if (size > maxFileBytes || offset >= size) return nullptr;
    Slice slice{
        &file, offset, length == 0 ? size - offset : std::min<std::int64_t>(length, size - offset)};
    openmpt_stream_callbacks callbacks{ReadSlice, SeekSlice, TellSlice};
    BeforeLoad();
    return openmpt_module_create2(callbacks, &slice, openmpt_log_func_silent, nullptr,
        openmpt_error_func_ignore, nullptr, nullptr, nullptr, controls);
}

// The loop's start in a module loaded for it alone; the module is played on to find it.
double FindLoopStart(openmpt_module* module)
{
    const double length = openmpt_module_get_duration_seconds(module);
    if (!(length > 0) || openmpt_module_get_repeat_count(module) == 0) return 0;
    openmpt_module_set_position_seconds(module, length);
    std::int16_t frame[2];
    double start = 0;
    if (openmpt_module_read_interleaved_stereo(module, 44100, 1, frame) == 1)
        start = openmpt_module_set_position_order_row(module,
            openmpt_module_get_current_order(module), openmpt_module_get_current_row(module));
    return start > 0 && start < length ? start : 0;
}

// What a summary loads: the patterns stay, as the length and the loop are found by playing
// through them.
const openmpt_module_initial_ctl headerOnly[] = {{"load.skip_samples", "1"},
    {"load.skip_plugins", "1"}, {"load.skip_subsongs_init", "1"}, {nullptr, nullptr}};

}  // namespace

void ModuleCloser::operator()(openmpt_module* module) const
{
    if (module) openmpt_module_destroy(module);
}

Module OpenModule(ModuleFile& file, unsigned offset, unsigned length, unsigned flags)
{
    return Configured(CreateFromFile(file, offset, length, nullptr), flags);
}

bool ReadSummary(
    ModuleFile& file, unsigned offset, unsigned length, unsigned flags, ModuleSummary& summary)
{
    {
        Module module = Configured(CreateFromFile(file, offset, length, headerOnly), flags);
        if (!module) return false;
        summary.title = ModuleTitle(module.get());
        summary.lengthSeconds = openmpt_module_get_duration_seconds(module.get());
        summary.loopStartSeconds = FindLoopStart(module.get());
    }
    // A module's state is over a megabyte: give it back now rather than hold it while stopped.
    ReleaseFreedMemory();
    return true;
}

Module OpenModule(const void* data, std::size_t size, unsigned flags)
{
    if (!data || size == 0) return nullptr;
    BeforeLoad();
    return Configured(openmpt_module_create_from_memory2(data, size, openmpt_log_func_silent,
                          nullptr, openmpt_error_func_ignore, nullptr, nullptr, nullptr, nullptr),
        flags);
}

void RewindModule(openmpt_module* module) { openmpt_module_set_position_order_row(module, 0, 0); }

double LoopStart(const void* data, std::size_t size, unsigned flags)
{
    if (!data || size == 0) return 0;
    BeforeLoad();
    Module module
        = Configured(openmpt_module_create_from_memory2(data, size, openmpt_log_func_silent,
                         nullptr, openmpt_error_func_ignore, nullptr, nullptr, nullptr, headerOnly),
            flags);
    return module ? FindLoopStart(module.get()) : 0;
}

std::string ModuleTitle(openmpt_module* module)
{
    return Utf8ToWindows1252(Metadata(module, "title"));
}

std::span<const unsigned char> WarmUpModule()
{
    static constexpr WarmUpBytes module = MakeWarmUpModule();
    return module;
}

void WarmUpDecoder()
{
    // Before any other thread starts: every thread's allocations, the tables' included, go to
    // the one heap.
    ShareOneHeap();
    if (!warmUpAtFirstLoad) StartWarmUp();
}

}  // namespace bassmod
