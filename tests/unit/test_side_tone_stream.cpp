#include "audio/side_tone_stream.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "audio/buffer_clock.h"
#include "audio/side_tone_capture.h"
#include "keyer/key_engine.h"
#include "keying/keyer.h"

namespace kelvo {
namespace {

constexpr int Rate = 8000;

std::vector<TKeyEdge> DrainEdges(auto& source) {
    std::vector<TKeyEdge> edges;
    TKeyEdge e{};
    while (source.PopEdge(e)) edges.push_back(e);
    return edges;
}

TKeyMessage ContactAt(bool closed, std::int64_t ns, TPaddle paddle = TPaddle::Dit) {
    TKeyMessage m;
    m.What = TKeyMessage::Kind::Contact;
    m.Paddle = paddle;
    m.Closed = closed;
    m.TimeNs = ns;
    return m;
}

// Messages posted long before the callback still act at their own times, one buffer later.
TEST(KeyEngine, MessagesActAtTheirTimesPlusOneBuffer) {
    const TSideTone tone(StartupWaveTable(), Rate, 700, 5, MarkAmplitude);
    TKeyEngine engine(Rate, TKeyMode::StraightKey, 20, tone, 100);
    ASSERT_TRUE(engine.Post(ContactAt(true, 1'000'000)));    // 1 ms: sample 8
    ASSERT_TRUE(engine.Post(ContactAt(false, 61'000'000)));  // 61 ms: sample 488
    std::vector<std::int16_t> out(2000);
    engine.Render(out.data(), 1000, 2, 0);
    EXPECT_EQ(DrainEdges(engine), (std::vector<TKeyEdge>{{108, true}, {588, false}}));
    EXPECT_EQ(out[2 * 108], 0);  // the rise starts at level 0
    EXPECT_NE(out[2 * 109], 0);
    EXPECT_EQ(out[2 * 109], out[2 * 109 + 1]);  // both channels
    EXPECT_EQ(engine.SamplesRendered(), 1000);

    // A message older than the buffer acts at its first sample, not in the past.
    ASSERT_TRUE(engine.Post(ContactAt(true, 0)));
    engine.Render(out.data(), 10, 1, 1'000'000'000);
    EXPECT_EQ(DrainEdges(engine), (std::vector<TKeyEdge>{{1000, true}}));
}

// A message that comes later than the delay allows acts at once; the delay grows by its lateness,
// so the messages after it keep their spacing, until the key has rested DelayResetSeconds.
TEST(KeyEngine, ALateMessageStretchesTheDelayForThoseAfterIt) {
    const TSideTone tone(StartupWaveTable(), Rate, 700, 5, MarkAmplitude);
    TKeyEngine engine(Rate, TKeyMode::StraightKey, 20, tone, 100);
    std::vector<std::int16_t> out(20000);
    engine.Render(out.data(), 1000, 1, 0);  // samples 0..999: the buffer of 1000 starts at 125 ms
    // Down at 100 ms (sample 800): it would act at 900, before this buffer; 100 frames late.
    ASSERT_TRUE(engine.Post(ContactAt(true, 100'000'000)));
    ASSERT_TRUE(engine.Post(ContactAt(false, 160'000'000)));  // 60 ms (480 samples) later
    engine.Render(out.data(), 1000, 1, 125'000'000);
    EXPECT_EQ(DrainEdges(engine), (std::vector<TKeyEdge>{{1000, true}, {1480, false}}));
    EXPECT_EQ(engine.DelayFrames(), 200);

    // The growth stops at MaxExtraDelaySeconds.
    ASSERT_TRUE(engine.Post(ContactAt(true, 0)));  // 2000 samples late
    ASSERT_TRUE(engine.Post(ContactAt(false, 10'000'000)));
    engine.Render(out.data(), 1000, 1, 250'000'000);
    EXPECT_EQ(engine.DelayFrames(), 100 + static_cast<std::int64_t>(MaxExtraDelaySeconds * Rate));
    const auto edges = DrainEdges(engine);
    ASSERT_EQ(edges.size(), 2u);
    EXPECT_EQ(edges[0], (TKeyEdge{2000, true}));

    // A second of rest brings the least delay back: a message then acts its time plus 100.
    engine.Render(out.data(), Rate + 1000, 1, 375'000'000);
    EXPECT_EQ(engine.DelayFrames(), 100);
    const std::int64_t start = engine.SamplesRendered();
    const std::int64_t startNs = start * 1'000'000'000 / Rate;
    ASSERT_TRUE(engine.Post(ContactAt(true, startNs)));
    engine.Render(out.data(), 1000, 1, startNs);
    EXPECT_EQ(DrainEdges(engine), (std::vector<TKeyEdge>{{start + 100, true}}));
}

// Callback times late by up to a few milliseconds give the buffers' true starts; a device whose
// samples moved for good (a stall) is followed after a few callbacks.
TEST(BufferClock, TakesTheEarliestWakeUpAsTheOrigin) {
    constexpr int Frames = 80;                     // 10 ms at 8000 a second
    constexpr std::int64_t Buffer = 10'000'000;    // ns
    TBufferClock clock(Rate);
    const std::int64_t lateness[] = {0, 3'000'000, 500'000, 7'000'000, 0, 2'000'000, 9'000'000, 100'000};
    for (int k = 0; k < 400; ++k) {
        const std::int64_t start = clock.Start(1'000'000'000 + k * Buffer + lateness[k % 8], Frames);
        ASSERT_EQ(start, 1'000'000'000 + k * Buffer) << "callback " << k;
    }
    // A stall of 2 s: the samples now start 2 s later than before.
    int followedAfter = -1;
    for (int k = 400; k < 420; ++k) {
        const std::int64_t start = clock.Start(3'000'000'000 + k * Buffer + lateness[k % 8], Frames);
        if (followedAfter < 0 && start == 3'000'000'000 + k * Buffer) followedAfter = k - 400;
    }
    EXPECT_GE(followedAfter, TBufferClock::Settle - 1);
    EXPECT_LE(followedAfter, TBufferClock::Settle + 8);
    // Lateness alone, however often, is no stall.
    TBufferClock steady(Rate);
    for (int k = 0; k < 1000; ++k)
        ASSERT_EQ(steady.Start(k * Buffer + (k % 2 == 1 ? 9'000'000 : 0), Frames), k * Buffer) << "callback " << k;
}

struct CaptureBackend {
    std::shared_ptr<TSideToneCapture> Capture = std::make_shared<TSideToneCapture>(Rate);
    CaptureBackend() { SetSideToneBackend(Capture); }
    ~CaptureBackend() { SetSideToneBackend(nullptr); }
};

TSideToneSettings Settings(TKeyMode mode) {
    TSideToneSettings s;
    s.Mode = mode;
    s.Wpm = 20;
    s.Table = StartupWaveTable();
    s.Frequency = 700;
    s.RiseMs = 5;
    return s;
}

TEST(SideToneStream, CaptureRecordsWhatTheKeyerAndToneMake) {
    CaptureBackend backend;
    TSideToneStream stream(Settings(TKeyMode::IambicA));
    EXPECT_EQ(stream.Problem(), "");
    EXPECT_EQ(stream.SampleRate(), Rate);
    backend.Capture->Pump(100);
    stream.Post(ContactAt(true, 0, TPaddle::Dah));
    backend.Capture->Pump(200);
    stream.Post(ContactAt(false, 0, TPaddle::Dah));
    backend.Capture->Pump(3000);
    // One dah of 3 x 480 samples from frame 100.
    EXPECT_EQ(DrainEdges(stream), (std::vector<TKeyEdge>{{100, true}, {1540, false}}));
    TSideTone tone(StartupWaveTable(), Rate, 700, 5, MarkAmplitude);
    std::vector<std::int16_t> expected;
    for (int i = 0; i < 3300; ++i) expected.push_back(tone.Next(i >= 100 && i < 1540));
    EXPECT_EQ(backend.Capture->Samples(), expected);
}

// Waits up to a minute for `done`, polling the stream as the window's timer does.
template <class Done>
bool PollUntil(TSideToneStream& stream, Done done) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!done()) {
        if (std::chrono::steady_clock::now() > limit) return false;
        stream.Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

TEST(SideToneStream, RefusedDeviceKeepsDecodingSilentlyAndRecovers) {
    CaptureBackend backend;
    backend.Capture->FailOpen("Device unavailable");
    TSideToneStream stream(Settings(TKeyMode::StraightKey));
    EXPECT_EQ(stream.Problem(), "No side tone: Device unavailable. Keying is still decoded.");
    stream.Post(ContactAt(true, 0));
    std::vector<TKeyEdge> edges;
    ASSERT_TRUE(PollUntil(stream, [&] {
        for (const TKeyEdge& e : DrainEdges(stream)) edges.push_back(e);
        return !edges.empty();
    }));
    EXPECT_TRUE(edges.front().Down);
    stream.Post(ContactAt(false, 0));

    backend.Capture->FailOpen("");
    ASSERT_TRUE(PollUntil(stream, [&] { return stream.Problem().empty(); }));
    EXPECT_TRUE(backend.Capture->DeviceOpen());
    // The keyer carried on where it was: its samples continue on the device.
    const std::int64_t before = stream.Now();
    EXPECT_GT(before, 0);
    backend.Capture->Pump(10);
    EXPECT_EQ(stream.Now(), before + 10);
}

TEST(SideToneStream, LostDeviceIsSaidAndTriedAgain) {
    CaptureBackend backend;
    TSideToneStream stream(Settings(TKeyMode::StraightKey));
    backend.Capture->Pump(10);
    backend.Capture->Lose();
    EXPECT_TRUE(stream.Poll());
    EXPECT_EQ(stream.Problem(), "The side tone stopped: the sound device went away. Keying is still decoded.");
    ASSERT_TRUE(PollUntil(stream, [&] { return stream.Problem().empty(); }));
    EXPECT_EQ(backend.Capture->OpenCount(), 2);
}

}  // namespace
}  // namespace kelvo
