#include "audio/pulse_side_tone.h"

#include "audio/buffer_clock.h"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

namespace kelvo {

namespace {

constexpr std::int64_t NsPerSecond = 1'000'000'000;
constexpr std::size_t FrameBytes = sizeof(std::int16_t);
constexpr char ClientName[] = "Kelvo";
constexpr char StreamName[] = "Side tone";

// The client library's threaded main loop holds one lock; the owner's calls take it for a moment,
// the library's callbacks run with it held.
class LoopLock {
public:
    explicit LoopLock(pa_threaded_mainloop* loop) : Loop(loop) { pa_threaded_mainloop_lock(Loop); }
    ~LoopLock() { pa_threaded_mainloop_unlock(Loop); }
    LoopLock(const LoopLock&) = delete;
    LoopLock& operator=(const LoopLock&) = delete;

private:
    pa_threaded_mainloop* Loop;
};

class PulseSideTone final : public TSideToneDevice {
public:
    explicit PulseSideTone(int sampleRate) {
        Loop = pa_threaded_mainloop_new();
        if (Loop == nullptr) throw std::runtime_error("the sound server's client did not start");
        try {
            Connect(sampleRate);
        } catch (...) {
            Close();
            throw;
        }
    }
    ~PulseSideTone() override { Close(); }
    PulseSideTone(const PulseSideTone&) = delete;
    PulseSideTone& operator=(const PulseSideTone&) = delete;

    int SampleRate() const override { return Rate; }
    // A key message waits up to one request for the next, and the request may come a little late:
    // a message later still stretches the delay (TKeyEngine) until the key rests.
    int LatencyFrames() const override {
        return RequestFrames + static_cast<int>(SideToneRequestLatenessSeconds * Rate);
    }
    double OutputLatency() const override {
        LoopLock lock(Loop);
        if (Ended.load()) return 0;
        if (pa_operation* op = pa_stream_update_timing_info(Stream, &OnSuccess, Loop)) Await(op);
        pa_usec_t latency = 0;
        int negative = 0;
        // Before the server has said how far it has played, the queue asked for is the best guess.
        if (pa_stream_get_latency(Stream, &latency, &negative) < 0 || negative != 0) return Latency;
        return static_cast<double>(latency) / 1e6;
    }
    void Start(TKeyEngine& engine) override {
        LoopLock lock(Loop);
        Engine = &engine;
        Clock.emplace(Rate);
        Cork(false);
    }
    void Stop() override {
        LoopLock lock(Loop);
        Engine = nullptr;  // the write callback runs under the lock: it renders nothing from now on
        if (!Ended.load()) Cork(true);
    }
    bool Lost() const override { return Ended.load(); }
    std::int64_t NowNs() const override { return SteadyNowNs(); }
    int Dropouts() const override {
        return Dropouts_.load(std::memory_order_relaxed) + Underflows.load(std::memory_order_relaxed);
    }
    bool CanPause() const override { return true; }
    void Pause() override {
        LoopLock lock(Loop);
        Paused = true;
        if (!Ended.load()) Cork(true);
    }
    void Resume() override {
        LoopLock lock(Loop);
        Paused = false;
        // The samples stood still while corked: a fresh clock, so the rest is not a break.
        if (Clock) BreaksBefore += Clock->Breaks();
        Clock.emplace(Rate);
        if (!Ended.load()) Cork(false);
    }

private:
    void Connect(int sampleRate) {
        LoopLock lock(Loop);
        if (pa_threaded_mainloop_start(Loop) < 0) throw std::runtime_error("the sound server's client did not start");
        Context = pa_context_new(pa_threaded_mainloop_get_api(Loop), ClientName);
        if (Context == nullptr) throw std::runtime_error("the sound server's client did not start");
        pa_context_set_state_callback(Context, &OnContextState, this);
        if (pa_context_connect(Context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) throw Refusal("no sound server");
        // A server that accepts the connection and then says nothing must not hold the window.
        pa_time_event* timeout = pa_context_rttime_new(
            Context, pa_rtclock_now() + static_cast<pa_usec_t>(SoundServerTimeoutSeconds * 1e6), &OnTimeout, this);
        const auto waitFor = [&](auto ready) {
            while (!ready()) {
                if (TimedOut) throw std::runtime_error("the sound server does not answer");
                pa_threaded_mainloop_wait(Loop);
            }
        };
        waitFor([&] {
            const pa_context_state_t state = pa_context_get_state(Context);
            if (!PA_CONTEXT_IS_GOOD(state)) throw Refusal("no sound server");
            return state == PA_CONTEXT_READY;
        });
        Rate = sampleRate;
        if (Rate <= 0) {
            if (pa_operation* op = pa_context_get_server_info(Context, &OnServerInfo, this)) Await(op);
            if (Rate <= 0) throw std::runtime_error("the sound server gave no sample rate");
        }
        const pa_sample_spec format{PA_SAMPLE_S16NE, static_cast<std::uint32_t>(Rate), 1};
        if (pa_sample_spec_valid(&format) == 0) throw std::runtime_error("the sound server cannot play this rate");
        Stream = pa_stream_new(Context, StreamName, &format, nullptr);
        if (Stream == nullptr) throw Refusal("the sound server refused the stream");
        pa_stream_set_state_callback(Stream, &OnStreamState, this);
        pa_stream_set_write_callback(Stream, &OnWrite, this);
        pa_stream_set_underflow_callback(Stream, &OnUnderflow, this);
        pa_buffer_attr attributes{};
        attributes.maxlength = static_cast<std::uint32_t>(-1);
        attributes.tlength = static_cast<std::uint32_t>(pa_usec_to_bytes(SecondsToUsec(SideToneQueueSeconds), &format));
        // The server's default: after running dry it waits for a full queue again, so a late
        // request delays the tone rather than cutting a piece out of a mark.
        attributes.prebuf = static_cast<std::uint32_t>(-1);
        attributes.minreq =
            static_cast<std::uint32_t>(pa_usec_to_bytes(SecondsToUsec(SideToneRequestSeconds), &format));
        attributes.fragsize = static_cast<std::uint32_t>(-1);
        const auto flags =
            static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY | PA_STREAM_START_CORKED | PA_STREAM_NOT_MONOTONIC);
        if (pa_stream_connect_playback(Stream, nullptr, &attributes, flags, nullptr, nullptr) < 0)
            throw Refusal("the sound server refused the stream");
        waitFor([&] {
            const pa_stream_state_t state = pa_stream_get_state(Stream);
            if (!PA_STREAM_IS_GOOD(state)) throw Refusal("the sound server refused the stream");
            return state == PA_STREAM_READY;
        });
        pa_threaded_mainloop_get_api(Loop)->time_free(timeout);
        const pa_buffer_attr* granted = pa_stream_get_buffer_attr(Stream);
        const std::uint32_t request = granted != nullptr ? granted->minreq : attributes.minreq;
        RequestFrames = std::max(1, static_cast<int>(request / FrameBytes));
        const pa_usec_t queue = pa_bytes_to_usec(granted != nullptr ? granted->tlength : attributes.tlength, &format);
        Latency = static_cast<double>(queue) / 1e6;
    }

    void Close() noexcept {
        if (Loop == nullptr) return;
        pa_threaded_mainloop_stop(Loop);  // joins the library's thread: no callback runs after this
        if (Stream != nullptr) {
            pa_stream_set_write_callback(Stream, nullptr, nullptr);
            pa_stream_set_underflow_callback(Stream, nullptr, nullptr);
            pa_stream_set_state_callback(Stream, nullptr, nullptr);
            pa_stream_disconnect(Stream);
            pa_stream_unref(Stream);
        }
        if (Context != nullptr) {
            pa_context_set_state_callback(Context, nullptr, nullptr);
            pa_context_disconnect(Context);
            pa_context_unref(Context);
        }
        pa_threaded_mainloop_free(Loop);
        Loop = nullptr;
    }

    std::runtime_error Refusal(const char* what) const {
        const int error = Context != nullptr ? pa_context_errno(Context) : 0;
        return std::runtime_error(error != 0 ? std::string(what) + ": " + pa_strerror(error) : std::string(what));
    }
    static pa_usec_t SecondsToUsec(double seconds) { return static_cast<pa_usec_t>(seconds * 1e6); }

    // Waits for an operation with the lock held; the library's thread signals when it ends.
    void Await(pa_operation* op) const {
        while (pa_operation_get_state(op) == PA_OPERATION_RUNNING && !Ended.load()) pa_threaded_mainloop_wait(Loop);
        pa_operation_unref(op);
    }
    void Cork(bool corked) {
        if (pa_operation* op = pa_stream_cork(Stream, corked ? 1 : 0, nullptr, nullptr)) pa_operation_unref(op);
        // Requests that came while nothing rendered were not answered, and the server does not ask
        // twice: answer them now, or a stream that waits for a full queue never starts.
        if (corked) return;
        const std::size_t writable = pa_stream_writable_size(Stream);
        if (writable > 0 && writable != static_cast<std::size_t>(-1)) OnWrite(Stream, writable, this);
    }

    static void OnContextState(pa_context* context, void* self) {
        auto* device = static_cast<PulseSideTone*>(self);
        if (!PA_CONTEXT_IS_GOOD(pa_context_get_state(context))) device->Ended.store(true);
        pa_threaded_mainloop_signal(device->Loop, 0);
    }
    static void OnStreamState(pa_stream* stream, void* self) {
        auto* device = static_cast<PulseSideTone*>(self);
        if (!PA_STREAM_IS_GOOD(pa_stream_get_state(stream))) device->Ended.store(true);
        pa_threaded_mainloop_signal(device->Loop, 0);
    }
    static void OnTimeout(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* self) {
        auto* device = static_cast<PulseSideTone*>(self);
        device->TimedOut = true;
        pa_threaded_mainloop_signal(device->Loop, 0);
    }
    // The server ran out of the side tone while it played (a rest is no underflow: it is corked).
    static void OnUnderflow(pa_stream*, void* self) {
        auto* device = static_cast<PulseSideTone*>(self);
        device->Underflows.fetch_add(1, std::memory_order_relaxed);
    }
    static void OnSuccess(pa_stream*, int, void* loop) {
        pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(loop), 0);
    }
    static void OnServerInfo(pa_context*, const pa_server_info* info, void* self) {
        auto* device = static_cast<PulseSideTone*>(self);
        if (info != nullptr) device->Rate = static_cast<int>(info->sample_spec.rate);
        pa_threaded_mainloop_signal(device->Loop, 0);
    }

    // The library's thread, with the lock held: the server asks for `bytes` more.
    static void OnWrite(pa_stream* stream, std::size_t bytes, void* self) {
        auto* device = static_cast<PulseSideTone*>(self);
        if (device->Engine == nullptr || device->Paused) return;  // corked, or a request from before
        const int frames = static_cast<int>(bytes / FrameBytes);
        if (frames <= 0) return;
        const std::int64_t now = SteadyNowNs();
        const std::int64_t start = device->Clock->Start(now, frames);
        device->Dropouts_.store(device->BreaksBefore + device->Clock->Breaks(), std::memory_order_relaxed);
        // The library hands out its memory in blocks that may be smaller than the request.
        for (int done = 0; done < frames;) {
            void* data = nullptr;
            std::size_t size = static_cast<std::size_t>(frames - done) * FrameBytes;
            if (pa_stream_begin_write(stream, &data, &size) < 0 || data == nullptr) return;
            const int count = std::min(frames - done, static_cast<int>(size / FrameBytes));
            if (count <= 0) {
                pa_stream_cancel_write(stream);
                return;
            }
            device->Engine->Render(static_cast<std::int16_t*>(data), count, 1,
                                   start + done * NsPerSecond / device->Rate, now);
            pa_stream_write(stream, data, static_cast<std::size_t>(count) * FrameBytes, nullptr, 0, PA_SEEK_RELATIVE);
            done += count;
        }
    }

    pa_threaded_mainloop* Loop = nullptr;
    pa_context* Context = nullptr;
    pa_stream* Stream = nullptr;
    int Rate = 0;
    int RequestFrames = 1;
    double Latency = 0;
    bool TimedOut = false;
    std::atomic<bool> Ended{false};
    std::atomic<int> Dropouts_{0};  // the clock's breaks
    std::atomic<int> Underflows{0};
    // Under the loop's lock.
    TKeyEngine* Engine = nullptr;
    bool Paused = false;
    std::optional<TBufferClock> Clock;
    int BreaksBefore = 0;
};

}  // namespace

std::unique_ptr<TSideToneDevice> OpenSoundServerSideTone(int sampleRate) {
    return std::make_unique<PulseSideTone>(sampleRate);
}

}  // namespace kelvo
