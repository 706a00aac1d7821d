#pragma once
// The side tone's own output: a callback stream at the device's own rate with the smallest buffer
// the device grants, separate from the wave ring that sends text (its second and a half of queued
// sound would be far too late for a key). The keyer and the tone run inside the callback
// (keyer/key_engine.h); key messages reach it through a lock-free queue with their times, and the
// key's edges come back the same way for the decoder.
//
// A device that can rest is paused once nothing has sounded, been keyed or been waiting for
// IdleSeconds (TSideToneSettings), and woken by the next message or mark: an open window costs
// next to nothing between exercises. While it rests, the silent clock (below, with a slow tick)
// keeps the decoder's time, and catches up to the moment of waking before the device takes over.
// The first message after a rest is late by the wake-up; the key's delay stretches to cover it
// (TKeyEngine), so the keying keeps its spacing.
//
// When no device will open (none at all, or a bare ALSA device already held by the main window's
// send), or the open one goes away, the same engine runs on a silent clock instead: the keyer's
// timing and the decoding go on without sound, `Problem` says why, and the device is tried again
// every RetrySeconds (as the main device is tried again at its next write).
//
// Threads:
// - The owner's thread (the window's) constructs, destroys, calls Post, PopEdge, Poll and the
//   accessors. Destruction stops the sound at once and joins every thread.
// - The device's audio thread, or the silent clock's own thread, runs the engine's Render and
//   nothing else: no allocation, lock, block or call into the owner.
// - A device is stopped (its audio thread joined) before the silent clock takes over, and the
//   clock is joined before a device starts again, so only one thread ever renders at a time.
//
// The device kind is a process-wide choice, like the wave output's (SetSideToneBackend):
// PortAudio's default output for the program, a capture device for tests.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "keyer/key_engine.h"
#include "keying/wave_table.h"

namespace kelvo {

inline constexpr double SideToneRetrySeconds = 2;
// How long nothing must sound before a device that can rest is paused.
inline constexpr double SideToneIdleSeconds = 3;
// The rate of the silent clock when no device ever opened.
inline constexpr int SilentSampleRate = 48000;

// One open output device. It calls `engine->Render` from its own thread once started.
class TSideToneDevice {
public:
    virtual ~TSideToneDevice() = default;
    virtual int SampleRate() const = 0;
    // Frames the engine should delay each key message by: one buffer of the device.
    virtual int LatencyFrames() const = 0;
    // The output latency the device reports, in seconds.
    virtual double OutputLatency() const = 0;
    virtual void Start(TKeyEngine& engine) = 0;
    // Stops the audio thread; afterwards Render is not called any more.
    virtual void Stop() = 0;
    // True once the device has gone away by itself.
    virtual bool Lost() const = 0;
    // The clock the device renders on, in nanoseconds.
    virtual std::int64_t NowNs() const = 0;
    // True for a device whose clock is its own count of samples (the tests' capture device): the
    // age of a message means nothing there, and messages act where they were posted.
    virtual bool VirtualClock() const { return false; }
    // Times the output broke (its samples were found moved: it ran dry or stalled), so far.
    virtual int Dropouts() const { return 0; }
    // A device that can rest while the key does: Pause stops rendering at once and stops the
    // device asking; Resume asks again within a few milliseconds, on a fresh clock.
    virtual bool CanPause() const { return false; }
    virtual void Pause() {}
    virtual void Resume() {}
};

class TSideToneBackend {
public:
    virtual ~TSideToneBackend() = default;
    // Opens the default output at `sampleRate` (0: the device's own rate). Throws
    // std::runtime_error with a readable text when the device refuses.
    virtual std::unique_ptr<TSideToneDevice> Open(int sampleRate) = 0;
};

void SetSideToneBackend(std::shared_ptr<TSideToneBackend> backend);
std::shared_ptr<TSideToneBackend> CurrentSideToneBackend();
// The program's own output: the sound server's client where a server answers, else PortAudio's
// default output (a bare ALSA device, say).
std::shared_ptr<TSideToneBackend> MakeSystemSideToneBackend();

struct TSideToneSettings {
    TKeyMode Mode = TKeyMode::IambicB;
    double Wpm = 20;
    TWaveTable Table{};
    double Frequency = 700;
    double RiseMs = 5;
    double IdleSeconds = SideToneIdleSeconds;
};

class TSideToneStream {
public:
    // Never throws for a device that refuses: it runs silent and says so in Problem. Throws
    // EMathError for a rise time of 0 or a non-finite frequency (as a mark would).
    explicit TSideToneStream(const TSideToneSettings& settings);
    ~TSideToneStream();
    TSideToneStream(const TSideToneStream&) = delete;
    TSideToneStream& operator=(const TSideToneStream&) = delete;

    // A key message that happened `ageNs` ago (0: now). False when the queue was full.
    bool Post(TKeyMessage message, std::int64_t ageNs = 0);
    bool PopEdge(TKeyEdge& edge) { return Engine->PopEdge(edge); }
    // Kelvo's own marks (see TKeyEngine): voice 0 at the side tone's pitch, 1 and 2 at the cue
    // notes' (CueLowRatio and CueHighRatio times the pitch). False when the queue was full.
    bool Play(const TPlayMark& mark);
    // Silences Kelvo's marks of `generation` and older, from now on.
    bool StopPlaying(std::uint32_t generation);
    bool KeyHeld() const { return Engine->KeyHeld(); }
    int SampleRate() const { return Engine->SampleRate(); }
    // Samples rendered so far: the decoder's present.
    std::int64_t Now() const { return Engine->SamplesRendered(); }
    // See TKeyEngine::LastDownBufferNs and DelayFrames.
    std::int64_t LastDownBufferNs() const { return Engine->LastDownBufferNs(); }
    std::int64_t DelayFrames() const { return Engine->DelayFrames(); }
    // Empty while the side tone sounds; else why it does not.
    const std::string& Problem() const { return Problem_; }
    // The device's reported output latency in seconds; 0 while silent.
    double OutputLatency() const;
    // See TSideToneDevice::Dropouts; of the device open now.
    int Dropouts() const;
    // True while the device rests (see above).
    bool Resting() const { return Resting_; }
    // While on, the device does not rest: for an exercise that schedules Kelvo's marks from Now(),
    // which moves only in the silent clock's slow ticks while it rests. On wakes a resting device.
    void StayAwake(bool on);

    // Owner's thread, every few tens of milliseconds: notices a lost device and tries a refused or
    // lost one again, and rests an idle device. True when Problem changed.
    bool Poll();

private:
    void TryDevice();
    // Before a message or mark: a resting device takes over from the silent clock.
    void Wake();
    void StartSilent(std::chrono::nanoseconds tick);
    void StopSilent();

    std::shared_ptr<TSideToneBackend> Backend;
    std::unique_ptr<TSideToneDevice> Device;
    std::unique_ptr<TKeyEngine> Engine;
    std::string Problem_;
    std::int64_t NextTryNs = 0;
    const std::int64_t IdleNs;
    std::int64_t LastWakeNs = 0;  // the latest message or mark
    bool Resting_ = false;
    bool StayAwake_ = false;

    // The silent clock.
    std::thread Silent;
    std::mutex SilentMutex;
    std::condition_variable SilentWake;
    bool SilentStop = false;  // under SilentMutex
    std::int64_t SilentStartNs = 0;
    std::int64_t SilentStartSample = 0;
};

// Nanoseconds of the steady clock, the clock of the PortAudio device and the silent clock.
std::int64_t SteadyNowNs();

}  // namespace kelvo
