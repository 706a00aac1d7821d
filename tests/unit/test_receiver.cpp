/*
 * Checks TReceiver, which mixes keyed samples with the band conditions: noise at a set
 * signal-to-noise ratio in a band-pass, fading, static, other stations and a fist. It also checks
 * the limits on bandwidth and tone. A Fixture holds the code table, a wave table and the receiver
 * setup, and runs a whole sample vector through a receiver built from a seed. The tests measure
 * SNR, require the same result from the same seed, and check the output scale against 16 bits.
 * Retuning must produce the receiver a fresh build at the new tone would, and names must
 * round-trip.
 */
#include "conditions/receiver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

#include "keying/keyer.h"
#include "keying/tone_shaper.h"
#include "keying/wave_table.h"

namespace kelvo {
namespace {

using Samples = std::vector<std::int16_t>;

// Test setup: setup.Wave points at this fixture's own wave member. Through builds a new receiver
// on each call, so equal seeds and conditions start from the same state.
struct Fixture {
    TCodeTable code;
    TWaveTable wave;
    ReceiverSetup setup;
    explicit Fixture(const TWaveTable& w, int rate = 8000, double tone = 800) : wave(w) {
        code.CodeTableInitialize();
        setup.SampRate = rate;
        setup.ToneHz = tone;
        setup.Wave = &wave;
    }
    Samples Through(const BandConditions& c, std::uint32_t seed, const Samples& keyed) const {
        TReceiver rx(c, seed, setup, code);
        Samples out(keyed.size());
        std::transform(keyed.begin(), keyed.end(), out.begin(), [&](std::int16_t s) { return rx.Process(s); });
        return out;
    }
};

// A steady mark of `seconds`, as the tone shaper keys it.
Samples SteadyMark(const TWaveTable& wave, double tone, int rate, double seconds) {
    Samples s;
    double ramp = 0;
    // The ramp starts at zero and is updated by ShapeNote; each shaped sample is appended to the
    // vector.
    ShapeNote(wave, rate, 5, tone, seconds, MarkAmplitude, ramp, [&](std::int16_t v) { s.push_back(v); });
    return s;
}

double MeanSquare(const std::vector<double>& v) {
    double sum = 0;
    for (const double x : v) sum += x * x;
    return sum / static_cast<double>(v.size());
}

// One SNR setting: target dB, band-pass width in Hz, sample rate, and the harmonics count passed
// to BuildWaveTable.
struct SnrCase {
    double snrDb;
    int bandwidth;
    int rate;
    int harmonics;
};

class ReceiverSnr : public ::testing::TestWithParam<SnrCase> {};

// The same seed gives the same noise whatever is keyed, so the mark's share of the output is
// the output minus the output for silence.
TEST_P(ReceiverSnr, MeasuredSignalToNoiseIsTheSetOne) {
    const SnrCase c = GetParam();
    const Fixture f(BuildWaveTable(c.harmonics, false), c.rate);
    const Samples mark = SteadyMark(f.wave, 800, c.rate, 60);
    BandConditions conditions;
    conditions.SnrDb = c.snrDb;
    conditions.BandwidthHz = c.bandwidth;
    const Samples withMark = f.Through(conditions, 7, mark);
    const Samples silence = f.Through(conditions, 7, Samples(mark.size(), 0));
    std::vector<double> signal(mark.size()), noise(mark.size());
    for (std::size_t i = 0; i < mark.size(); ++i) {
        signal[i] = static_cast<double>(withMark[i]) - silence[i];
        noise[i] = silence[i];
    }
    // The ratio of mean squares in decibels, which must be within 0.5 dB of the set value.
    const double measured = 10 * std::log10(MeanSquare(signal) / MeanSquare(noise));
    EXPECT_NEAR(measured, c.snrDb, 0.5);
}

INSTANTIATE_TEST_SUITE_P(Settings, ReceiverSnr,
                         ::testing::Values(SnrCase{-5, 500, 8000, 0}, SnrCase{0, 500, 8000, 0},
                                           SnrCase{10, 500, 8000, 0}, SnrCase{20, 500, 8000, 0},
                                           SnrCase{-5, 100, 48000, 1}, SnrCase{0, 3000, 8000, 3},
                                           SnrCase{20, 100, 8000, 1}, SnrCase{10, 2000, 44100, 0}));

// Turns on every condition at once with the given SNR, the case with the most parts in the mix.
BandConditions Everything(double snr) {
    BandConditions c;
    c.SnrDb = snr;
    c.Qsb = Fading::Flutter;
    c.Qrn = Static::Heavy;
    c.Qrm = MaxOtherStations;
    c.Keying = Fist::Straight;
    c.JitterPercent = 30;
    return c;
}

TEST(Receiver, OneSeedOneResultAndAnotherSeedAnother) {
    const Fixture f(StartupWaveTable());
    const Samples mark = SteadyMark(f.wave, 800, 8000, 5);
    const BandConditions c = Everything(0);
    // Equal seeds must give identical output with every condition on; seeds 42 and 43 must differ
    // somewhere in five seconds.
    EXPECT_EQ(f.Through(c, 42, mark), f.Through(c, 42, mark));
    EXPECT_NE(f.Through(c, 42, mark), f.Through(c, 43, mark));
}

TEST(Receiver, WithoutConditionsEverySampleIsKept) {
    const Fixture f(StartupWaveTable());
    const Samples mark = SteadyMark(f.wave, 800, 8000, 1);
    BandConditions fistOnly;
    fistOnly.Keying = Fist::Straight;
    fistOnly.JitterPercent = 40;
    // Default conditions, and a straight-key fist at 40 % jitter with nothing else, both pass
    // every keyed sample through unchanged.
    EXPECT_EQ(f.Through(BandConditions{}, 3, mark), mark);
    EXPECT_EQ(f.Through(fistOnly, 3, mark), mark);
}

// The scale comes from the ceilings of every part, so even the worst mix stays inside 16 bits
// without saturating, and the wanted signal is as loud as the ceilings allow.
TEST(Receiver, TheLoudestMixFitsAndTheSignalIsAsLoudAsItAllows) {
    struct Case {
        BandConditions conditions;
        bool quieter;
    };
    BandConditions noiseOnly30;
    noiseOnly30.SnrDb = 30;
    BandConditions fading;
    fading.Qsb = Fading::Slow;
    // Only the noise-only setting at 30 dB keeps a scale of exactly 1. Each other case is scaled
    // down to FullScale / PeakBound.
    const Case cases[] = {{Everything(-10), true}, {Everything(30), true}, {noiseOnly30, false}, {fading, true}};
    const Fixture f(BuildWaveTable(3, true));  // a square wave: the largest peaks
    const Samples mark = SteadyMark(f.wave, 800, 8000, 120);
    for (const Case& c : cases) {
        TReceiver rx(c.conditions, 11, f.setup, f.code);
        EXPECT_EQ(rx.Scale(), c.quieter ? FullScale / rx.PeakBound() : 1.0);
        EXPECT_LE(rx.PeakBound() * rx.Scale(), FullScale);
        int largest = 0;
        for (const std::int16_t s : mark) largest = std::max(largest, std::abs(static_cast<int>(rx.Process(s))));
        // No output sample may reach 32767, while some sample must be non-zero.
        EXPECT_LT(largest, 32767);
        EXPECT_GT(largest, 0);
    }
}

// At an 8000 Hz rate and a 2000 Hz tone, 2999 Hz is the widest band-pass accepted. One hertz more
// is refused with a message naming that limit.
TEST(Receiver, BandPassReachingHalfTheSampleRateIsRefusedNamingTheLimit) {
    const Fixture f(StartupWaveTable(), 8000, 2000);
    BandConditions c;
    c.SnrDb = 0;
    c.BandwidthHz = 3000;
    try {
        TReceiver rx(c, 1, f.setup, f.code);
        FAIL() << "no error";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(),
                     "a 3000 Hz band-pass around the 2000 Hz tone reaches past half the sample rate (4000 Hz at "
                     "8000 samples per second): at most 2999 Hz fits");
    }
    c.BandwidthHz = 2999;
    EXPECT_NO_THROW(TReceiver(c, 1, f.setup, f.code));
}

// Power of `samples` at one frequency (Goertzel), per sample.
double PowerAt(const Samples& samples, std::size_t from, double hz, int rate) {
    // k = 2 cos(2πf / rate) drives the Goertzel recurrence; the final s1 and s2 give the squared
    // magnitude at f, which is then divided by the number of samples used.
    const double k = 2 * std::cos(2 * 3.141592653589793 * hz / rate);
    double s1 = 0, s2 = 0;
    for (std::size_t i = from; i < samples.size(); ++i) {
        const double s0 = samples[i] + k * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    return (s1 * s1 + s2 * s2 - k * s1 * s2) / static_cast<double>(samples.size() - from);
}

// A tone changed during a send retunes the receiver: it is then the receiver a send at the new
// tone would have built with the same seed (levels, scale, the other stations' pitches and
// strengths), and its hiss sits around the new tone, not the old one.
TEST(Receiver, RetunedItIsTheReceiverOfTheNewTone) {
    struct Case {
        double from, to;
    };
    for (const Case t : {Case{800, 600}, Case{600, 1000}, Case{1000, 700}}) {
        Fixture from(StartupWaveTable(), 8000, t.from), to(StartupWaveTable(), 8000, t.to);
        BandConditions c = Everything(0);
        c.BandwidthHz = 100;
        TReceiver moved(c, 9, from.setup, from.code);
        const TReceiver fresh(c, 9, to.setup, to.code);
        // Retune reports success when the band-pass fits at the new tone. The noise level, peak
        // bound, scale and every station's pitch and peak must then equal a fresh receiver's at
        // that tone with seed 9.
        EXPECT_TRUE(moved.Retune(t.to));
        EXPECT_EQ(moved.ToneHz(), t.to);
        EXPECT_DOUBLE_EQ(moved.NoiseDeviation(), fresh.NoiseDeviation()) << t.from << " to " << t.to;
        EXPECT_DOUBLE_EQ(moved.PeakBound(), fresh.PeakBound()) << t.from << " to " << t.to;
        EXPECT_DOUBLE_EQ(moved.Scale(), fresh.Scale()) << t.from << " to " << t.to;
        for (int i = 0; i < MaxOtherStations; ++i) {
            EXPECT_DOUBLE_EQ(moved.Stations()->Station(i).PitchHz(), fresh.Stations()->Station(i).PitchHz());
            EXPECT_DOUBLE_EQ(moved.Stations()->Station(i).Peak(), fresh.Stations()->Station(i).Peak());
        }

        BandConditions hiss;
        hiss.SnrDb = 0;
        hiss.BandwidthHz = 100;
        TReceiver rx(hiss, 9, from.setup, from.code);
        Samples heard;
        // One block is processed before the retune, so the heard output begins with samples made
        // at the old tone.
        for (int i = 0; i < TReceiver::BlockSize; ++i) rx.Process(0);
        ASSERT_TRUE(rx.Retune(t.to));
        for (int i = 0; i < 4 * 8000; ++i) heard.push_back(rx.Process(0));
        // Past the block made before the change and the old filter's ringing.
        const std::size_t settled = 2 * TReceiver::BlockSize;
        // After settling, the power at the new tone must exceed 30 times, about 15 dB, the power
        // at the old tone.
        EXPECT_GT(PowerAt(heard, settled, t.to, 8000), 30 * PowerAt(heard, settled, t.from, 8000))
            << t.from << " to " << t.to;
    }
}

// A tone the band-pass cannot be built around leaves the receiver where it was.
TEST(Receiver, RetuningPastTheWidestBandStaysWhereItWas) {
    const Fixture f(StartupWaveTable(), 8000, 800);
    BandConditions c = Everything(0);
    // 3000 Hz fits around 800 Hz but not around 2000 Hz at this rate, so Retune(2000) fails and
    // leaves tone and scale as they were; Retune(1000) still succeeds.
    c.BandwidthHz = 3000;
    TReceiver rx(c, 1, f.setup, f.code);
    const double scale = rx.Scale();
    EXPECT_FALSE(rx.Retune(2000));
    EXPECT_EQ(rx.ToneHz(), 800);
    EXPECT_EQ(rx.Scale(), scale);
    EXPECT_TRUE(rx.Retune(1000));
    EXPECT_EQ(rx.ToneHz(), 1000);
}

TEST(BandConditions, WidestBandwidthKeepsTheUpperEdgeBelowHalfTheRate) {
    struct Case {
        double tone;
        int rate;
    };
    // WidestBandwidthHz must be the largest whole width whose upper edge stays below half the
    // rate; one hertz more must reach it. The 20 Hz and 3900 Hz tones test the extremes.
    for (const Case c : {Case{800, 8000}, Case{2000, 8000}, Case{3900, 8000}, Case{1000, 44100}, Case{20, 8000}}) {
        const int widest = WidestBandwidthHz(c.tone, c.rate);
        EXPECT_LT(UpperBandEdgeHz(c.tone, widest), c.rate / 2.0) << c.tone;
        EXPECT_GE(UpperBandEdgeHz(c.tone, widest + 1), c.rate / 2.0) << c.tone;
    }
}

TEST(BandConditions, NamesReadBackAsTheirValues) {
    for (const Fading v : {Fading::Off, Fading::Slow, Fading::Fast, Fading::Flutter}) EXPECT_EQ(FadingNamed(NameOf(v)), v);
    for (const Static v : {Static::Off, Static::Light, Static::Heavy}) EXPECT_EQ(StaticNamed(NameOf(v)), v);
    for (const Fist v : {Fist::Keyer, Fist::Bug, Fist::Straight}) EXPECT_EQ(FistNamed(NameOf(v)), v);
    // A string that is not a name gives an empty result. "Slow" is rejected, so
    // NameOf(Fading::Slow) is some other text.
    EXPECT_FALSE(FadingNamed("Slow"));
    EXPECT_FALSE(FistNamed(""));
}

}  // namespace
}  // namespace kelvo
