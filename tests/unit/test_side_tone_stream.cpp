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

// A message that comes later than the delay allows acts at once (a margin later); the delay grows
// to its lateness, so the messages after it keep their spacing. At rest the delay becomes what the
// keying since the last rest needed.
TEST(KeyEngine, ALateMessageStretchesTheDelayForThoseAfterIt) {
    const TSideTone tone(StartupWaveTable(), Rate, 700, 5, MarkAmplitude);
    TKeyEngine engine(Rate, TKeyMode::StraightKey, 20, tone, 100);
    const auto margin = static_cast<std::int64_t>(DelayMarginSeconds * Rate);
    const auto most = 100 + static_cast<std::int64_t>(MaxExtraDelaySeconds * Rate);
    std::vector<std::int16_t> out(20000);
    engine.Render(out.data(), 1000, 1, 0);  // samples 0..999: the buffer of 1000 starts at 125 ms
    // Down at 100 ms (sample 800) would act at 900, before this buffer: 200 frames after its time.
    ASSERT_TRUE(engine.Post(ContactAt(true, 100'000'000)));
    ASSERT_TRUE(engine.Post(ContactAt(false, 160'000'000)));  // 60 ms (480 samples) later
    engine.Render(out.data(), 1000, 1, 125'000'000);
    EXPECT_EQ(DrainEdges(engine), (std::vector<TKeyEdge>{{1000 + margin, true}, {1480 + margin, false}}));
    EXPECT_EQ(engine.DelayFrames(), 200 + margin);

    // The growth stops at MaxExtraDelaySeconds over the least.
    ASSERT_TRUE(engine.Post(ContactAt(true, 0)));  // 2000 samples late
    engine.Render(out.data(), 1000, 1, 250'000'000);
    EXPECT_EQ(engine.DelayFrames(), most);
    EXPECT_EQ(DrainEdges(engine), (std::vector<TKeyEdge>{{2000, true}}));
    ASSERT_TRUE(engine.Post(ContactAt(false, 375'000'000)));
    engine.Render(out.data(), 1000, 1, 375'000'000);
    EXPECT_EQ(DrainEdges(engine), (std::vector<TKeyEdge>{{3000 + most, false}}));

    // At rest the delay is what that run needed (all it may); a run of messages on time then
    // brings it back to the least at the next rest.
    engine.Render(out.data(), Rate, 1, 500'000'000);
    EXPECT_EQ(engine.DelayFrames(), most);
    for (int k = 0; k < 2; ++k) {
        const std::int64_t start = engine.SamplesRendered();
        const std::int64_t startNs = start * 1'000'000'000 / Rate;
        ASSERT_TRUE(engine.Post(ContactAt(true, startNs)));
        ASSERT_TRUE(engine.Post(ContactAt(false, startNs + 10'000'000)));
        engine.Render(out.data(), Rate, 1, startNs);
        EXPECT_EQ(DrainEdges(engine), (std::vector<TKeyEdge>{{start + (k == 0 ? most : 100), true},
                                                             {start + 80 + (k == 0 ? most : 100), false}}));
    }
    EXPECT_EQ(engine.DelayFrames(), 100);
}

// Callback times late by up to a few milliseconds give the buffers' true starts (to the drift the
// clock allows between two on-time callbacks); a device whose samples moved for good (a stall) is
// followed after a few callbacks; so is a device a little faster or slower than the clock.
TEST(BufferClock, FollowsTheEarliestWakeUps) {
    constexpr int Frames = 80;                   // 10 ms at 8000 a second
    constexpr std::int64_t Buffer = 10'000'000;  // ns
    const auto near = [](std::int64_t a, std::int64_t b, std::int64_t within) { return std::abs(a - b) <= within; };
    const auto leak = static_cast<std::int64_t>(4 * Buffer * TBufferClock::MaxDrift);  // 4 callbacks' worth
    TBufferClock clock(Rate);
    const std::int64_t lateness[] = {0, 3'000'000, 500'000, 7'000'000, 0, 2'000'000, 9'000'000, 100'000};
    for (int k = 0; k < 400; ++k) {
        const std::int64_t start = clock.Start(1'000'000'000 + k * Buffer + lateness[k % 8], Frames);
        ASSERT_TRUE(near(start, 1'000'000'000 + k * Buffer, leak)) << "callback " << k << ": " << start;
    }
    // A stall of 2 s: the samples now start 2 s later than before.
    int followedAfter = -1;
    for (int k = 400; k < 420; ++k) {
        const std::int64_t start = clock.Start(3'000'000'000 + k * Buffer + lateness[k % 8], Frames);
        if (followedAfter < 0 && near(start, 3'000'000'000 + k * Buffer, leak)) followedAfter = k - 400;
    }
    // Within SettleSeconds of sound (3 callbacks of 10 ms), and counted once.
    EXPECT_EQ(followedAfter, 2);
    EXPECT_EQ(clock.Breaks(), 1);
    // A device 500 parts per million slower or faster than the clock, callbacks late as above.
    for (const double pace : {1.0005, 0.9995}) {
        TBufferClock drifting(Rate);
        for (int k = 0; k < 2000; ++k) {
            const auto truth = static_cast<std::int64_t>(static_cast<double>(k * Buffer) * pace);
            const std::int64_t start = drifting.Start(truth + lateness[k % 8], Frames);
            ASSERT_TRUE(near(start, truth, leak + Buffer / 1000)) << "pace " << pace << ", callback " << k;
        }
    }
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

// The edges the stream gives first, polling as the window does; none after a minute.
std::vector<TKeyEdge> PollForEdges(TSideToneStream& stream) {
    std::vector<TKeyEdge> edges;
    PollUntil(stream, [&] {
        for (const TKeyEdge& e : DrainEdges(stream)) edges.push_back(e);
        return !edges.empty();
    });
    return edges;
}

TEST(SideToneStream, RefusedDeviceKeepsDecodingSilentlyAndRecovers) {
    CaptureBackend backend;
    backend.Capture->FailOpen("Device unavailable");
    TSideToneStream stream(Settings(TKeyMode::StraightKey));
    EXPECT_EQ(stream.Problem(), "No side tone: Device unavailable. Keying is still decoded.");
    stream.Post(ContactAt(true, 0));
    const std::vector<TKeyEdge> edges = PollForEdges(stream);
    ASSERT_FALSE(edges.empty());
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

// A device that can rest is paused once nothing has sounded or been keyed for the idle time, never
// while a key is held; the decoder's time runs on while it rests, up to the moment the next key
// wakes it, and the key acts on the device where it was pressed.
TEST(SideToneStream, IdleDeviceRestsAndTheNextKeyWakesIt) {
    using namespace std::chrono_literals;
    CaptureBackend backend;
    backend.Capture->AllowRest();
    TSideToneSettings settings = Settings(TKeyMode::StraightKey);
    settings.IdleSeconds = 0.05;  // 400 samples
    TSideToneStream stream(settings);

    // Held: no rest however long.
    stream.Post(ContactAt(true, 0));
    backend.Capture->Pump(2000);
    std::this_thread::sleep_for(60ms);
    stream.Poll();
    EXPECT_FALSE(stream.Resting());
    stream.Post(ContactAt(false, 0));
    backend.Capture->Pump(300);  // the fall, and not yet quiet for long enough
    std::this_thread::sleep_for(60ms);
    stream.Poll();
    EXPECT_FALSE(stream.Resting());

    backend.Capture->Pump(6000);  // past the key delay's own rest of half a second
    stream.Poll();
    ASSERT_TRUE(stream.Resting());
    EXPECT_TRUE(backend.Capture->Resting());
    EXPECT_EQ(backend.Capture->Rests(), 1);
    const std::int64_t atRest = stream.Now();
    const std::int64_t restNs = SteadyNowNs();
    EXPECT_FALSE(backend.Capture->Pump(10));  // the device asks for nothing

    std::this_thread::sleep_for(200ms);
    const std::int64_t wakeNs = SteadyNowNs();
    stream.Post(ContactAt(true, 0));
    EXPECT_FALSE(stream.Resting());
    EXPECT_FALSE(backend.Capture->Resting());
    const std::int64_t woken = stream.Now();
    EXPECT_GE(woken - atRest, (wakeNs - restNs) * Rate / 1'000'000'000 - 1);
    DrainEdges(stream);
    backend.Capture->Pump(100);
    EXPECT_EQ(DrainEdges(stream), (std::vector<TKeyEdge>{{woken + stream.DelayFrames(), true}}));

    // An exercise under way keeps it awake.
    stream.StayAwake(true);
    stream.Post(ContactAt(false, 0));
    backend.Capture->Pump(6000);
    std::this_thread::sleep_for(60ms);
    stream.Poll();
    EXPECT_FALSE(stream.Resting());
    stream.StayAwake(false);
    stream.Poll();
    ASSERT_TRUE(stream.Resting());

    // A device lost while it rests is said, and keying goes on silently.
    DrainEdges(stream);
    backend.Capture->Lose();
    EXPECT_TRUE(stream.Poll());
    EXPECT_FALSE(stream.Resting());
    EXPECT_EQ(stream.Problem(), "The side tone stopped: the sound device went away. Keying is still decoded.");
    stream.Post(ContactAt(true, 0));
    const std::vector<TKeyEdge> edges = PollForEdges(stream);
    ASSERT_FALSE(edges.empty());
    EXPECT_EQ(edges, (std::vector<TKeyEdge>{{edges.front().Sample, true}}));
}

}  // namespace
}  // namespace kelvo
