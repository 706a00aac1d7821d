/*
 * Checks TOtherStations, the interfering stations mixed in around the wanted tone. The tests build
 * stations from a seed and a TStation::Setup. They check each station's pitch and peak level, that
 * two minutes of their sound stays in a band around the tone with silent stretches and several
 * messages, that a receiver filter in the setup weakens off-tune stations, and that RandomCall
 * gives call signs of the usual shape.
 */
#include "conditions/other_stations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "conditions/filters.h"

namespace kelvo {
namespace {

constexpr int Rate = 8000;
constexpr double Tone = 800;

// Builds a station setup for the given tone and speed; Reference 20000 is the level the
// strongest-dB limit is applied to.
TStation::Setup StationSetup(double tone = Tone, double wpm = 20) {
    TStation::Setup s;
    s.SampRate = Rate;
    s.ToneHz = tone;
    s.WantedWpm = wpm;
    s.Reference = 20000;
    return s;
}

TCodeTable Code() {
    TCodeTable t;
    t.CodeTableInitialize();
    return t;
}

// The 300 Hz and 3850 Hz tones put the band against zero and against half the 8000 Hz rate. Every
// pitch must still lie between OtherStationClosestHz and OtherStationOffsetHz from the tone, and
// inside (0, 4000) Hz.
TEST(OtherStations, PitchesLieWithinThreeHundredHertzOfTheTone) {
    const TCodeTable code = Code();
    for (std::uint32_t seed = 0; seed < 300; ++seed) {
        for (const double tone : {800.0, 300.0, 3850.0}) {
            const TOtherStations qrm(3, seed, StationSetup(tone), code);
            for (int i = 0; i < qrm.Count(); ++i) {
                const double offset = std::fabs(qrm.Station(i).PitchHz() - tone);
                EXPECT_LE(offset, OtherStationOffsetHz);
                EXPECT_GE(offset, OtherStationClosestHz);
                EXPECT_GT(qrm.Station(i).PitchHz(), 0);
                EXPECT_LT(qrm.Station(i).PitchHz(), Rate / 2.0);
                // The peak cap is Reference × 10^(dB/20), with a factor of 1.0001 for rounding.
                EXPECT_LE(qrm.Station(i).Peak(), 20000 * std::pow(10, OtherStationStrongestDb / 20) * 1.0001);
            }
        }
    }
}

// What they send is heard inside the band around the tone: nearly all the energy of two minutes
// of three stations lies within 350 Hz of it (keying spreads a little beyond the pitch), and they
// start and stop: there are silences of half a second and more, and several messages.
TEST(OtherStations, SoundInsideTheirBandAndStartAndStopByChance) {
    const TCodeTable code = Code();
    TOtherStations qrm(3, 17, StationSetup(), code);
    constexpr int Seconds = 120;
    std::vector<double> sound(Seconds * Rate);
    for (double& v : sound) v = qrm.Sample();
    // Energy per 10-Hz bin over 1-second windows.
    double inside = 0, total = 0;
    // Takes a one-second window from every eighth second (15 windows) and sums the DFT energy at
    // every 10 Hz from 10 Hz to 3990 Hz.
    for (int w = 0; w < Seconds; w += 8) {
        for (int f = 10; f < Rate / 2; f += 10) {
            double re = 0, im = 0;
            for (int n = 0; n < Rate; ++n) {
                const double a = 2 * std::numbers::pi * f * n / Rate;
                re += sound[w * Rate + n] * std::cos(a);
                im += sound[w * Rate + n] * std::sin(a);
            }
            const double e = re * re + im * im;
            total += e;
            if (std::fabs(f - Tone) <= 350) inside += e;
        }
    }
    EXPECT_GT(inside, 0.97 * total);
    long silentRun = 0, longestSilence = 0;
    for (const double v : sound) {
        // Counts runs of samples that are exactly zero; the longest must exceed Rate / 2, half a
        // second.
        silentRun = v == 0 ? silentRun + 1 : 0;
        longestSilence = std::max(longestSilence, silentRun);
    }
    EXPECT_GT(longestSilence, Rate / 2);
    long messages = 0;
    // Messages started are summed over all three stations; more than six must have begun in the
    // two minutes.
    for (int i = 0; i < 3; ++i) messages += qrm.Station(i).MessagesStarted();
    EXPECT_GT(messages, 6);
}

// A station further from the tone than the receiver's band is heard weaker.
TEST(OtherStations, TheReceiverFilterWeakensStationsOutsideItsBand) {
    const TCodeTable code = Code();
    // A 100 Hz wide band-pass centred on the tone.
    const BiquadPair narrow = ReceiverBandPass(Tone, 100, Rate);
    for (std::uint32_t seed = 0; seed < 50; ++seed) {
        TStation::Setup open = StationSetup(), filtered = StationSetup();
        filtered.Filter = &narrow;
        // Both sets use the same seed, so the ratio compares one station heard with and without
        // the filter.
        const TOtherStations a(1, seed, open, code), b(1, seed, filtered, code);
        const double offset = std::fabs(a.Station(0).PitchHz() - Tone);
        const double ratio = b.Station(0).Peak() / a.Station(0).Peak();
        // Stations more than 100 Hz off must lose more than half their peak; those within 40 Hz
        // must keep more than half; offsets in between are not checked.
        if (offset > 100) {
            EXPECT_LT(ratio, 0.5) << offset;
        }
        if (offset < 40) {
            EXPECT_GT(ratio, 0.5) << offset;
        }
    }
}

TEST(OtherStations, CallSignsHaveTheUsualShape) {
    TConditionsRandom random(3, Stream::Stations);
    for (int i = 0; i < 1000; ++i) {
        // The array holds a call as a null-terminated string. The first figure must be the second
        // or third character, followed by one to three characters.
        const std::array<char, 8> call = RandomCall(random);
        const std::string text(call.data());
        const auto digit = text.find_first_of("0123456789");
        ASSERT_NE(digit, std::string::npos) << text;
        EXPECT_GE(digit, 1u);
        EXPECT_LE(digit, 2u);
        EXPECT_GE(text.size() - digit - 1, 1u);
        EXPECT_LE(text.size() - digit - 1, 3u);
    }
}

}  // namespace
}  // namespace kelvo
