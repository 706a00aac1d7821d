#pragma once
// The settings of the receiver model: what a learner picks in the Band Conditions window and what
// kelvo-render takes on its command line. Each range, default and name is defined here once.
#include <cstdint>
#include <optional>
#include <string_view>

namespace kelvo {

enum class Fading { Off, Slow, Fast, Flutter };
enum class Static { Off, Light, Heavy };
enum class Fist { Keyer, Bug, Straight };

inline constexpr double MinSnrDb = -10, MaxSnrDb = 30;
inline constexpr int MinBandwidthHz = 100, MaxBandwidthHz = 3000, DefaultBandwidthHz = 500;
inline constexpr int MaxOtherStations = 3;
inline constexpr double MaxJitterPercent = 40, DefaultJitterPercent = 10;
inline constexpr std::uint32_t DefaultSeed = 1;

struct BandConditions {
    // The power of a steady mark against the noise power inside the bandwidth; none: no noise.
    std::optional<double> SnrDb;
    int BandwidthHz = DefaultBandwidthHz;
    Fading Qsb = Fading::Off;
    Static Qrn = Static::Off;
    int Qrm = 0;
    Fist Keying = Fist::Keyer;
    // How far each hand-made length strays: the standard deviation, in % of a dit.
    double JitterPercent = DefaultJitterPercent;
    std::uint32_t Seed = DefaultSeed;

    // Whether anything is added to the keyed samples after they are shaped.
    bool ChangesSound() const noexcept { return SnrDb || Qsb != Fading::Off || Qrn != Static::Off || Qrm > 0; }
    // Whether hand keying changes any length.
    bool ChangesTiming() const noexcept { return Keying != Fist::Keyer && JitterPercent > 0; }
    bool Any() const noexcept { return ChangesSound() || ChangesTiming(); }
    bool operator==(const BandConditions&) const = default;
};

// The words kelvo-render and the settings file use: "off", "slow", "fast", "flutter"; "off",
// "light", "heavy"; "keyer", "bug", "straight".
std::optional<Fading> FadingNamed(std::string_view name);
std::optional<Static> StaticNamed(std::string_view name);
std::optional<Fist> FistNamed(std::string_view name);
std::string_view NameOf(Fading value);
std::string_view NameOf(Static value);
std::string_view NameOf(Fist value);

// The fading rates a send draws its own from (fades per second: how often the signal falls
// through its mean level), per kind of fading; {0, 0} for Off.
struct RateRange {
    double Low = 0, High = 0;
};
RateRange FadingRates(Fading fading);

// The static's mean rates: single clicks and bursts of crashes per second.
struct StaticRates {
    double ClicksPerSecond = 0;
    double BurstsPerSecond = 0;
};
StaticRates StaticRatesOf(Static level);

// The receiver's band-pass around a tone: edges f1 < f2 with f2 - f1 = bandwidth and f1 x f2 =
// tone^2, as an analogue band-pass is centred. The widest whole-hertz bandwidth whose upper edge
// stays below half the sample rate; below MinBandwidthHz when none fits.
int WidestBandwidthHz(double toneHz, int sampRate);
double UpperBandEdgeHz(double toneHz, double bandwidthHz);

}  // namespace kelvo
