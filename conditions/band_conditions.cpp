/*
 * Turns the fading, static and fist settings into their words and back through small tables, gives
 * each fading and static level its rates, and works out the receiver band-pass's upper edge and
 * the widest bandwidth whose edge stays below half the sample rate.
 */
#include "conditions/band_conditions.h"

#include <array>
#include <cmath>
#include <utility>

namespace kelvo {

namespace {

// The searches below walk these tables in order, so an unknown word gives no value and a value not
// listed gives an empty name.
constexpr std::array<std::pair<Fading, std::string_view>, 4> FadingNames{
    {{Fading::Off, "off"}, {Fading::Slow, "slow"}, {Fading::Fast, "fast"}, {Fading::Flutter, "flutter"}}};
constexpr std::array<std::pair<Static, std::string_view>, 3> StaticNames{
    {{Static::Off, "off"}, {Static::Light, "light"}, {Static::Heavy, "heavy"}}};
constexpr std::array<std::pair<Fist, std::string_view>, 3> FistNames{
    {{Fist::Keyer, "keyer"}, {Fist::Bug, "bug"}, {Fist::Straight, "straight"}}};

template <class Table>
auto Named(const Table& table, std::string_view name) -> std::optional<typename Table::value_type::first_type> {
    for (const auto& [value, text] : table)
        if (text == name) return value;
    return std::nullopt;
}

template <class Table, class Value>
std::string_view NameIn(const Table& table, Value value) {
    for (const auto& [v, text] : table)
        if (v == value) return text;
    return {};
}

}  // namespace

std::optional<Fading> FadingNamed(std::string_view name) { return Named(FadingNames, name); }
std::optional<Static> StaticNamed(std::string_view name) { return Named(StaticNames, name); }
std::optional<Fist> FistNamed(std::string_view name) { return Named(FistNames, name); }
std::string_view NameOf(Fading value) { return NameIn(FadingNames, value); }
std::string_view NameOf(Static value) { return NameIn(StaticNames, value); }
std::string_view NameOf(Fist value) { return NameIn(FistNames, value); }

// Off leaves the switch and gets the zero range {0, 0}.
RateRange FadingRates(Fading fading) {
    switch (fading) {
    case Fading::Slow: return {0.1, 0.6};
    case Fading::Fast: return {0.6, 3};
    case Fading::Flutter: return {3, 30};
    case Fading::Off: break;
    }
    return {};
}

StaticRates StaticRatesOf(Static level) {
    switch (level) {
    case Static::Light: return {0.5, 0.1};
    case Static::Heavy: return {2.0, 0.4};
    case Static::Off: break;
    }
    return {};
}

// The positive root of f2^2 - B f2 - tone^2 = 0: for tone 700 and B 500, f2 = (500 + sqrt(250000 +
// 1960000)) / 2 ≈ 993.3 and f1 = 490000 / 993.3 ≈ 493.3.
double UpperBandEdgeHz(double toneHz, double bandwidthHz) {
    return (bandwidthHz + std::sqrt(bandwidthHz * bandwidthHz + 4 * toneHz * toneHz)) / 2;
}

int WidestBandwidthHz(double toneHz, int sampRate) {
    // f2 < rate / 2 holds exactly for bandwidths below rate / 2 - 2 tone^2 / rate.
    const double limit = sampRate / 2.0 - 2 * toneHz * toneHz / sampRate;
    // The largest whole number strictly below the limit; the loop only steps down where rounding
    // puts the edge on or over half the rate. Tone 700 at 8000: limit 3877.5, widest 3877, edge ≈
    // 3999.5. A limit of 1 or less ends at 0 or below.
    int widest = static_cast<int>(std::ceil(limit)) - 1;
    while (widest > 0 && !(UpperBandEdgeHz(toneHz, widest) < sampRate / 2.0)) --widest;
    return widest;
}

}  // namespace kelvo
