#pragma once
// When a callback device's buffers start, on the steady clock, without the callbacks' own jitter.
//
// A callback runs when the device wants more sound, but the thread wakes a little late now and
// then (more so on a busy machine). Taken as the buffer's time, that lateness would move each key
// edge placed in it by as much, and the key's spacing would be lost. The device's samples, though,
// leave at an even pace: the buffer of sample n starts n / rate after a fixed origin. The origin is
// estimated as the smallest (callback time - n / rate) over the last `Window` callbacks: wake-ups
// are only ever late, never early, so the earliest one is the truest. A device whose clock drifts
// against the steady clock is followed within the window. A stall that moves the samples for good
// (the device ran dry, or started late) shows as `Settle` callbacks in a row later than `Jump`:
// the estimate then starts afresh from them rather than keep an origin that no longer holds.
//
// Threads: none of its own; used by the audio thread only. Start allocates, locks and throws nothing.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

namespace kelvo {

class TBufferClock {
public:
    static constexpr std::size_t Window = 256;
    static constexpr std::int64_t Jump = 10'000'000;  // ns
    static constexpr int Settle = 8;

    explicit TBufferClock(int sampleRate) : Rate(sampleRate) {}

    // The callback for the next `frames` frames runs at `nowNs`: the time its buffer starts.
    std::int64_t Start(std::int64_t nowNs, int frames) noexcept {
        const std::int64_t played = Duration(Samples);
        const std::int64_t offset = nowNs - played;
        Later = Count > 0 && offset - Origin > Jump ? Later + 1 : 0;
        if (Later == Settle) {
            // Start afresh from the late run only (the latest `Settle` entries, this one included).
            std::array<std::int64_t, Settle> run{};
            for (int k = 0; k < Settle - 1; ++k) run[k] = Offsets[(Next + Window - Settle + 1 + k) % Window];
            run[Settle - 1] = offset;
            std::copy(run.begin(), run.end(), Offsets.begin());
            Next = Settle % Window;
            Count = Settle;
            Later = 0;
        } else {
            Offsets[Next] = offset;
            Next = (Next + 1) % Window;
            Count = std::min(Count + 1, Window);
        }
        Origin = *std::min_element(Offsets.begin(), Offsets.begin() + static_cast<std::ptrdiff_t>(Count));
        Samples += frames;
        return Origin + played;
    }

private:
    // Nanoseconds of `samples` frames, without overflow for any length of run.
    std::int64_t Duration(std::int64_t samples) const noexcept {
        constexpr std::int64_t NsPerSecond = 1'000'000'000;
        return samples / Rate * NsPerSecond + samples % Rate * NsPerSecond / Rate;
    }

    const int Rate;
    std::array<std::int64_t, Window> Offsets{};
    std::size_t Next = 0;
    std::size_t Count = 0;
    std::int64_t Samples = 0;
    std::int64_t Origin = 0;
    int Later = 0;  // callbacks in a row later than Jump
};

}  // namespace kelvo
