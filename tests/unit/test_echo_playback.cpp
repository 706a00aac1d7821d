// Kelvo's own marks in the side tone's callback: where they sound, that the learner's tone is
// silent meanwhile, and that a stop drops them.
#include "keyer/key_engine.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "keying/wave_table.h"

namespace kelvo {
namespace {

constexpr int Rate = 8000;

TSideTone Voice(double frequency) { return TSideTone(StartupWaveTable(), Rate, frequency, 5, 20000); }

struct Fixture {
    TSideTone Tone = Voice(700);
    std::array<TSideTone, PlayVoiceCount> Voices{Voice(700), Voice(700), Voice(1050)};
    TKeyEngine Engine{Rate, TKeyMode::StraightKey, 20, Tone, 0, Voices};

    std::vector<std::int16_t> Render(int frames) {
        std::vector<std::int16_t> out(static_cast<std::size_t>(frames));
        Engine.Render(out.data(), frames, 1, 0);
        return out;
    }
    void Contact(bool closed, std::int64_t sample) {
        TKeyMessage m;
        m.Closed = closed;
        m.TimeNs = sample * 1'000'000'000 / Rate;
        Engine.Post(m);
    }
};

// What independent tones give for the same key and marks: `key` down over [keyFrom, keyTo),
// voice v over each of its marks.
std::vector<std::int16_t> Expected(int frames, std::int64_t keyFrom, std::int64_t keyTo, std::int64_t runFrom,
                                   std::int64_t runTo, const std::vector<TPlayMark>& marks) {
    TSideTone key = Voice(700);
    std::array<TSideTone, PlayVoiceCount> voices{Voice(700), Voice(700), Voice(1050)};
    std::vector<std::int16_t> out;
    for (std::int64_t n = 0; n < frames; ++n) {
        const bool muted = n >= runFrom && n < runTo;
        int value = key.Next(n >= keyFrom && n < keyTo && !muted);
        for (int v = 0; v < PlayVoiceCount; ++v) {
            bool on = false;
            for (const TPlayMark& m : marks) on = on || (m.Voice == v && n >= m.Start && n < m.Start + m.Length);
            value += voices[static_cast<std::size_t>(v)].Next(on);
        }
        out.push_back(static_cast<std::int16_t>(value));
    }
    return out;
}

TEST(EchoPlayback, MarksSoundAtTheirSamplesAndSilenceTheKey) {
    Fixture f;
    const std::vector<TPlayMark> marks{{100, 800, 0, 1}, {1700, 400, 2, 1}};
    for (const TPlayMark& m : marks) ASSERT_TRUE(f.Engine.Play(m));
    // The key goes down between Kelvo's two marks and stays down after them.
    f.Contact(true, 1000);
    f.Contact(false, 3000);
    const auto out = f.Render(4000);
    EXPECT_EQ(out, Expected(4000, 1000, 3000, 100, 2100, marks));
    // Its edges still come back, for the caller to ignore.
    TKeyEdge edge{};
    ASSERT_TRUE(f.Engine.PopEdge(edge));
    EXPECT_EQ(edge, (TKeyEdge{1000, true}));
}

TEST(EchoPlayback, StopDropsTheMarksOfItsGeneration) {
    Fixture f;
    const std::vector<TPlayMark> marks{{100, 800, 0, 1}, {1700, 400, 2, 1}, {2500, 400, 1, 2}};
    for (const TPlayMark& m : marks) f.Engine.Play(m);
    TKeyMessage stop;
    stop.What = TKeyMessage::Kind::StopPlay;
    stop.Value = 1;
    stop.TimeNs = 500LL * 1'000'000'000 / Rate;
    f.Engine.Post(stop);
    const auto out = f.Render(4000);
    // The first mark falls from sample 500; the second never sounds; the next generation does.
    EXPECT_EQ(out, Expected(4000, 0, 0, 0, 0, {{100, 400, 0, 1}, {2500, 400, 1, 2}}));
}

}  // namespace
}  // namespace kelvo
