/*
 * Keeps the key engine rendering whatever the sound hardware does. TSideToneStream opens a device
 * through the current backend, builds its TKeyEngine at that device's rate and starts it; without
 * a device, a silent thread renders the same engine on the steady clock so keying is still
 * decoded. Poll handles the changes of state: a lost device gives way to the silent thread, an
 * idle device rests with a slow silent thread keeping time, and a missing device is retried. The
 * silent thread is stopped before a device starts or resumes.
 */
#include "audio/side_tone_stream.h"

#include "audio/buffer_clock.h"
#include "audio/pulse_side_tone.h"

#include "keyer/echo_exercise.h"
#include "keying/keyer.h"
#include "platform/wave_out.h"

#include <portaudio.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <mutex>
#include <optional>
#include <stdexcept>

namespace kelvo {

namespace {

constexpr std::int64_t NsPerSecond = 1'000'000'000;
// How often the silent clock renders when it stands in for a missing device (key messages must
// not wait long for it), and when it only keeps time for a resting one; the most it renders at once.
constexpr auto SilentTick = std::chrono::milliseconds(5);
constexpr auto RestingTick = std::chrono::milliseconds(100);
constexpr int SilentChunk = 1024;

// Guards the chosen backend; an empty choice means a system backend, made anew on each
// CurrentSideToneBackend call.
std::mutex BackendMutex;
std::shared_ptr<TSideToneBackend>& BackendChoice() {
    static std::shared_ptr<TSideToneBackend> backend;
    return backend;
}

// PortAudio's default output as a callback stream with the lowest latency it offers.
class PortAudioSideTone final : public TSideToneDevice {
public:
    explicit PortAudioSideTone(int sampleRate) {
        QuietSoundLibraries();
        if (const PaError e = Pa_Initialize(); e != paNoError) throw std::runtime_error(Pa_GetErrorText(e));
        Initialised = true;
        const PaDeviceIndex device = Pa_GetDefaultOutputDevice();
        const PaDeviceInfo* info = device == paNoDevice ? nullptr : Pa_GetDeviceInfo(device);
        if (info == nullptr) throw std::runtime_error("there is no sound output device");
        Rate = sampleRate > 0 ? sampleRate : static_cast<int>(info->defaultSampleRate);
        PaStreamParameters parameters{};
        parameters.device = device;
        parameters.channelCount = 1;
        parameters.sampleFormat = paInt16;
        parameters.suggestedLatency = info->defaultLowOutputLatency;
        PaError e = Pa_OpenStream(&Stream, nullptr, &parameters, Rate, paFramesPerBufferUnspecified, paNoFlag,
                                  &Callback, this);
        if (e != paNoError) {
            Stream = nullptr;
            throw std::runtime_error(Pa_GetErrorText(e));
        }
        Pa_SetStreamFinishedCallback(Stream, &Finished);
        const PaStreamInfo* stream = Pa_GetStreamInfo(Stream);
        Latency = stream != nullptr ? stream->outputLatency : 0;
        // The host's buffer is not known before the first callback; the suggested latency bounds it.
        Frames = std::max(64, static_cast<int>(Rate * parameters.suggestedLatency));
        Clock.emplace(Rate);
    }
    ~PortAudioSideTone() override {
        Stop();
        if (Stream != nullptr) Pa_CloseStream(Stream);
        if (Initialised) Pa_Terminate();
    }

    int SampleRate() const override { return Rate; }
    int LatencyFrames() const override { return Frames; }
    double OutputLatency() const override { return Latency; }
    // Engine is set before the stream starts because the callback renders through it from its
    // first buffer.
    void Start(TKeyEngine& engine) override {
        Engine = &engine;
        if (const PaError e = Pa_StartStream(Stream); e != paNoError) throw std::runtime_error(Pa_GetErrorText(e));
        Running = true;
    }
    void Stop() override {
        if (!Running) return;
        Running = false;
        Pa_AbortStream(Stream);  // joins the audio thread
    }
    bool Lost() const override {
        // Lost when the stream reported itself finished, or when it should be running and
        // PortAudio says it is not active.
        return Ended.load() || (Running && Pa_IsStreamActive(Stream) != 1);
    }
    std::int64_t NowNs() const override { return SteadyNowNs(); }
    int Dropouts() const override { return Dropouts_.load(std::memory_order_relaxed); }

private:
    static int Callback(const void*, void* output, unsigned long frames, const PaStreamCallbackTimeInfo*,
                        PaStreamCallbackFlags, void* self) {
        auto* device = static_cast<PortAudioSideTone*>(self);
        const auto count = static_cast<int>(frames);
        // A key message posted just after a callback waits one buffer for the next: the least delay
        // is one buffer for that and one for the callbacks' own lateness, from the buffer the host
        // really uses (the suggested latency only bounds it).
        if (count > device->LargestBuffer) {
            device->LargestBuffer = count;
            // The latency only grows: with Frames 480, a first buffer of 128 sets 256, and a later
            // buffer of 256 sets min(480, 512) = 480.
            device->Engine->SetLatencyFrames(std::min(device->Frames, 2 * count));
        }
        const std::int64_t now = SteadyNowNs();
        // The smoothed start of this buffer, not the callback's own time, places the key edges.
        const std::int64_t start = device->Clock->Start(now, count);
        device->Dropouts_.store(device->Clock->Breaks(), std::memory_order_relaxed);
        device->Engine->Render(static_cast<std::int16_t*>(output), count, 1, start, now);
        return paContinue;
    }
    static void Finished(void* self) { static_cast<PortAudioSideTone*>(self)->Ended.store(true); }

    bool Initialised = false;
    PaStream* Stream = nullptr;
    int Rate = 0;
    int Frames = 0;
    double Latency = 0;
    bool Running = false;
    TKeyEngine* Engine = nullptr;
    std::atomic<bool> Ended{false};
    std::atomic<int> Dropouts_{0};
    // Audio thread.
    std::optional<TBufferClock> Clock;
    int LargestBuffer = 0;
};

class SystemSideToneBackend final : public TSideToneBackend {
public:
    // Any exception from the sound server falls back to PortAudio; a PortAudio failure propagates
    // to the caller.
    std::unique_ptr<TSideToneDevice> Open(int sampleRate) override {
        try {
            return OpenSoundServerSideTone(sampleRate);
        } catch (const std::exception&) {
            return std::make_unique<PortAudioSideTone>(sampleRate);  // no server: the device itself
        }
    }
};

}  // namespace

std::int64_t SteadyNowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void SetSideToneBackend(std::shared_ptr<TSideToneBackend> backend) {
    std::lock_guard lock(BackendMutex);
    BackendChoice() = std::move(backend);
}

std::shared_ptr<TSideToneBackend> CurrentSideToneBackend() {
    std::lock_guard lock(BackendMutex);
    if (!BackendChoice()) return MakeSystemSideToneBackend();
    return BackendChoice();
}

std::shared_ptr<TSideToneBackend> MakeSystemSideToneBackend() {
    return std::make_shared<SystemSideToneBackend>();
}

// Open(0) lets the device choose its rate; the engine is built at that rate, or at
// SilentSampleRate when nothing opened, and TryDevice later accepts only devices at the same rate.
TSideToneStream::TSideToneStream(const TSideToneSettings& settings)
    : Backend(CurrentSideToneBackend()), IdleNs(static_cast<std::int64_t>(settings.IdleSeconds * NsPerSecond)) {
    std::string refusal;
    try {
        Device = Backend->Open(0);
    } catch (const std::exception& e) {
        refusal = e.what();
    }
    const int rate = Device ? Device->SampleRate() : SilentSampleRate;
    const TSideTone tone(settings.Table, rate, settings.Frequency, settings.RiseMs, MarkAmplitude);
    // Three voices: the tone itself and two cue tones at CueLowRatio and CueHighRatio of its
    // frequency.
    const std::array<TSideTone, PlayVoiceCount> voices{
        tone, TSideTone(settings.Table, rate, settings.Frequency * CueLowRatio, settings.RiseMs, MarkAmplitude),
        TSideTone(settings.Table, rate, settings.Frequency * CueHighRatio, settings.RiseMs, MarkAmplitude)};
    Engine = std::make_unique<TKeyEngine>(rate, settings.Mode, settings.Wpm, tone,
                                          Device ? Device->LatencyFrames() : 0, voices);
    if (Device) {
        // A device that opens but does not start is dropped, and the stream goes on as if none had
        // opened.
        try {
            Device->Start(*Engine);
            return;
        } catch (const std::exception& e) {
            refusal = e.what();
            Device.reset();
        }
    }
    Problem_ = "No side tone: " + refusal + ". Keying is still decoded.";
    // The next try waits SideToneRetrySeconds; meanwhile the silent thread renders every
    // SilentTick so posted messages are not held.
    NextTryNs = SteadyNowNs() + static_cast<std::int64_t>(SideToneRetrySeconds * NsPerSecond);
    StartSilent(SilentTick);
}

TSideToneStream::~TSideToneStream() {
    // Both the device and the silent thread render through Engine; both are stopped here.
    if (Device) Device->Stop();
    StopSilent();
}

bool TSideToneStream::Post(TKeyMessage message, std::int64_t ageNs) {
    // Wake comes first so a resting device is running again before the message is stamped.
    Wake();
    if (Device && Device->VirtualClock()) ageNs = 0;
    // The stamp is the clock minus the age: at 10,000,000 ns with an age of 2,000,000 ns it is
    // 8,000,000 ns. A virtual clock counts frames pumped, so the age was set to 0 above.
    message.TimeNs = (Device ? Device->NowNs() : SteadyNowNs()) - ageNs;
    return Engine->Post(message);
}

bool TSideToneStream::Play(const TPlayMark& mark) {
    Wake();
    return Engine->Play(mark);
}

void TSideToneStream::StayAwake(bool on) {
    StayAwake_ = on;
    if (on) Wake();
}

// Every post or play counts as activity for the idle test in Poll. Only a device rests, and the
// slow silent thread must end before that device renders the engine again.
void TSideToneStream::Wake() {
    LastWakeNs = SteadyNowNs();
    if (!Resting_) return;
    StopSilent();
    Device->Resume();
    Resting_ = false;
}

bool TSideToneStream::StopPlaying(std::uint32_t generation) {
    TKeyMessage message;
    message.What = TKeyMessage::Kind::StopPlay;
    message.Value = generation;
    return Post(message);
}

double TSideToneStream::OutputLatency() const { return Device ? Device->OutputLatency() : 0; }

int TSideToneStream::Dropouts() const { return Device ? Device->Dropouts() : 0; }

// Returns true when Problem_ has just changed: the device was lost, or a retry found one.
bool TSideToneStream::Poll() {
    if (Device && Device->Lost()) {
        StopSilent();  // a resting device's
        Resting_ = false;
        Device->Stop();
        Device.reset();
        Problem_ = "The side tone stopped: the sound device went away. Keying is still decoded.";
        NextTryNs = SteadyNowNs() + static_cast<std::int64_t>(SideToneRetrySeconds * NsPerSecond);
        StartSilent(SilentTick);
        return true;
    }
    // For example, IdleSeconds 5 at 8000 Hz is 40000 frames of quiet the engine must have
    // rendered.
    const auto idleFrames = IdleNs * Engine->SampleRate() / NsPerSecond;
    // A device rests only when it can pause, nothing asked to stay awake, and both the wall clock
    // and the engine's own output have been idle for IdleNs.
    if (Device && !Resting_ && !StayAwake_ && Device->CanPause() && SteadyNowNs() - LastWakeNs >= IdleNs &&
        Engine->QuietFrames() >= idleFrames) {
        Device->Pause();
        Resting_ = true;
        // While paused, the slow silent thread keeps the engine's sample count in step with time.
        StartSilent(RestingTick);
        return false;
    }
    if (!Device && SteadyNowNs() >= NextTryNs) {
        NextTryNs = SteadyNowNs() + static_cast<std::int64_t>(SideToneRetrySeconds * NsPerSecond);
        TryDevice();
        return Problem_.empty();
    }
    return false;
}

void TSideToneStream::TryDevice() {
    std::unique_ptr<TSideToneDevice> device;
    try {
        device = Backend->Open(Engine->SampleRate());
        // A device at another rate is closed again here and the silent thread carries on.
        if (device->SampleRate() != Engine->SampleRate()) return;  // the keyer's samples must keep their length
    } catch (const std::exception&) {
        return;
    }
    // The silent thread ends before the device starts so the two do not render at once; if Start
    // throws, the silent thread starts again and the device is closed.
    StopSilent();
    Engine->SetLatencyFrames(device->LatencyFrames());
    try {
        device->Start(*Engine);
    } catch (const std::exception&) {
        StartSilent(SilentTick);
        return;
    }
    Device = std::move(device);
    Problem_.clear();
}

// The thread keeps Engine->SamplesRendered() at the count the elapsed steady time calls for:
// started at sample 1000, after 20 ms at 8000 Hz it renders up to 1160.
void TSideToneStream::StartSilent(std::chrono::nanoseconds tick) {
    SilentStop = false;
    SilentStartNs = SteadyNowNs();
    SilentStartSample = Engine->SamplesRendered();
    Silent = std::thread([this, tick] {
        std::array<std::int16_t, SilentChunk> scratch{};
        const std::int64_t rate = Engine->SampleRate();
        for (bool last = false; !last;) {
            {
                std::unique_lock lock(SilentMutex);
                // wait_for returns true once SilentStop is set, which makes this round the last.
                last = SilentWake.wait_for(lock, tick, [this] { return SilentStop; });
            }
            // Up to now, on the last round too: whoever takes over goes on from the present.
            const std::int64_t due = SilentStartSample + (SteadyNowNs() - SilentStartNs) * rate / NsPerSecond;
            for (std::int64_t done = Engine->SamplesRendered(); done < due; done = Engine->SamplesRendered()) {
                const int frames = static_cast<int>(std::min<std::int64_t>(SilentChunk, due - done));
                // Each chunk's time follows from its sample count, not the clock: 80 samples past
                // the start at 8000 Hz is 10 ms after SilentStartNs.
                const std::int64_t startNs = SilentStartNs + (done - SilentStartSample) * NsPerSecond / rate;
                Engine->Render(scratch.data(), frames, 1, startNs);
            }
        }
    });
}

// SilentStop is set under the mutex so the waiting predicate cannot miss it; without a thread this
// does nothing.
void TSideToneStream::StopSilent() {
    if (!Silent.joinable()) return;
    {
        std::lock_guard lock(SilentMutex);
        SilentStop = true;
    }
    SilentWake.notify_one();
    Silent.join();
}

}  // namespace kelvo
