// libpulse's threaded mainloop runs the protocol on a thread of its own, whose callbacks only
// wake the audio thread (Run). That thread renders outside the mainloop's lock, since the fill
// function waits there while nothing sounds: then neither thread wakes, and the stream is corked
// until it is closed (closeHeldMs), leaving the connection alone open.
#include "PulseOutput.h"

#include "System.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <pthread.h>

namespace bassmod {

// The libpulse functions the output calls, each looked up by its own name.
#define PULSE_FUNCTIONS(F)                                                                         \
    F(pa_threaded_mainloop_new)                                                                    \
    F(pa_threaded_mainloop_free)                                                                   \
    F(pa_threaded_mainloop_start)                                                                  \
    F(pa_threaded_mainloop_stop)                                                                   \
    F(pa_threaded_mainloop_lock)                                                                   \
    F(pa_threaded_mainloop_unlock)                                                                 \
    F(pa_threaded_mainloop_wait)                                                                   \
    F(pa_threaded_mainloop_signal)                                                                 \
    F(pa_threaded_mainloop_get_api)                                                                \
    F(pa_context_new)                                                                              \
    F(pa_context_set_state_callback)                                                               \
    F(pa_context_connect)                                                                          \
    F(pa_context_get_state)                                                                        \
    F(pa_context_errno)                                                                            \
    F(pa_context_disconnect)                                                                       \
    F(pa_context_unref)                                                                            \
    F(pa_context_rttime_new)                                                                       \
    F(pa_context_rttime_restart)                                                                   \
    F(pa_rtclock_now)                                                                              \
    F(pa_stream_new)                                                                               \
    F(pa_stream_set_state_callback)                                                                \
    F(pa_stream_set_write_callback)                                                                \
    F(pa_stream_connect_playback)                                                                  \
    F(pa_stream_get_state)                                                                         \
    F(pa_stream_get_buffer_attr)                                                                   \
    F(pa_stream_writable_size)                                                                     \
    F(pa_stream_write)                                                                             \
    F(pa_stream_flush)                                                                             \
    F(pa_stream_cork)                                                                              \
    F(pa_stream_update_timing_info)                                                                \
    F(pa_stream_get_latency)                                                                       \
    F(pa_stream_disconnect)                                                                        \
    F(pa_stream_unref)                                                                             \
    F(pa_operation_get_state)                                                                      \
    F(pa_operation_unref)                                                                          \
    F(pa_strerror)

// Plays 16-bit stereo through libpulse functions looked up once and shared by every output. Open
// connects and opens a held stream first and starts the audio thread last, so Run finds its buffer
// already sized. Run then waits for room, renders and writes, while Drop and Queued serve the
// caller; they meet under the mainloop's lock, which guards the stream, the close timer, the cut
// number and the closing flag. Comparing cut numbers lets Run discard a block rendered before the
// latest Drop. CloseDevice ends the audio thread, then the mainloop's, and only then frees what
// both used.
struct Pulse {
#define PULSE_POINTER(name) decltype(&::name) name = nullptr;
    // Each pointer takes its type from libpulse's own declaration, so calls through the table are
    // checked by the compiler like direct ones.
    PULSE_FUNCTIONS(PULSE_POINTER)
#undef PULSE_POINTER
};

namespace {

// libpulse stays loaded once found: its threads and handlers may outlive any one output.
const Pulse* LoadPulse(std::string& why)
{
    static Pulse pulse;
    // The initialiser runs once per process, even when two threads arrive together, and its
    // outcome is kept: after a failure, later calls give the same reason without searching again.
    static const char* missing = []() -> const char* {
        // RTLD_NOW resolves the library's own function references here, so an unmet one fails the
        // load instead of a later call. RTLD_LOCAL keeps its names from resolving references in
        // libraries loaded later.
        void* library = dlopen("libpulse.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!library) return "libpulse.so.0 not found";
#define PULSE_FIND(name)                                                                           \
    pulse.name = reinterpret_cast<decltype(&::name)>(dlsym(library, #name));                       \
    if (!pulse.name) return #name " missing in libpulse.so.0";
        // The first name not found ends the search. Pointers already filled in stay set, but
        // LoadPulse returns null, so a partly filled table is not handed out.
        PULSE_FUNCTIONS(PULSE_FIND)
#undef PULSE_FIND
        return nullptr;
    }();
    if (missing) why = missing;
    return missing ? nullptr : &pulse;
}

int TargetMs()
{
    const char* value = std::getenv("BASSMOD_PULSE_BUFFER_MS");
    // Text without a leading number gives 0 and falls back to the default, as does a value out of
    // range: "250" gives 250, while "19" and "abc" both give 1000.
    int ms = value ? std::atoi(value) : 0;
    return ms >= 20 && ms <= 20000 ? ms : PulseOutput::targetMs;
}

}  // namespace

std::unique_ptr<AudioOutput> PulseOutput::Open(
    int frequency, Fill fill, void* user, std::string& note)
{
    const Pulse* pulse = LoadPulse(note);
    if (!pulse) return nullptr;
    std::unique_ptr<PulseOutput> output(new PulseOutput(*pulse, fill, user));
    // On failure the unique_ptr destroys the half-built output, and CloseDevice copes with
    // whatever Connect had got to.
    if (!output->Connect(frequency, TargetMs(), note)) return nullptr;
    // The thread holds a bare pointer to the output. It stays valid because the destructor joins
    // the thread before the members go.
    output->thread_ = StartQuietThread([self = output.get()] { self->Run(); });
    return output;
}

bool PulseOutput::Connect(int frequency, int ms, std::string& note)
{
    const Pulse& pa = pa_;
    loop_ = pa.pa_threaded_mainloop_new();
    if (!loop_) {
        note = "no mainloop";
        return false;
    }
    const char* name = program_invocation_short_name;
    context_ = pa.pa_context_new(pa.pa_threaded_mainloop_get_api(loop_), name);
    if (!context_) {
        note = "no context";
        return false;
    }
    // Runs on the mainloop's thread with its lock held. It carries no news itself: whoever wakes
    // in a wait reads the state again.
    auto wakeContext = [](pa_context*, void* self) {
        auto* o = static_cast<PulseOutput*>(self);
        o->pa_.pa_threaded_mainloop_signal(o->loop_, 0);
    };
    pa.pa_context_set_state_callback(context_, wakeContext, this);
    // This only begins connecting, to the default server; success or refusal shows later as a
    // change of the context's state. The mainloop's thread is not running yet, so no lock is
    // needed up to here.
    if (pa.pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        note = pa.pa_strerror(pa.pa_context_errno(context_));
        return false;
    }
    // The protocol's thread takes none of the process's signals.
    sigset_t all, kept;
    // A new thread inherits its creator's signal mask, so everything is blocked just around the
    // start, and the caller's own mask comes back whether or not the start succeeded.
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &kept);
    const int started = pa.pa_threaded_mainloop_start(loop_);
    pthread_sigmask(SIG_SETMASK, &kept, nullptr);
    if (started < 0) {
        note = "mainloop did not start";
        return false;
    }

    pa.pa_threaded_mainloop_lock(loop_);
    bool ready = false;
    // The state is read before each wait, since the context may have become ready before the lock
    // was taken and that signal would not come again. The wait gives up the lock while it sleeps,
    // which lets the protocol go on.
    for (;;) {
        pa_context_state_t state = pa.pa_context_get_state(context_);
        if (state == PA_CONTEXT_READY) break;
        if (!PA_CONTEXT_IS_GOOD(state)) {
            note = pa.pa_strerror(pa.pa_context_errno(context_));
            break;
        }
        pa.pa_threaded_mainloop_wait(loop_);
    }
    if (pa.pa_context_get_state(context_) == PA_CONTEXT_READY) {
        format_ = {PA_SAMPLE_S16NE, static_cast<std::uint32_t>(frequency), 2};
        const auto frameBytes = static_cast<std::uint32_t>(4);
        // Computed in 64 bits, because 192000 Hz times 20000 ms overflows an int. Dividing before
        // multiplying by the frame size keeps whole frames: 44100 Hz and 1000 ms give 176400
        // bytes.
        const auto target = static_cast<std::uint32_t>(
            static_cast<long long>(frequency) * ms / 1000 * frameBytes);
        // Rounded down to whole frames: at 22050 Hz the target is 88200 bytes, a quarter is 22050,
        // and the request becomes 22048.
        const auto request = target / requestsPerTarget / frameBytes * frameBytes;
        // Playing starts once one request is written, so Play after a flush starts at once.
        // The whole target is the server's queue: asked to adjust the latency instead, the
        // server keeps a quarter of it and wakes the sink about every 30 ms (bench/sound).
        wanted_ = {static_cast<std::uint32_t>(-1), target, request, request,
            static_cast<std::uint32_t>(-1)};
        ready = OpenStream(note);
    } else if (note.empty()) {
        note = pa.pa_strerror(pa.pa_context_errno(context_));
    }
    if (ready) {
        // The server may grant other sizes than those asked for, so the note and the buffer both
        // go by its answer. The granted sizes are in bytes, the buffer's in 16-bit samples, hence
        // the halving below.
        const pa_buffer_attr* granted = pa.pa_stream_get_buffer_attr(stream_);
        const double bytesPerMs = frequency * 4 / 1000.0;
        char text[96];
        std::snprintf(text, sizeof text, "stream of %.0f ms, requests of %.0f ms",
            granted->tlength / bytesPerMs, granted->minreq / bytesPerMs);
        note = text;
        // One request at a time: the first after a flush starts the stream.
        buffer_.resize(granted->minreq / 2);
    }
    pa.pa_threaded_mainloop_unlock(loop_);
    return ready;
}

bool PulseOutput::OpenStream(std::string& note)
{
    const Pulse& pa = pa_;
    stream_ = pa.pa_stream_new(context_, "Music", &format_, nullptr);
    if (!stream_) {
        note = pa.pa_strerror(pa.pa_context_errno(context_));
        return false;
    }
    auto wakeStream = [](pa_stream*, void* self) {
        auto* o = static_cast<PulseOutput*>(self);
        o->pa_.pa_threaded_mainloop_signal(o->loop_, 0);
    };
    // The byte count passed in is ignored: Run asks for the writable size itself once it holds the
    // lock.
    auto wakeWrite = [](pa_stream*, std::size_t, void* self) {
        auto* o = static_cast<PulseOutput*>(self);
        o->pa_.pa_threaded_mainloop_signal(o->loop_, 0);
    };
    // Both callbacks are set before connecting, so that no change of state passes without a wake.
    pa.pa_stream_set_state_callback(stream_, wakeStream, this);
    pa.pa_stream_set_write_callback(stream_, wakeWrite, this);
    // Corked, the stream plays nothing until Drop uncorks it. Interpolated timing lets the latency
    // be estimated between the server's updates, without a round trip for each question.
    const auto flags
        = static_cast<pa_stream_flags_t>(PA_STREAM_START_CORKED | PA_STREAM_INTERPOLATE_TIMING);
    if (pa.pa_stream_connect_playback(stream_, nullptr, &wanted_, flags, nullptr, nullptr) < 0) {
        note = pa.pa_strerror(pa.pa_context_errno(context_));
        // Leaves stream_ null, as if never opened, so that the next Drop that sounds tries again.
        CloseStream();
        return false;
    }
    for (;;) {
        pa_stream_state_t state = pa.pa_stream_get_state(stream_);
        if (state == PA_STREAM_READY) break;
        if (!PA_STREAM_IS_GOOD(state)) {
            note = pa.pa_strerror(pa.pa_context_errno(context_));
            CloseStream();
            return false;
        }
        pa.pa_threaded_mainloop_wait(loop_);
    }
    pa.pa_threaded_mainloop_signal(loop_, 0);  // the audio thread may wait for a stream
    return true;
}

void PulseOutput::CloseStream()
{
    // Callable at any stage, also twice. The callbacks are detached before the disconnect, so that
    // closing wakes nobody through them.
    if (!stream_) return;
    const Pulse& pa = pa_;
    pa.pa_stream_set_state_callback(stream_, nullptr, nullptr);
    pa.pa_stream_set_write_callback(stream_, nullptr, nullptr);
    pa.pa_stream_disconnect(stream_);
    pa.pa_stream_unref(stream_);
    stream_ = nullptr;
}

bool PulseOutput::StreamReady() const
{
    return stream_ && pa_.pa_stream_get_state(stream_) == PA_STREAM_READY;
}

// Takes over the caller's reference and releases it at the end. The operation's own callback has
// to signal the mainloop, or its completion may go unnoticed here. Any state but running ends the
// wait, cancellation included.
void PulseOutput::Wait(pa_operation* operation)
{
    if (!operation) return;
    while (pa_.pa_operation_get_state(operation) == PA_OPERATION_RUNNING)
        pa_.pa_threaded_mainloop_wait(loop_);
    pa_.pa_operation_unref(operation);
}

void PulseOutput::Run()
{
    const Pulse& pa = pa_;
    pa.pa_threaded_mainloop_lock(loop_);
    for (;;) {
        std::size_t bytes = 0;
        while (!closing_
            && (!stream_ || (StreamReady() && (bytes = pa.pa_stream_writable_size(stream_)) == 0)))
            pa.pa_threaded_mainloop_wait(loop_);
        if (closing_) break;
        if (!StreamReady()) {
            std::fprintf(stderr, "bassmod: no sound output (%s); modules load but stay silent\n",
                pa.pa_strerror(pa.pa_context_errno(context_)));
            break;
        }
        // At most one buffer, in whole frames: with 100000 bytes writable and a buffer of 22050
        // samples, 44100 bytes are rendered, and the rest of the room is found on the next round.
        bytes = std::min(bytes, buffer_.size() * 2) / 4 * 4;
        pa.pa_threaded_mainloop_unlock(loop_);
        // Returns the number of the cut its sound belongs to. The lock is released meanwhile, so
        // Drop, Queued and the protocol are not held up by rendering.
        const unsigned rendered = fill_(user_, buffer_.data(), static_cast<int>(bytes / 4));
        // The signed difference below keeps the order of cuts right when the counter wraps:
        // rendered 5 against cut 6 gives -1 and is discarded, while rendered 0 against cut
        // 4294967295 gives 1 and is written.
        pa.pa_threaded_mainloop_lock(loop_);
        // A cut since this was rendered: it belongs to what the cut dropped. The stream may have
        // been closed meanwhile, and opened again only at a cut.
        if (!closing_ && stream_ && static_cast<int>(rendered - cut_) >= 0) {
            // Without a free callback libpulse copies the data, so the buffer can be reused on the
            // next round.
            pa.pa_stream_write(stream_, buffer_.data(), bytes, nullptr, 0, PA_SEEK_RELATIVE);
            // Sent with the write, so the server wakes once for both: Queued interpolates from it.
            pa.pa_operation_unref(pa.pa_stream_update_timing_info(stream_, nullptr, nullptr));
        }
    }
    pa.pa_threaded_mainloop_unlock(loop_);
}

// Returns the seconds of sound thrown away, or 0 when there was no stream ready or its latency
// could not be told. `sounding` says whether the stream is to play on or be held.
double PulseOutput::Drop(unsigned cut, bool sounding)
{
    const Pulse& pa = pa_;
    if (!loop_) return 0;
    double dropped = 0;
    pa.pa_threaded_mainloop_lock(loop_);
    // Set before anything below that waits, since a wait gives up the lock: a block being rendered
    // now is then refused when Run comes to write it.
    cut_ = cut;
    if (!stream_ && sounding) {
        std::string why;
        if (!OpenStream(why))
            std::fprintf(stderr, "bassmod: no sound output (%s); modules load but stay silent\n",
                why.c_str());
    } else if (StreamReady()) {
        auto done = [](pa_stream*, int, void* self) {
            auto* o = static_cast<PulseOutput*>(self);
            o->pa_.pa_threaded_mainloop_signal(o->loop_, 0);
        };
        // Fresh timing has to arrive before the flush, because afterwards the latency no longer
        // tells what was queued. A latency of 750000 microseconds is returned as 0.75.
        Wait(pa.pa_stream_update_timing_info(stream_, done, this));
        pa_usec_t queued = 0;
        int negative = 0;
        if (pa.pa_stream_get_latency(stream_, &queued, &negative) == 0 && !negative)
            dropped = static_cast<double>(queued) / 1e6;
        pa.pa_operation_unref(pa.pa_stream_flush(stream_, nullptr, nullptr));
    }
    // Stands apart from the branches above because both need it: a stream just opened starts
    // corked, and a flushed one keeps whatever state it had.
    if (StreamReady())
        pa.pa_operation_unref(pa.pa_stream_cork(stream_, sounding ? 0 : 1, nullptr, nullptr));
    if (sounding) {
        // An invalid time disarms the timer but keeps it for the next hold, so a stream that
        // sounds again is not closed under it.
        if (closeTimer_) pa.pa_context_rttime_restart(context_, closeTimer_, PA_USEC_INVALID);
    } else if (stream_) {
        // The clock counts microseconds: 2000 ms becomes 2000000, two seconds from now.
        const pa_usec_t at = pa.pa_rtclock_now() + pa_usec_t{closeHeldMs} * 1000;
        // Timer callbacks run on the mainloop's thread with its lock held, which is what
        // CloseStream requires.
        auto closeHeld = [](pa_mainloop_api*, pa_time_event*, const struct timeval*, void* self) {
            static_cast<PulseOutput*>(self)->CloseStream();
        };
        // One timer serves the output's whole life. A further Drop while held moves the deadline
        // back instead of adding a second timer.
        if (closeTimer_)
            pa.pa_context_rttime_restart(context_, closeTimer_, at);
        else
            closeTimer_ = pa.pa_context_rttime_new(context_, at, closeHeld, this);
    }
    pa.pa_threaded_mainloop_unlock(loop_);
    return dropped;
}

double PulseOutput::Queued()
{
    const Pulse& pa = pa_;
    if (!loop_) return 0;
    pa_usec_t queued = 0;
    int negative = 0;
    pa.pa_threaded_mainloop_lock(loop_);
    // A negative latency leaves its magnitude in `queued`, so the value is cleared here, as it is
    // when no stream is ready or no timing is known yet.
    if (!StreamReady() || pa.pa_stream_get_latency(stream_, &queued, &negative) != 0 || negative)
        queued = 0;
    pa.pa_threaded_mainloop_unlock(loop_);
    return static_cast<double>(queued) / 1e6;
}

void PulseOutput::CloseDevice()
{
    const Pulse& pa = pa_;
    // A second call ends here, so the destructor may follow an explicit close.
    if (!loop_) return;
    pa.pa_threaded_mainloop_lock(loop_);
    // Changed under the lock, so Run cannot test the flag, miss the signal and then fall asleep.
    closing_ = true;
    pa.pa_threaded_mainloop_signal(loop_, 0);
    pa.pa_threaded_mainloop_unlock(loop_);
    // Joined without the lock, which Run needs in order to leave. A fill_ call in progress has to
    // return first. After a failed Connect there is no thread to join.
    if (thread_.joinable()) thread_.join();
    // Also called unlocked, as it waits for the mainloop's thread to end. No callback runs after
    // it, so the rest is freed without locking, and the loop itself goes last because the timer,
    // stream and context depend on it.
    pa.pa_threaded_mainloop_stop(loop_);
    if (closeTimer_) pa.pa_threaded_mainloop_get_api(loop_)->time_free(closeTimer_);
    closeTimer_ = nullptr;
    CloseStream();
    if (context_) {
        pa.pa_context_disconnect(context_);
        pa.pa_context_unref(context_);
        context_ = nullptr;
    }
    pa.pa_threaded_mainloop_free(loop_);
    loop_ = nullptr;
}

PulseOutput::~PulseOutput() { CloseDevice(); }

}  // namespace bassmod
