/*
 * Backs the test device: each Device opened makes itself the owner's Current, and Pump renders
 * through Current's engine into the owner's sample record, advancing the frame count that serves
 * as that device's clock.
 */
#include "audio/side_tone_capture.h"

#include <stdexcept>

namespace kelvo {

class TSideToneCapture::Device final : public TSideToneDevice {
public:
    // The newest device becomes Current; an older one destroyed later leaves the newer one in
    // place.
    Device(TSideToneCapture& owner, int rate) : Owner(owner), Rate(rate) { Owner.Current = this; }
    ~Device() override {
        if (Owner.Current == this) Owner.Current = nullptr;
    }
    int SampleRate() const override { return Rate; }
    int LatencyFrames() const override { return 0; }
    double OutputLatency() const override { return 0; }
    void Start(TKeyEngine& engine) override { Engine = &engine; }
    void Stop() override { Engine = nullptr; }
    bool Lost() const override { return Gone; }
    // Pumped frames read as time: 4000 frames at 8000 Hz give 500,000,000 ns.
    std::int64_t NowNs() const override { return Frames * 1'000'000'000 / Rate; }
    bool VirtualClock() const override { return true; }
    bool CanPause() const override { return Owner.CanRest; }
    void Pause() override {
        Paused = true;
        ++Owner.RestCount;
    }
    void Resume() override { Paused = false; }

    TSideToneCapture& Owner;
    const int Rate;
    TKeyEngine* Engine = nullptr;
    std::int64_t Frames = 0;
    bool Gone = false;
    bool Paused = false;
};

std::unique_ptr<TSideToneDevice> TSideToneCapture::Open(int sampleRate) {
    if (!Refusal.empty()) throw std::runtime_error(Refusal);
    ++Opened;
    // A requested rate of 0 takes the capture's own rate.
    return std::make_unique<Device>(*this, sampleRate > 0 ? sampleRate : Rate);
}

bool TSideToneCapture::Pump(int frames) {
    if (Current == nullptr || Current->Engine == nullptr || Current->Gone || Current->Paused) return false;
    const std::size_t start = Recorded.size();
    Recorded.resize(start + static_cast<std::size_t>(frames));
    // Rendered at the clock before these frames are counted, so this buffer starts where the last
    // one ended.
    Current->Engine->Render(Recorded.data() + start, frames, 1, Current->NowNs());
    Current->Frames += frames;
    return true;
}

bool TSideToneCapture::Resting() const { return Current != nullptr && Current->Paused; }

void TSideToneCapture::Lose() {
    if (Current != nullptr) Current->Gone = true;
}

}  // namespace kelvo
