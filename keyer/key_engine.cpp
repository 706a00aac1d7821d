#include "keyer/key_engine.h"

#include <algorithm>

namespace kelvo {

TKeyEngine::TKeyEngine(int sampleRate, TKeyMode mode, double wpm, const TSideTone& tone, int latencyFrames)
    : Rate(sampleRate), LatencyFrames(latencyFrames), Keyer(sampleRate, mode, wpm), Tone(tone) {}

bool TKeyEngine::Post(const TKeyMessage& message) noexcept { return Messages.Push(message); }

bool TKeyEngine::PopEdge(TKeyEdge& edge) noexcept { return Edges.Pop(edge); }

void TKeyEngine::Apply(const TKeyMessage& m) noexcept {
    switch (m.What) {
        case TKeyMessage::Kind::Contact: Keyer.Contact(m.Paddle, m.Closed); break;
        case TKeyMessage::Kind::OpenAll: Keyer.OpenAll(); break;
        case TKeyMessage::Kind::Speed: Keyer.SetSpeed(m.Value); break;
        case TKeyMessage::Kind::Mode: Keyer.SetMode(static_cast<TKeyMode>(static_cast<int>(m.Value))); break;
    }
}

void TKeyEngine::Render(std::int16_t* out, int frames, int channels, std::int64_t bufferStartNs) noexcept {
    constexpr std::int64_t NsPerSecond = 1'000'000'000;
    const std::int64_t first = Sample;
    for (int i = 0; i < frames; ++i) {
        std::int64_t nextAt = INT64_MAX;  // where the next message waiting acts
        while (const TKeyMessage* m = Messages.Peek()) {
            // The sample of the message's time, one buffer later; never in the past.
            // Ages beyond a second are cut there: the product must not overflow.
            const std::int64_t age = std::clamp(m->TimeNs - bufferStartNs, -NsPerSecond, 60 * NsPerSecond);
            const std::int64_t offset = age * Rate / NsPerSecond + LatencyFrames;
            const std::int64_t at = std::max(first + offset, LastMessageAt);
            if (at > Sample) {
                nextAt = at;
                break;
            }
            LastMessageAt = Sample;
            TKeyMessage message;
            Messages.Pop(message);
            Apply(message);
        }
        if (!Down && Keyer.Quiet() && !Tone.Sounding()) {
            // Nothing can sound before the next message: silence up to it in one go.
            const int run = static_cast<int>(std::min<std::int64_t>(frames - i, nextAt - Sample));
            std::fill(out, out + static_cast<std::ptrdiff_t>(run) * channels, std::int16_t{0});
            out += static_cast<std::ptrdiff_t>(run) * channels;
            Keyer.Skip(run);
            Sample += run;
            i += run - 1;
            continue;
        }
        const bool down = Keyer.Tick();
        if (down != Down) {
            Down = down;
            Edges.Push({Sample, down});  // a full queue drops the edge: the window stopped reading
            if (down) DownBufferNs.store(bufferStartNs, std::memory_order_relaxed);
        }
        const std::int16_t value = Tone.Next(down);
        for (int c = 0; c < channels; ++c) *out++ = value;
        ++Sample;
    }
    Held.store(Keyer.KeyHeld(), std::memory_order_relaxed);
    Rendered.store(Sample, std::memory_order_relaxed);
}

}  // namespace kelvo
