// What keying does to the side tone's frequencies: the shaped edges must not splatter. Keying may
// widen the tone only near its pitch; 300 Hz or more from the pitch (and from each harmonic the
// waveform has) everything must lie at least 40 dB below the tone.
//
// How it is measured. The keying runs through the key engine exactly as in the audio callback.
// Each keying gesture (a held paddle, a squeeze, a hand-keyed phrase) repeats exactly, sample for
// sample, so its edges' sidebands add up coherently into lines, as the tone does: the lines then
// stand against the tone's line the same at any analysis length. (Random keying spreads its
// clicks into noise that a long window averages down, which would flatter the shaping.) The whole
// passage, from the silence before the first edge to the silence after the last fall, is taken
// under one Blackman-Harris window. "The tone" is the highest bin of those same levels, which
// must lie at the pitch: the keyed signal's own line, so a sparse keying is held to its own tone
// and not to a steady one. Every bin 300 Hz or more from the pitch and from each harmonic must be
// at least 40 dB below it. A harmonic here is any component of the waveform table within 50 dB of
// its fundamental, at its frequency folded at the sample rate; quieter ones cannot reach -40 dB
// even unkeyed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "keyer/key_engine.h"
#include "keyer/paddle_keyer.h"
#include "keyer/side_tone.h"
#include "keying/keyer.h"
#include "keying/wave_table.h"
#include "tests/support/key_engine_run.h"
#include "tests/support/frequency_levels.h"

namespace kelvo {
namespace {

constexpr double ClickFreeDb = -40;
constexpr double ClickFreeHz = 300;
constexpr double HarmonicDb = -50;

using test::Keying;

std::vector<double> Render(const Keying& keying, const TSideTone& tone, int rate) {
    const std::vector<std::int16_t> samples = test::RunKeyEngine(keying, tone, rate).Samples;
    return {samples.begin(), samples.end()};
}

// Paddles closed together after a short silence and opened after `seconds`; the keyer repeats
// their element or alternates them for as long as they are held.
Keying Held(TKeyMode mode, double wpm, std::vector<TPaddle> paddles, double seconds, int rate) {
    Keying k;
    k.Mode = mode;
    k.Wpm = wpm;
    const std::int64_t start = rate / 20;
    const std::int64_t end = start + static_cast<std::int64_t>(seconds * rate);
    for (const TPaddle p : paddles) k.Contacts.push_back({start, p, true});
    for (const TPaddle p : paddles) k.Contacts.push_back({end, p, false});
    // Room for the element under way, its space and the fall.
    k.Length = end + static_cast<std::int64_t>(4 * DitSeconds(wpm) * rate) + rate / 5;
    return k;
}

// Enough whole periods of a held gesture that fit in the keyer's held-contact limit.
double HeldSeconds(double wpm, int periodDits) {
    const double period = periodDits * DitSeconds(wpm);
    return period * std::max(4.0, std::floor(4.0 / period));
}

Keying Dits(double wpm, int rate) { return Held(TKeyMode::IambicB, wpm, {TPaddle::Dit}, HeldSeconds(wpm, 2), rate); }
Keying Dahs(double wpm, int rate) { return Held(TKeyMode::IambicB, wpm, {TPaddle::Dah}, HeldSeconds(wpm, 4), rate); }
Keying Squeeze(double wpm, int rate) {
    return Held(TKeyMode::IambicA, wpm, {TPaddle::Dit, TPaddle::Dah}, HeldSeconds(wpm, 6), rate);
}

// A straight key closed and opened for these lengths in turn (down, up, down, up, ...), the whole
// phrase repeated exactly for at least `seconds`, from a short silence on.
Keying StraightKeyPhrase(const std::vector<std::int64_t>& lengths, double seconds, int rate) {
    std::int64_t period = 0;
    for (const std::int64_t l : lengths) period += l;
    Keying k;
    k.Mode = TKeyMode::StraightKey;
    const int repeats = std::max(4, static_cast<int>(seconds * rate / static_cast<double>(period)));
    std::int64_t at = rate / 20;
    for (int r = 0; r < repeats; ++r)
        for (std::size_t i = 0; i < lengths.size(); ++i) {
            k.Contacts.push_back({at, TPaddle::Dit, i % 2 == 0});
            at += lengths[i];
        }
    k.Length = at + rate / 5;
    return k;
}

double Uniform(std::mt19937& random, double lo, double hi) {
    return std::uniform_real_distribution<double>(lo, hi)(random);
}

std::int64_t Samples(double samples) { return std::max<std::int64_t>(1, std::llround(samples)); }

// A phrase keyed by hand: marks and spaces of uneven length at arbitrary samples, with taps
// shorter than the rise among them. Closings shorter than the key's debounce time sound for that
// time. Fixed seed.
Keying Hand(double wpm, double riseMs, unsigned seed, int rate) {
    std::mt19937 random(seed);
    const double dit = DitSeconds(wpm) * rate;
    const double rise = riseMs / 1000 * rate;
    std::vector<std::int64_t> lengths;
    for (int i = 0; i < 14; ++i) {
        double down = 0;
        if (i % 5 == 2) down = Uniform(random, 0.1, 0.9) * rise;  // a tap shorter than the rise
        else if (i % 3 == 0) down = 3 * dit * Uniform(random, 0.7, 1.4);
        else down = dit * Uniform(random, 0.6, 1.5);
        lengths.push_back(Samples(down));
        lengths.push_back(Samples(dit * Uniform(random, 0.7, 3.0)));
    }
    return StraightKeyPhrase(lengths, 6, rate);
}

// Closings and openings drawn from the given ranges (in ramp lengths, plus fixed seconds for the
// openings). Fixed seed.
Keying Repeated(double riseMs, unsigned seed, double downLo, double downHi, double upLo, double upHi,
                double upSeconds, int rate) {
    std::mt19937 random(seed);
    const double rise = riseMs / 1000 * rate;
    std::vector<std::int64_t> lengths;
    for (int i = 0; i < 12; ++i) {
        lengths.push_back(Samples(Uniform(random, downLo, downHi) * rise));
        lengths.push_back(Samples(Uniform(random, upLo, upHi) * rise + upSeconds * rate));
    }
    return StraightKeyPhrase(lengths, 4, rate);
}

// Taps shorter than the rise, each heard alone.
Keying Taps(double riseMs, unsigned seed, int rate) { return Repeated(riseMs, seed, 0.1, 0.9, 2, 5, 0.02, rate); }

// Openings shorter than the fall: the key closes again while the tone is still falling.
Keying Flutter(double riseMs, unsigned seed, int rate) { return Repeated(riseMs, seed, 0.5, 2, 0.2, 0.8, 0, rate); }

double Fold(double hz, int rate) {
    const double f = std::fmod(hz, static_cast<double>(rate));
    return f > rate / 2.0 ? rate - f : f;
}

// The frequencies of the table's components within HarmonicDb of its fundamental, at `pitch`.
std::vector<double> Harmonics(const TWaveTable& table, double pitch, int rate) {
    std::vector<double> re(table.begin(), table.end()), im(WaveTableSize);
    test::Fft(re, im);
    std::vector<double> hz;
    const double floor = std::hypot(re[1], im[1]) * std::pow(10, HarmonicDb / 20);
    for (int k = 1; k < WaveTableSize / 2; ++k)
        if (std::hypot(re[k], im[k]) >= floor) hz.push_back(Fold(k * pitch, rate));
    return hz;
}

struct Splatter {
    double WorstDb = -400;  // the highest bin away from the tone, relative to the tone
    double WorstHz = 0;
    double ToneHz = 0;      // where the levels peak
    std::int64_t Checked = 0;  // bins compared
};

Splatter Measure(const std::vector<double>& sound, int rate, double pitch, const TWaveTable& table) {
    const test::FrequencyLevels s = test::BlackmanHarrisLevels(sound, rate);
    const auto peak = std::max_element(s.Magnitude.begin(), s.Magnitude.end());
    Splatter r;
    r.ToneHz = s.HzOf(static_cast<std::size_t>(peak - s.Magnitude.begin()));
    // Bins nearer than ClickFreeHz to the pitch or a harmonic are the tone's own.
    std::vector<bool> near(s.Magnitude.size(), false);
    for (const double h : Harmonics(table, pitch, rate)) {
        const auto lo = static_cast<std::size_t>(std::max(0.0, std::floor((h - ClickFreeHz) / s.BinHz)));
        const auto hi = std::min(near.size() - 1, static_cast<std::size_t>(std::ceil((h + ClickFreeHz) / s.BinHz)));
        for (std::size_t bin = lo; bin <= hi; ++bin)
            if (std::abs(s.HzOf(bin) - h) < ClickFreeHz) near[bin] = true;
    }
    std::size_t worst = 0;
    for (std::size_t bin = 0; bin < s.Magnitude.size(); ++bin) {
        if (near[bin]) continue;
        ++r.Checked;
        if (r.Checked == 1 || s.Magnitude[bin] > s.Magnitude[worst]) worst = bin;
    }
    if (r.Checked > 0) {
        r.WorstDb = 20 * std::log10(std::max(s.Magnitude[worst], 1e-300) / *peak);
        r.WorstHz = s.HzOf(worst);
    }
    return r;
}

enum class Gesture { Dits, Dahs, Squeeze, Hand, Taps, Flutter };

struct Case {
    Gesture What;
    double Wpm;
    double RiseMs;
    double Pitch = 700;
    const char* TableName = "start-up";
    int Rate = 48000;
};

TWaveTable TableNamed(const std::string& name) {
    if (name == "start-up") return StartupWaveTable();
    if (name == "sine") return BuildWaveTable(0, false);
    if (name == "harmonics 2") return BuildWaveTable(2, false);
    if (name == "harmonics 3") return BuildWaveTable(3, false);
    if (name == "square") return BuildWaveTable(1, true);
    throw std::invalid_argument(name);
}

std::string Describe(const Case& c) {
    const char* names[] = {"dits", "dahs", "squeeze", "hand", "taps", "flutter"};
    char text[160];
    std::snprintf(text, sizeof text, "%s at %g wpm, rise %g ms, %g Hz, %s table, %d samples/s",
                  names[static_cast<int>(c.What)], c.Wpm, c.RiseMs, c.Pitch, c.TableName, c.Rate);
    return text;
}

Keying KeyingOf(const Case& c) {
    switch (c.What) {
        case Gesture::Dits: return Dits(c.Wpm, c.Rate);
        case Gesture::Dahs: return Dahs(c.Wpm, c.Rate);
        case Gesture::Squeeze: return Squeeze(c.Wpm, c.Rate);
        case Gesture::Hand: return Hand(c.Wpm, c.RiseMs, 7, c.Rate);
        case Gesture::Taps: return Taps(c.RiseMs, 11, c.Rate);
        case Gesture::Flutter: return Flutter(c.RiseMs, 13, c.Rate);
    }
    return {};
}

Splatter MeasureCase(const Case& c) {
    const TWaveTable table = TableNamed(c.TableName);
    const TSideTone tone(table, c.Rate, c.Pitch, c.RiseMs, MarkAmplitude);
    return Measure(Render(KeyingOf(c), tone, c.Rate), c.Rate, c.Pitch, table);
}

void ExpectClickFree(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        const Splatter s = MeasureCase(c);
        // The tone must be the keyed signal's highest line, or "below the tone" means nothing.
        EXPECT_NEAR(s.ToneHz, c.Pitch, 5) << Describe(c);
        EXPECT_GT(s.Checked, 10000) << Describe(c);
        EXPECT_LE(s.WorstDb, ClickFreeDb) << Describe(c) << ": " << s.WorstDb << " dB at " << s.WorstHz << " Hz";
    }
}

// Held paddles, squeezes and a hand-keyed phrase from 5 to 60 wpm at the start-up rise time;
// slow keying with the shortest rise times the control offers.
TEST(SideToneClicks, KeyingStaysFortyDbBelowTheToneAwayFromThePitch) {
    std::vector<Case> cases;
    for (const Gesture g : {Gesture::Dits, Gesture::Dahs, Gesture::Squeeze})
        for (const double wpm : {5.0, 20.0, 40.0, 60.0}) cases.push_back({g, wpm, 5});
    for (const double wpm : {20.0, 60.0}) cases.push_back({Gesture::Hand, wpm, 5});
    for (const Gesture g : {Gesture::Dits, Gesture::Squeeze, Gesture::Hand}) {
        cases.push_back({g, 5, 1});
        cases.push_back({g, 20, 2});
    }
    ExpectClickFree(cases);
}

// Dits at 60 wpm, the most demanding keying, with rise times from the start-up one up, at the
// lowest pitch of the table below, where the splatter comes nearest the limit.
TEST(SideToneClicks, EveryRiseTimeFromFiveMsHoldsAtSixtyWpm) {
    std::vector<Case> cases;
    for (const double rise : {5, 6, 7, 8, 9, 10, 11, 12, 15, 20, 30, 40, 50})
        cases.push_back({Gesture::Dits, 60, rise, 400});
    ExpectClickFree(cases);
}

// A straight key tapped more briefly than the rise, or opened more briefly than the fall: the
// tone turns from the level it reached at the ramp's own slope and on the same phase, so neither
// splatters more than a full mark's edge does.
TEST(SideToneClicks, TapsAndGapsShorterThanTheRampStayBelowTheTone) {
    ExpectClickFree({{Gesture::Taps, 20, 20},
                     {Gesture::Taps, 20, 50},
                     {Gesture::Flutter, 20, 10},
                     {Gesture::Flutter, 20, 20},
                     {Gesture::Flutter, 20, 50},
                     {Gesture::Hand, 20, 10},
                     {Gesture::Hand, 40, 20}});
}

// Each pitch and each waveform the main window can set: the harmonics carry the keying's
// sidebands too, each at its own level.
TEST(SideToneClicks, EveryPitchAndWaveformStaysBelowTheTone) {
    std::vector<Case> cases;
    for (const char* table : {"sine", "start-up", "harmonics 2", "harmonics 3"})
        for (const Gesture g : {Gesture::Dits, Gesture::Hand}) cases.push_back({g, 60, 5, 400, table});
    for (const double pitch : {700.0, 1000.0})
        for (const Gesture g : {Gesture::Dits, Gesture::Hand}) cases.push_back({g, 60, 5, pitch, "harmonics 3"});
    // At 44.1 kHz a 700 Hz cycle is 63 whole samples, so even the square wave's aliased
    // harmonics fall on harmonics and leave gaps to look into; at 48 kHz they cover the band.
    for (const double rise : {5.0, 10.0}) {
        cases.push_back({Gesture::Squeeze, 60, rise, 700, "square", 44100});
        cases.push_back({Gesture::Squeeze, 60, rise, 700, "start-up", 44100});
    }
    ExpectClickFree(cases);
}

// The measure hears clicks: edges of about a sample (hard keying) splatter above -40 dB from
// 20 wpm on. (At slow speeds even hard keying's sidebands are spread over so many lines that
// none reaches -40 dB: the fast rows above are the demanding ones.)
TEST(SideToneClicks, HardKeyingSplatters) {
    for (Case c : {Case{Gesture::Dits, 20, 0}, Case{Gesture::Dits, 60, 0}, Case{Gesture::Squeeze, 40, 0},
                   Case{Gesture::Hand, 40, 0}}) {
        c.RiseMs = 1000.0 / c.Rate;
        const Splatter s = MeasureCase(c);
        EXPECT_GT(s.WorstDb, ClickFreeDb) << Describe(c) << ": " << s.WorstDb << " dB at " << s.WorstHz << " Hz";
    }
}

}  // namespace
}  // namespace kelvo
