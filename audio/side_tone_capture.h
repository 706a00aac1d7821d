#pragma once
// A side-tone device for tests: it plays nothing and has no thread. The test renders by calling
// Pump, which runs the engine for that many frames on the test's thread and records every sample,
// so the side tone is known to the sample. Its clock is the count of frames pumped: a key message
// acts at the frame where it was posted. It can refuse to open and go away on demand.
//
// Threads: Pump and the stream's own calls run on one thread (the test's), as the GUI tests do.
#include <cstdint>
#include <string>
#include <vector>

#include "audio/side_tone_stream.h"

namespace kelvo {

class TSideToneCapture final : public TSideToneBackend {
public:
    explicit TSideToneCapture(int sampleRate = 8000) : Rate(sampleRate) {}

    std::unique_ptr<TSideToneDevice> Open(int sampleRate) override;

    // Renders `frames` frames through the open, started device; false when there is none.
    bool Pump(int frames);
    const std::vector<std::int16_t>& Samples() const { return Recorded; }
    void ClearSamples() { Recorded.clear(); }
    int OpenCount() const { return Opened; }
    bool DeviceOpen() const { return Current != nullptr; }
    // From now on Open throws with this text; empty: opens again.
    void FailOpen(std::string text) { Refusal = std::move(text); }
    // The open device goes away (its Lost turns true).
    void Lose();
    // Devices opened from now on can rest (see TSideToneStream); while one rests, Pump renders
    // nothing. How many times the open one was paused so far.
    void AllowRest() { CanRest = true; }
    int Rests() const { return RestCount; }
    bool Resting() const;

private:
    class Device;
    friend class Device;
    const int Rate;
    std::vector<std::int16_t> Recorded;
    Device* Current = nullptr;
    int Opened = 0;
    std::string Refusal;
    bool CanRest = false;
    int RestCount = 0;
};

}  // namespace kelvo
