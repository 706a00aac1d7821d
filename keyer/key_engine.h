#pragma once
// What runs inside the side tone's audio callback: the keyer and the tone, fed with key messages
// from the window and handing back the key's edges for the decoder.
//
// Threads:
// - The window's thread calls Post, PopEdge and KeyHeld (it is the only writer of the message
//   queue and the only reader of the edge queue).
// - One audio thread at a time calls Render (the only reader of the messages and writer of the
//   edges). Render allocates, locks, blocks and throws nothing.
// - Construction and destruction happen while no Render runs.
//
// Times: each message carries the time it happened, in nanoseconds of the clock the output runs
// on. Render is told when its buffer starts on that clock and places each message a delay after
// the sample of its time, so the spacing of the key's movements is kept to the sample however the
// messages bunch up between callbacks. The delay is a jitter buffer: it starts at `LatencyFrames`
// (enough for a message to wait for the next callback). A message that arrives later than that (the
// window system or a busy machine delivered it late) makes the delay grow, before any message of
// the buffer is placed, to its lateness and DelayMarginSeconds more, up to MaxExtraDelaySeconds
// over the least, so that it and the messages after it keep their spacing again. Only while the key rests (DelayResetSeconds without
// a message) does the delay change otherwise: to what the keying since the last rest needed, and
// the margin, but never below `LatencyFrames`. A message that would fall before an earlier one
// takes effect at the first sample it can.
//
// Kelvo's own marks (the echo exercise's item and cues) come as play marks: a voice, a start
// sample and a length, in the order they sound. A mark whose start has passed sounds at once for
// its whole length. From the first mark of a run to the last, the keyer's tone is silent (its
// edges still come back), so Kelvo never sounds over the learner nor the learner over Kelvo. A
// StopPlay message (Value: a generation) silences the mark under way and drops every mark of
// that generation or older.
#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>

#include "keyer/keying_script.h"
#include "keyer/paddle_keyer.h"
#include "keyer/side_tone.h"
#include "keyer/spsc_queue.h"

namespace kelvo {

struct TKeyMessage {
    enum class Kind : std::uint8_t { Contact, OpenAll, Speed, Mode, StopPlay };
    Kind What = Kind::Contact;
    TPaddle Paddle = TPaddle::Dit;
    bool Closed = false;
    double Value = 0;  // words per minute, or the TKeyMode as a number
    std::int64_t TimeNs = 0;
};

// A mark Kelvo plays in one of the voices (0 the side tone's pitch, then the cue notes).
struct TPlayMark {
    std::int64_t Start = 0;   // sample
    std::int64_t Length = 0;  // samples
    std::uint8_t Voice = 0;
    std::uint32_t Generation = 1;
};
inline constexpr int PlayVoiceCount = 3;
inline constexpr std::size_t PlayMarkCapacity = 1024;

inline constexpr std::size_t KeyMessageCapacity = 1024;
// How far a late message may push the key's delay, and how long the key must rest before the
// delay is back to its least.
inline constexpr double MaxExtraDelaySeconds = 0.05;
inline constexpr double DelayResetSeconds = 0.5;
inline constexpr double DelayMarginSeconds = 0.001;
inline constexpr std::size_t KeyEdgeCapacity = 4096;

class TKeyEngine {
public:
    TKeyEngine(int sampleRate, TKeyMode mode, double wpm, const TSideTone& tone, int latencyFrames);
    // With the voices of Kelvo's own marks (without: each voice is the side tone).
    TKeyEngine(int sampleRate, TKeyMode mode, double wpm, const TSideTone& tone, int latencyFrames,
               const std::array<TSideTone, PlayVoiceCount>& voices);
    TKeyEngine(const TKeyEngine&) = delete;
    TKeyEngine& operator=(const TKeyEngine&) = delete;

    // Window thread. False when the queue is full (the callback has stopped taking messages).
    bool Post(const TKeyMessage& message) noexcept;
    // Window thread. False when the queue is full.
    bool Play(const TPlayMark& mark) noexcept;
    bool PopEdge(TKeyEdge& edge) noexcept;
    bool KeyHeld() const noexcept { return Held.load(std::memory_order_relaxed); }
    // Samples rendered so far (any thread; a moment old).
    std::int64_t SamplesRendered() const noexcept { return Rendered.load(std::memory_order_relaxed); }
    int SampleRate() const noexcept { return Rate; }
    // The clock time of the callback in which the latest key-down was rendered, for measuring
    // key-to-sound latency; 0 before the first.
    std::int64_t LastDownBufferNs() const noexcept { return DownBufferNs.load(std::memory_order_relaxed); }
    // The delay key messages get now, in frames (any thread; a moment old).
    std::int64_t DelayFrames() const noexcept { return DelayNow.load(std::memory_order_relaxed); }
    // For how many of the samples rendered so far nothing has sounded, been held or been waiting,
    // the delay included (any thread; a moment old).
    std::int64_t QuietFrames() const noexcept {
        const std::int64_t from = QuietFrom.load(std::memory_order_relaxed);
        return from < 0 ? 0 : std::max<std::int64_t>(0, SamplesRendered() - from);
    }

    // The least delay. Only while no Render runs (a new device takes over), or on the rendering
    // thread between Renders (a device that learns its buffer size).
    void SetLatencyFrames(int frames) noexcept;

    // Audio thread: `frames` frames of `channels` interleaved 16-bit samples. `bufferStartNs`: when
    // the buffer starts on the clock; `callbackNs`: when the callback runs (the default: the same).
    void Render(std::int16_t* out, int frames, int channels, std::int64_t bufferStartNs,
                std::int64_t callbackNs = -1) noexcept;

private:
    void Apply(const TKeyMessage& message) noexcept;
    // Starts or ends the play mark due at the current sample.
    void UpdatePlay() noexcept;

    const int Rate;
    std::int64_t LatencyFrames;  // the least delay
    std::int64_t Delay;          // audio thread: the delay now
    std::atomic<std::int64_t> DelayNow{0};
    TKeyer Keyer;
    TSideTone Tone;
    TSpscQueue<TKeyMessage, KeyMessageCapacity> Messages;
    TSpscQueue<TKeyEdge, KeyEdgeCapacity> Edges;
    TSpscQueue<TPlayMark, PlayMarkCapacity> Plays;
    std::array<TSideTone, PlayVoiceCount> Voices;
    std::atomic<bool> Held{false};
    std::atomic<std::int64_t> Rendered{0};
    std::atomic<std::int64_t> DownBufferNs{0};
    std::atomic<std::int64_t> QuietFrom{0};
    std::int64_t Sample = 0;           // audio thread: the next sample to render
    std::int64_t LastMessageAt = 0;    // audio thread: where the latest message took effect
    std::uint64_t Taken = 0;           // audio thread: messages taken from the queue so far
    std::uint64_t Assessed = 0;        // audio thread: messages whose lateness was taken so far
    std::int64_t Needed = -1;          // audio thread: the most lateness since the last rest; -1 none
    std::int64_t QuietStart = 0;       // audio thread: where the quiet began; -1 not quiet
    bool Down = false;
    // Audio thread: Kelvo's marks.
    bool PlayActive = false;
    bool InRun = false;  // from a run's first mark until no mark is left
    int PlayVoice = 0;
    std::int64_t PlayEnd = 0;
    std::uint32_t DroppedGeneration = 0;
};

}  // namespace kelvo
