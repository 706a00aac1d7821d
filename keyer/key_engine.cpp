#include "keyer/key_engine.h"

#include <algorithm>

namespace kelvo {

TKeyEngine::TKeyEngine(int sampleRate, TKeyMode mode, double wpm, const TSideTone& tone, int latencyFrames)
    : TKeyEngine(sampleRate, mode, wpm, tone, latencyFrames, {tone, tone, tone}) {}

TKeyEngine::TKeyEngine(int sampleRate, TKeyMode mode, double wpm, const TSideTone& tone, int latencyFrames,
                       const std::array<TSideTone, PlayVoiceCount>& voices)
    : Rate(sampleRate),
      LatencyFrames(latencyFrames),
      Delay(latencyFrames),
      DelayNow(latencyFrames),
      Keyer(sampleRate, mode, wpm),
      Tone(tone),
      Voices(voices) {}

void TKeyEngine::SetLatencyFrames(int frames) noexcept {
    LatencyFrames = frames;
    Delay = frames;
    DelayNow.store(frames, std::memory_order_relaxed);
}

bool TKeyEngine::Post(const TKeyMessage& message) noexcept { return Messages.Push(message); }

bool TKeyEngine::Play(const TPlayMark& mark) noexcept { return Plays.Push(mark); }

void TKeyEngine::UpdatePlay() noexcept {
    if (PlayActive && Sample >= PlayEnd) PlayActive = false;
    while (!PlayActive) {
        const TPlayMark* next = Plays.Peek();
        if (next == nullptr) {
            InRun = false;
            return;
        }
        if (next->Generation > DroppedGeneration && next->Start > Sample) return;
        TPlayMark mark;
        Plays.Pop(mark);
        if (mark.Generation <= DroppedGeneration || mark.Length <= 0) continue;
        PlayActive = true;
        InRun = true;
        PlayVoice = mark.Voice % PlayVoiceCount;
        PlayEnd = Sample + mark.Length;
    }
}

bool TKeyEngine::PopEdge(TKeyEdge& edge) noexcept { return Edges.Pop(edge); }

void TKeyEngine::Apply(const TKeyMessage& m) noexcept {
    switch (m.What) {
        case TKeyMessage::Kind::Contact: Keyer.Contact(m.Paddle, m.Closed); break;
        case TKeyMessage::Kind::OpenAll: Keyer.OpenAll(); break;
        case TKeyMessage::Kind::Speed: Keyer.SetSpeed(m.Value); break;
        case TKeyMessage::Kind::Mode: Keyer.SetMode(static_cast<TKeyMode>(static_cast<int>(m.Value))); break;
        case TKeyMessage::Kind::StopPlay:
            DroppedGeneration = static_cast<std::uint32_t>(m.Value);
            PlayActive = false;
            InRun = false;
            break;
    }
}

void TKeyEngine::Render(std::int16_t* out, int frames, int channels, std::int64_t bufferStartNs,
                        std::int64_t callbackNs) noexcept {
    constexpr std::int64_t NsPerSecond = 1'000'000'000;
    if (callbackNs < 0) callbackNs = bufferStartNs;
    const std::int64_t first = Sample;
    const std::int64_t maxDelay = LatencyFrames + static_cast<std::int64_t>(MaxExtraDelaySeconds * Rate);
    const auto resetAfter = static_cast<std::int64_t>(DelayResetSeconds * Rate);
    const auto margin = static_cast<std::int64_t>(DelayMarginSeconds * Rate);
    // The sample of a message's own time, in this buffer's terms. Ages beyond a second are cut
    // there: the product must not overflow.
    const auto due = [&](const TKeyMessage& m) {
        return first + std::clamp(m.TimeNs - bufferStartNs, -NsPerSecond, 60 * NsPerSecond) * Rate / NsPerSecond;
    };
    // Messages new since the last buffer: how long after its time each could first act is the
    // delay it needed; one later than the delay stretches it before any of them is placed.
    for (const TKeyMessage* m; (m = Messages.PeekAt(static_cast<std::size_t>(Assessed - Taken))) != nullptr;
         ++Assessed) {
        const std::int64_t lateness = first - due(*m);
        Needed = std::max(Needed, lateness);
        if (lateness > Delay && Delay < maxDelay) {
            Delay = std::min(maxDelay, lateness + margin);
            DelayNow.store(Delay, std::memory_order_relaxed);
        }
    }
    for (int i = 0; i < frames; ++i) {
        std::int64_t nextAt = INT64_MAX;  // where the next message waiting acts
        while (const TKeyMessage* m = Messages.Peek()) {
            // The sample of the message's time, the delay later; never in the past.
            const std::int64_t at = std::max(due(*m) + Delay, LastMessageAt);
            if (at > Sample) {
                nextAt = at;
                break;
            }
            LastMessageAt = Sample;
            TKeyMessage message;
            Messages.Pop(message);
            Assessed = std::max(Assessed, ++Taken);  // one that came during this buffer goes unassessed
            Apply(message);
        }
        UpdatePlay();
        const bool voicesQuiet = !PlayActive && std::none_of(Voices.begin(), Voices.end(),
                                                             [](const TSideTone& v) { return v.Sounding(); });
        if (!Down && Keyer.Quiet() && !Tone.Sounding() && voicesQuiet) {
            if (Needed >= 0 && nextAt == INT64_MAX) {
                if (Sample - LastMessageAt >= resetAfter) {
                    // At rest: the delay the last run of keying needed, no more.
                    Delay = std::clamp(Needed + margin, LatencyFrames, maxDelay);
                    DelayNow.store(Delay, std::memory_order_relaxed);
                    Needed = -1;
                } else {
                    nextAt = LastMessageAt + resetAfter;  // the silence below stops there
                }
            }
            // Nothing can sound before the next message or mark: silence up to it in one go.
            if (const TPlayMark* mark = Plays.Peek()) nextAt = std::min(nextAt, mark->Start);
            if (nextAt != INT64_MAX) QuietStart = -1;
            else if (QuietStart < 0) QuietStart = Sample;
            const int run = static_cast<int>(std::clamp<std::int64_t>(nextAt - Sample, 1, frames - i));
            std::fill(out, out + static_cast<std::ptrdiff_t>(run) * channels, std::int16_t{0});
            out += static_cast<std::ptrdiff_t>(run) * channels;
            Keyer.Skip(run);
            Sample += run;
            i += run - 1;
            continue;
        }
        QuietStart = -1;
        const bool down = Keyer.Tick();
        if (down != Down) {
            Down = down;
            Edges.Push({Sample, down});  // a full queue drops the edge: the window stopped reading
            if (down) DownBufferNs.store(callbackNs, std::memory_order_relaxed);
        }
        const bool muted = PlayActive || InRun;
        int mixed = Tone.Next(down && !muted);
        if (!voicesQuiet)
            for (int v = 0; v < PlayVoiceCount; ++v) mixed += Voices[v].Next(PlayActive && PlayVoice == v);
        const auto value = static_cast<std::int16_t>(std::clamp(mixed, -32768, 32767));
        for (int c = 0; c < channels; ++c) *out++ = value;
        ++Sample;
    }
    Held.store(Keyer.KeyHeld(), std::memory_order_relaxed);
    QuietFrom.store(QuietStart, std::memory_order_relaxed);
    Rendered.store(Sample, std::memory_order_relaxed);
}

}  // namespace kelvo
