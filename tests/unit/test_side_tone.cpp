#include "keyer/side_tone.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "keying/keyer.h"
#include "keying/tone_shaper.h"
#include "keying/wave_table.h"
#include "platform/convert.h"
#include "tests/support/key_engine_run.h"

namespace kelvo {
namespace {

using Samples = std::vector<std::int16_t>;

Samples Play(TSideTone& tone, const std::vector<bool>& key) {
    Samples out;
    for (const bool down : key) out.push_back(tone.Next(down));
    return out;
}

std::vector<bool> KeyFor(int down, int total) {
    std::vector<bool> key(total, false);
    for (int i = 0; i < down; ++i) key[i] = true;
    return key;
}

// A mark rises as the sender's note of the same length does, sample for sample, and ends in
// silence after the fall.
TEST(SideTone, AMarkRisesAsTheSendersNote) {
    struct Case {
        int Rate;
        double RiseMs;
        double Frequency;
        int Length;
    };
    const TWaveTable table = StartupWaveTable();
    for (const Case c : {Case{8000, 5, 700, 480}, Case{48000, 5, 600, 2880}, Case{44100, 3.3, 523.25, 1000},
                         Case{48000, 10, 800, 100}}) {
        Samples note;
        double RampStep = 0;
        ShapeNote(table, c.Rate, c.RiseMs, c.Frequency, static_cast<double>(c.Length) / c.Rate, MarkAmplitude,
                  RampStep, [&](std::int16_t s) { note.push_back(s); });
        const int ramp = static_cast<int>(std::floor(c.Rate * c.RiseMs / 1000));
        const int same = std::min(ramp, c.Length);
        TSideTone tone(table, c.Rate, c.Frequency, c.RiseMs, MarkAmplitude);
        const Samples s = Play(tone, KeyFor(c.Length, c.Length + ramp + 50));
        EXPECT_EQ(Samples(s.begin(), s.begin() + same), Samples(note.begin(), note.begin() + same))
            << c.Rate << " Hz, " << c.Length << " samples";
        EXPECT_EQ(Samples(s.end() - 49, s.end()), Samples(49, 0));
        EXPECT_FALSE(tone.Sounding());
    }
}

// On a constant waveform the sample is the level: above half the amplitude exactly as many
// samples as the key was down, for every mark longer than the ramp.
TEST(SideTone, HalfAmplitudeLastsAsLongAsTheKey) {
    TWaveTable ones{};
    ones.fill(1.0);
    for (const int length : {41, 100, 999}) {
        TSideTone tone(ones, 8000, 700, 5, 20000);  // a 40-sample ramp
        const Samples s = Play(tone, KeyFor(length, length + 100));
        int above = 0;
        for (const std::int16_t v : s) above += v >= 10000;
        EXPECT_EQ(above, length) << length;
    }
}

// Keyed again while falling: it rises from where it was, so no sample jumps by more than a step
// of the ramp plus the waveform's own movement.
TEST(SideTone, KeyingAgainWhileFallingHasNoStep) {
    TWaveTable ones{};
    ones.fill(1.0);
    TSideTone tone(ones, 8000, 700, 5, 20000);
    std::vector<bool> key;
    for (int round = 0; round < 20; ++round) {
        key.insert(key.end(), 30 + round, true);
        key.insert(key.end(), 7 + round % 5, false);
    }
    const Samples s = Play(tone, key);
    for (std::size_t i = 1; i < s.size(); ++i)
        ASSERT_LE(std::abs(s[i] - s[i - 1]), 500 + 1) << "sample " << i;  // step = 20000 / 40
}

// Through the key engine, at the device rates the side tone meets (48 kHz gives whole, even ramps;
// 44.1 kHz fractional or odd ones): every mark that reaches the full amplitude starts rising at
// the key-down sample, starts falling at the key-up sample, and is at or above half the amplitude
// for exactly as many samples as the contact or element held the key down.
TEST(SideTone, HalfAmplitudeLastsAsLongAsTheContactOrElement) {
    TWaveTable ones{};
    ones.fill(1.0);
    struct Case {
        int Rate;
        double RiseMs;
        TKeyMode Mode;
        double Wpm;
    };
    std::vector<Case> cases;
    for (const int rate : {48000, 44100})
        for (const double rise : {1.0, 3.0, 5.0, 10.0, 50.0}) {
            cases.push_back({rate, rise, TKeyMode::StraightKey, 20});
            cases.push_back({rate, rise, TKeyMode::IambicA, rise < 20 ? 60.0 : 20.0});
        }
    for (const Case& c : cases) {
        const double ramp = c.Rate * c.RiseMs / 1000;
        test::Keying keying;
        keying.Mode = c.Mode;
        keying.Wpm = c.Wpm;
        std::int64_t at = c.Rate / 20;
        if (c.Mode == TKeyMode::StraightKey) {
            // Contacts of every length at arbitrary samples, each opening long enough for the fall.
            std::mt19937 random(5);
            std::uniform_int_distribution<std::int64_t> down(1, static_cast<std::int64_t>(3 * ramp) + 600);
            std::uniform_int_distribution<std::int64_t> up(static_cast<std::int64_t>(ramp) + 300,
                                                           static_cast<std::int64_t>(ramp) + 2000);
            for (int i = 0; i < 60; ++i) {
                keying.Contacts.push_back({at, TPaddle::Dit, true});
                at += down(random);
                keying.Contacts.push_back({at, TPaddle::Dit, false});
                at += up(random);
            }
        } else {
            // A squeeze: dits and dahs alternate, each followed by a dit of space.
            keying.Contacts = {{at, TPaddle::Dit, true}, {at, TPaddle::Dah, true}};
            at += 3 * c.Rate;
            keying.Contacts.push_back({at, TPaddle::Dit, false});
            keying.Contacts.push_back({at, TPaddle::Dah, false});
        }
        keying.Length = at + c.Rate / 2;
        const TSideTone tone(ones, c.Rate, 700, c.RiseMs, MarkAmplitude);
        const test::KeyedSound sound = test::RunKeyEngine(keying, tone, c.Rate);
        const auto& s = sound.Samples;
        const std::string name = std::to_string(c.Rate) + " samples/s, rise " + std::to_string(c.RiseMs) +
                                 " ms, " + (c.Mode == TKeyMode::StraightKey ? "straight key" : "squeeze");
        ASSERT_GE(sound.Edges.size(), 20u) << name;
        int checked = 0;
        for (std::size_t e = 0; e + 1 < sound.Edges.size(); e += 2) {
            const std::int64_t downAt = sound.Edges[e].Sample;
            const std::int64_t upAt = sound.Edges[e + 1].Sample;
            ASSERT_TRUE(sound.Edges[e].Down && !sound.Edges[e + 1].Down) << name;
            const std::int64_t until = e + 2 < sound.Edges.size() ? sound.Edges[e + 2].Sample : keying.Length;
            ASSERT_EQ(s[until - 1], 0) << name << ": the fall ended before the next mark";
            if (static_cast<double>(upAt - downAt) <= std::ceil(ramp)) continue;  // never reaches full level
            ++checked;
            EXPECT_EQ(s[downAt], 0) << name << ", mark at " << downAt;
            EXPECT_GT(s[downAt + 1], 0) << name << ", mark at " << downAt;
            EXPECT_EQ(s[upAt - 1], MarkAmplitude) << name << ", mark at " << downAt;
            EXPECT_LT(s[upAt], MarkAmplitude) << name << ", mark at " << downAt;
            const auto above = std::count_if(s.begin() + downAt, s.begin() + until,
                                             [](std::int16_t v) { return v >= MarkAmplitude / 2; });
            EXPECT_EQ(above, upAt - downAt) << name << ", mark at " << downAt;
        }
        EXPECT_GE(checked, 10) << name;
    }
}

TEST(SideTone, RefusesARiseTimeOfZero) {
    EXPECT_THROW(TSideTone(StartupWaveTable(), 8000, 700, 0, 20000), EMathError);
    EXPECT_THROW(TSideTone(StartupWaveTable(), 8000, INFINITY, 5, 20000), EMathError);
}

}  // namespace
}  // namespace kelvo
