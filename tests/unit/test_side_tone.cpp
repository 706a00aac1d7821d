#include "keyer/side_tone.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "keying/keyer.h"
#include "keying/tone_shaper.h"
#include "keying/wave_table.h"
#include "platform/convert.h"
#include <algorithm>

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

TEST(SideTone, RefusesARiseTimeOfZero) {
    EXPECT_THROW(TSideTone(StartupWaveTable(), 8000, 700, 0, 20000), EMathError);
    EXPECT_THROW(TSideTone(StartupWaveTable(), 8000, INFINITY, 5, 20000), EMathError);
}

}  // namespace
}  // namespace kelvo
