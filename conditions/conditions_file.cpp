/*
 * Writes band conditions as eight Name=value lines in a fixed order, and reads such lines into a
 * BandConditions that starts from the defaults. Each parsed value is checked against the ranges in
 * band_conditions.h before it replaces the default.
 */
#include "conditions/conditions_file.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string_view>

namespace kelvo {

namespace {

constexpr std::string_view NoNoise = "off";

// to_chars with no format writes the shortest text that reads back as the same double, so a saved
// value loads unchanged.
std::string Number(double value) {
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

template <class T>
bool Read(std::string_view text, T& value) {
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be the number: from_chars skips no spaces and takes no leading plus, and
    // trailing text such as "12dB" fails the end check.
    return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

}  // namespace

std::vector<std::string> ConditionsFileLines(const BandConditions& c) {
    return {
        "SignalToNoise=" + (c.SnrDb ? Number(*c.SnrDb) : std::string(NoNoise)),
        "Bandwidth=" + std::to_string(c.BandwidthHz),
        "Fading=" + std::string(NameOf(c.Qsb)),
        "Static=" + std::string(NameOf(c.Qrn)),
        "OtherStations=" + std::to_string(c.Qrm),
        "Fist=" + std::string(NameOf(c.Keying)),
        "Jitter=" + Number(c.JitterPercent),
        "Seed=" + std::to_string(c.Seed),
    };
}

BandConditions ParseConditionsFile(const std::vector<std::string>& lines) {
    BandConditions c;
    for (const std::string& line : lines) {
        const auto equals = line.find('=');
        if (equals == std::string::npos) continue;
        // Split at the first '=', so a value may itself hold '='; names match exactly, with no
        // trimming, and a later line for a name overrides an earlier one.
        const std::string_view name = std::string_view(line).substr(0, equals);
        const std::string_view value = std::string_view(line).substr(equals + 1);
        double number = 0;
        int whole = 0;
        std::uint32_t seed = 0;
        if (name == "SignalToNoise") {
            // "off" clears an SNR set by an earlier line.
            if (value == NoNoise) c.SnrDb.reset();
            else if (Read(value, number) && number >= MinSnrDb && number <= MaxSnrDb) c.SnrDb = number;
        } else if (name == "Bandwidth") {
            if (Read(value, whole) && whole >= MinBandwidthHz && whole <= MaxBandwidthHz) c.BandwidthHz = whole;
        } else if (name == "Fading") {
            if (const auto v = FadingNamed(value)) c.Qsb = *v;
        } else if (name == "Static") {
            if (const auto v = StaticNamed(value)) c.Qrn = *v;
        } else if (name == "OtherStations") {
            if (Read(value, whole) && whole >= 0 && whole <= MaxOtherStations) c.Qrm = whole;
        } else if (name == "Fist") {
            if (const auto v = FistNamed(value)) c.Keying = *v;
        } else if (name == "Jitter") {
            if (Read(value, number) && number >= 0 && number <= MaxJitterPercent) c.JitterPercent = number;
        } else if (name == "Seed") {
            // An unsigned read, so a negative seed fails and the default stays.
            if (Read(value, seed)) c.Seed = seed;
        }
    }
    return c;
}

}  // namespace kelvo
