#pragma once
// When a callback device's buffers start, on the steady clock, without the callbacks' own jitter.
//
// A callback runs when the device wants more sound, but when exactly varies: the thread wakes a
// little late now and then (more so on a busy machine), and some hosts ask for two buffers at once.
// Taken as the buffer's time, that variation would move each key edge placed in it by as much, and
// the key's spacing would be lost. The device's samples, though, leave at an even pace: the buffer
// of sample n starts n / rate after a fixed origin. The origin is estimated as the lower envelope
// of (callback time - n / rate): it drops at once to any earlier callback, and otherwise rises by
// only MaxDrift of the time played, which follows a device slower than the steady clock without
// letting one late callback move it. A device faster than the clock is followed at once.
// A stall that moves the samples for good (the device ran dry, or started late) shows as callbacks
// later than `Jump` for `SettleSeconds` of sound in a row, where lateness alone ends within the
// sound the device holds (as its buffer refills): the origin then starts afresh from the earliest
// of them, and the move is counted.
//
// Threads: none of its own; used by the audio thread only. Start allocates, locks and throws nothing.
#include <algorithm>
#include <cstdint>

namespace kelvo {

class TBufferClock {
public:
    static constexpr double MaxDrift = 0.001;
    static constexpr std::int64_t Jump = 1'000'000;  // ns
    static constexpr double SettleSeconds = 0.03;

    explicit TBufferClock(int sampleRate) : Rate(sampleRate) {}

    // The callback for the next `frames` frames runs at `nowNs`: the time its buffer starts.
    std::int64_t Start(std::int64_t nowNs, int frames) noexcept {
        const std::int64_t played = Duration(Samples);
        const std::int64_t offset = nowNs - played;
        if (Samples == 0) {
            Origin = offset;
        } else {
            Origin += static_cast<std::int64_t>(static_cast<double>(Duration(LastFrames)) * MaxDrift);
            if (offset - Origin > Jump) {
                RunEarliest = Later == 0 ? offset : std::min(RunEarliest, offset);
                Later += frames;
                if (static_cast<double>(Later) >= SettleSeconds * Rate) {
                    Origin = RunEarliest;
                    Later = 0;
                    ++Moves;
                }
            } else {
                Later = 0;
            }
            Origin = std::min(Origin, offset);
        }
        Samples += frames;
        LastFrames = frames;
        return Origin + played;
    }

    // How often the samples were found moved (the output broke), so far.
    int Breaks() const noexcept { return Moves; }

private:
    // Nanoseconds of `samples` frames, without overflow for any length of run.
    std::int64_t Duration(std::int64_t samples) const noexcept {
        constexpr std::int64_t NsPerSecond = 1'000'000'000;
        return samples / Rate * NsPerSecond + samples % Rate * NsPerSecond / Rate;
    }

    const int Rate;
    std::int64_t Samples = 0;
    std::int64_t LastFrames = 0;
    std::int64_t Origin = 0;
    std::int64_t RunEarliest = 0;
    std::int64_t Later = 0;  // frames of callbacks in a row later than Jump
    int Moves = 0;
};

}  // namespace kelvo
