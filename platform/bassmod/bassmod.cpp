// The BASSMOD functions: the layer's state in one struct, shared with the output's audio thread
// under one mutex. Start at BASSMOD_Init; the audio thread's side is FillOutput.
// A file is loaded by its summary (title and length) and decoded whole at the first Play or
// seek, so a program that shows a module without playing it holds none of its state.
#include "bassmod.h"

#include "AudioOutput.h"
#include "Decoder.h"
#include "Render.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <libopenmpt/libopenmpt.h>
#include <mutex>

namespace bassmod {

namespace {

// A module set aside by BASSMOD_MusicFree: loading the same unchanged file again takes it
// back rewound instead of decoding the file again.
struct KeptModule {
    Module module;
    double loopStart = 0;
    std::string title;
    FileStamp stamp;
    unsigned offset = 0, length = 0, flags = 0;
};

struct Player {
    // Guarded by `lock`: what the audio thread reads and writes.
    std::mutex lock;
    std::condition_variable wake;  // the audio thread waits on it while nothing sounds
    Module module;
    double loopStart = 0;   // where the looping module goes on after its end, in seconds
    Sound sound;            // what BASSMOD_MusicSetAttribute made of the loaded module's sound
    unsigned volume = 100;  // BASSMOD_SetVolume's percent, for every module
    bool playing = false;
    bool ended = false;  // a song without the loop flag has played to its end
    bool lastBufferSilent = true;
    bool closing = false;  // the output is being closed: the audio thread must not wait
    unsigned cuts = 0;     // Stops, seeks and loads so far: what was rendered before one is dropped
    int frequency = 44100;

    // The calling thread's alone.
    bool initialised = false;
    int device = -1;
    bool outputTried = false;  // opened on the first Play, tried once
    std::unique_ptr<AudioOutput> output;
    std::string outputError;  // why the output could not be opened; "" when it could
    std::unique_ptr<AudioOutput> closingOutput;  // being closed on a thread of its own
    // Guarded by `closeLock`: whether that thread is done with it. The thread is detached, so a
    // process that ends meanwhile neither waits for it nor leaves it unjoined.
    std::mutex closeLock;
    std::condition_variable closed;
    bool closingDone = true;
    std::string title;
    bool fromFile = false;  // the loaded module came from a file, whose stamp this is
    FileStamp stamp;
    unsigned offset = 0, length = 0, flags = 0;
    bool loaded = false;
    // Loaded by its summary only while `path` is set: `module` is null until DecodeWhole reads
    // that file again.
    std::string path;
    double summaryLength = 0;
    KeptModule kept;
};

// Never destroyed: SDL's audio thread may still be closing the last device while the process
// ends, and it must find the layer's state intact.
Player& player = *new Player;

// libopenmpt's one-time set-up overlaps whatever the process does before its first load.
const bool decoderWarming = (WarmUpDecoder(), true);

// On the output's audio thread. After Stop (or a song's end) one buffer of silence lets the last
// sound out, then the thread waits here, without waking, until Play or closing.
unsigned FillOutput(void* user, std::int16_t* frames, int frameCount)
{
    Player& p = *static_cast<Player*>(user);
    std::unique_lock<std::mutex> guard(p.lock);
    for (;;) {
        if (p.closing) break;
        if (p.playing && p.module) {
            std::size_t done = openmpt_module_read_interleaved_stereo(
                p.module.get(), p.frequency, frameCount, frames);
            if (done > 0) {
                if (p.volume < 100)
                    for (std::size_t i = 0; i < 2 * done; ++i)
                        frames[i] = static_cast<std::int16_t>(
                            frames[i] * static_cast<int>(p.volume) / 100);
                std::memset(frames + 2 * done, 0, (frameCount - done) * 4);
                p.lastBufferSilent = false;
                return p.cuts;
            }
            p.playing = false;
            p.ended = true;
        }
        if (!p.lastBufferSilent) break;
        p.wake.wait(guard);
    }
    std::memset(frames, 0, static_cast<std::size_t>(frameCount) * 4);
    p.lastBufferSilent = true;
    return p.cuts;
}

// With `p.lock` held: what the output queued is dropped where it can be, so a Stop, a seek or a
// track change is heard at once; the output is held while nothing is to sound. Returns the
// seconds of sound dropped.
double Cut(Player& p, bool sounding)
{
    ++p.cuts;
    return p.output ? p.output->Drop(p.cuts, sounding) : 0;
}

// Waits for the device closed last, if it is still closing, and ends its share of SDL.
void FinishClosing(Player& p)
{
    {
        std::unique_lock<std::mutex> guard(p.closeLock);
        p.closed.wait(guard, [&] { return p.closingDone; });
    }
    p.closingOutput.reset();
}

// SDL waits for buffers nobody will hear when it closes a device: that wait happens on a
// thread of its own, and the calls return at once.
void CloseOutput(Player& p)
{
    if (!p.output) return;
    FinishClosing(p);
    {
        std::lock_guard<std::mutex> guard(p.lock);
        p.closing = true;
    }
    p.wake.notify_all();
    p.closingOutput = std::move(p.output);
    {
        std::lock_guard<std::mutex> guard(p.closeLock);
        p.closingDone = false;
    }
    StartQuietThread([&p, output = p.closingOutput.get()] {
        output->CloseDevice();
        std::lock_guard<std::mutex> guard(p.closeLock);
        p.closingDone = true;
        p.closed.notify_all();
    }).detach();
}

// A driver's reason may run over lines; the program shows one.
std::string OneLine(std::string text)
{
    for (char& c : text)
        if (c == '\n' || c == '\r' || c == '\t') c = ' ';
    return text;
}

void OpenOutput(Player& p)
{
    if (p.outputTried || p.device == 0) return;
    p.outputTried = true;
    FinishClosing(p);
    {
        std::lock_guard<std::mutex> guard(p.lock);
        p.closing = false;
        p.lastBufferSilent = true;
    }
    std::string error;
    p.output = AudioOutput::Open(p.device, p.frequency, FillOutput, &p, error);
    if (!p.output) {
        std::fprintf(
            stderr, "bassmod: no sound output (%s); modules load but stay silent\n", error.c_str());
        p.outputError = OneLine(error.empty() ? "the audio device could not be opened" : error);
    }
}

// Replaces the playing module (or clears it); the old one is returned, taken out of the
// audio thread's reach.
Module SwapModule(Player& p, Module next, double loopStart = 0)
{
    {
        std::lock_guard<std::mutex> guard(p.lock);
        std::swap(p.module, next);
        p.loopStart = loopStart;
        Cut(p, false);
        p.sound = Sound{};
        p.playing = false;
        p.ended = false;
    }
    p.title.clear();
    p.loaded = false;
    p.path.clear();
    return next;
}

// The whole module of a file loaded by its summary, decoded from the file as it is now (a file
// changed since its load plays as it is now). False when there is no module to play.
bool DecodeWhole(Player& p)
{
    if (p.path.empty()) return static_cast<bool>(p.module);
    ModuleFile file;
    Module module
        = file.Open(p.path.c_str()) ? OpenModule(file, p.offset, p.length, p.flags) : nullptr;
    if (!module) return false;
    Sound sound;
    {
        std::lock_guard<std::mutex> guard(p.lock);
        sound = p.sound;
    }
    ApplySound(module.get(), sound);
    {
        std::lock_guard<std::mutex> guard(p.lock);
        p.module = std::move(module);
    }
    p.stamp = file.Stamp();  // what a free keeps is what was decoded
    p.path.clear();
    return true;
}

bool SameLoad(const KeptModule& kept, const FileStamp& stamp, unsigned offset, unsigned length,
    unsigned flags)
{
    return kept.module && kept.stamp == stamp && kept.offset == offset && kept.length == length
        && kept.flags == flags;
}

}  // namespace

}  // namespace bassmod

using bassmod::player;

int BASSMOD_Init(int device, unsigned int frequency, unsigned int /*flags: volume never touched*/)
{
    if (player.initialised) return 1;
    player.initialised = true;
    player.outputTried = false;
    player.outputError.clear();
    player.device = device;
    if (frequency < 8000 || frequency > 192000) {
        std::fprintf(stderr, "bassmod: no sound output (%u Hz is not a usable rate)\n", frequency);
        player.outputError = std::to_string(frequency) + " Hz is not a usable rate";
        player.device = 0;
        return 0;
    }
    std::lock_guard<std::mutex> guard(player.lock);
    player.frequency = static_cast<int>(frequency);
    return 1;
}

int BASSMOD_MusicLoad(
    int fromMemory, const char* file, unsigned int offset, unsigned int length, unsigned int flags)
{
    BASSMOD_MusicFree();  // what plays now is set aside, and only kept if it is asked for again
    bassmod::Module module;
    double loopStart = 0;
    std::string title;
    bassmod::ModuleFile opened;
    bool fromFile = !fromMemory && opened.Open(file);
    if (fromFile && bassmod::SameLoad(player.kept, opened.Stamp(), offset, length, flags)) {
        module = std::move(player.kept.module);
        loopStart = player.kept.loopStart;
        title = std::move(player.kept.title);
        bassmod::RewindModule(module.get());
        bassmod::ApplySound(module.get(), bassmod::Sound{});
    }
    player.kept = {};  // gone before another module is decoded: never two at once
    bassmod::ModuleSummary summary;
    bool summaryOnly = fromFile && !module;
    if (summaryOnly && !bassmod::ReadSummary(opened, offset, length, flags, summary)) return 0;
    if (fromMemory && file && length > 0) {
        module = bassmod::OpenModule(file + offset, length, flags);
        if (module) loopStart = bassmod::LoopStart(file + offset, length, flags);
    }
    if (!module && !summaryOnly) return 0;
    if (summaryOnly) {
        title = std::move(summary.title);
        loopStart = summary.loopStartSeconds;
    } else if (title.empty())
        title = bassmod::ModuleTitle(module.get());
    bassmod::SwapModule(player, std::move(module), loopStart);
    player.path = summaryOnly ? file : "";
    player.summaryLength = summary.lengthSeconds;
    player.title = std::move(title);
    player.fromFile = fromFile;
    player.stamp = fromFile ? opened.Stamp() : bassmod::FileStamp{};
    player.offset = offset;
    player.length = length;
    player.flags = flags;
    player.loaded = true;
    return 1;
}

const char* BASSMOD_GetOutputError(void)
{
    return player.outputError.empty() ? nullptr : player.outputError.c_str();
}

const char* BASSMOD_MusicGetName(void) { return player.loaded ? player.title.c_str() : nullptr; }

int BASSMOD_MusicSetAttribute(unsigned int attrib, int value)
{
    if (!player.loaded) return 0;
    std::lock_guard<std::mutex> guard(player.lock);
    bassmod::Sound sound = player.sound;
    switch (attrib) {
    case BASSMOD_ATTRIB_GAIN: sound.gainMillibel = value; break;
    case BASSMOD_ATTRIB_PANSEP: sound.separation = value; break;
    case BASSMOD_ATTRIB_INTERPOLATION: sound.interpolation = value; break;
    case BASSMOD_ATTRIB_AMIGA:
        if (value != 0 && value != 1) return 0;
        sound.amiga = value == 1;
        break;
    default: return 0;
    }
    if (!player.path.empty() ? !bassmod::ValidSound(sound)
                             : !bassmod::ApplySound(player.module.get(), sound))
        return 0;
    player.sound = sound;
    return 1;
}

int BASSMOD_SetVolume(unsigned int volume)
{
    if (volume > 100) return 0;
    std::lock_guard<std::mutex> guard(player.lock);
    player.volume = volume;
    return 1;
}

unsigned int BASSMOD_GetVolume(void)
{
    std::lock_guard<std::mutex> guard(player.lock);
    return player.volume;
}

int BASSMOD_MusicPlay(void)
{
    if (!player.loaded || !bassmod::DecodeWhole(player)) return 0;
    bassmod::OpenOutput(player);
    {
        std::lock_guard<std::mutex> guard(player.lock);
        if (player.ended) {  // a finished song plays again from its start
            openmpt_module_set_position_seconds(player.module.get(), 0);
            player.ended = false;
        }
        if (!player.playing) bassmod::Cut(player, true);  // drops the silence queued since Stop
        player.playing = true;
    }
    player.wake.notify_all();
    return 1;
}

int BASSMOD_MusicStop(void)
{
    if (!player.loaded) return 0;
    std::lock_guard<std::mutex> guard(player.lock);
    if (!player.playing) return 1;
    player.playing = false;
    // The sound dropped is played again at Play: the position stays where it was heard.
    if (const double dropped = bassmod::Cut(player, false); dropped > 0) {
        openmpt_module* module = player.module.get();
        const double position = openmpt_module_get_position_seconds(module);
        openmpt_module_set_position_seconds(module, std::max(0.0, position - dropped));
    }
    return 1;
}

int BASSMOD_MusicPause(void) { return BASSMOD_MusicStop(); }

double BASSMOD_MusicGetLengthSeconds(void)
{
    if (!player.loaded) return -1;
    std::lock_guard<std::mutex> guard(player.lock);
    const double length = !player.path.empty()
        ? player.summaryLength
        : openmpt_module_get_duration_seconds(player.module.get());
    return length > 0 && length < 1e9 ? length : 0;
}

double BASSMOD_MusicGetPositionSeconds(void)
{
    if (!player.loaded) return -1;
    if (!player.path.empty()) return 0;  // not decoded yet: at the start
    std::lock_guard<std::mutex> guard(player.lock);
    openmpt_module* module = player.module.get();
    double position = openmpt_module_get_position_seconds(module);
    if (!(position > 0 && position < 1e9)) return 0;
    // What is heard, not what is mixed, where the output knows what it holds.
    if (player.playing && player.output) position -= player.output->Queued();
    if (!(position > 0)) return 0;
    // libopenmpt counts the time played; past the end a looping song is back in its loop.
    const double length = openmpt_module_get_duration_seconds(module);
    const double loop = length - player.loopStart;
    if (length > 0 && position >= length && loop > 0)
        position = player.loopStart + std::fmod(position - length, loop);
    return position;
}

int BASSMOD_MusicSetPositionSeconds(double seconds)
{
    if (!player.loaded || !bassmod::DecodeWhole(player)) return 0;
    std::lock_guard<std::mutex> guard(player.lock);
    openmpt_module* module = player.module.get();
    const double length = openmpt_module_get_duration_seconds(module);
    if (!(seconds > 0)) seconds = 0;
    // From the end on, a looping song is where it goes on after the end; another one ends.
    if (length > 0 && seconds >= length)
        seconds = openmpt_module_get_repeat_count(module) != 0 ? player.loopStart : length;
    openmpt_module_set_position_seconds(module, seconds);
    bassmod::Cut(player, player.playing);
    player.ended = false;  // a song that had played to its end goes on from there at Play
    return 1;
}

void BASSMOD_MusicFree(void)
{
    bool keep = player.loaded && player.fromFile;
    std::string title = player.title;
    const double loopStart = player.loopStart;
    bassmod::Module module = bassmod::SwapModule(player, nullptr);
    if (!module) return;  // nothing loaded: what was set aside before stays
    if (keep)
        player.kept = {std::move(module), loopStart, std::move(title), player.stamp, player.offset,
            player.length, player.flags};
    else
        player.kept = {};
}

void BASSMOD_Free(void)
{
    bassmod::CloseOutput(player);
    bassmod::SwapModule(player, nullptr);
    player.kept = {};
    player.initialised = false;
}
