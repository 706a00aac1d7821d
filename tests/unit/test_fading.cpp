#include "conditions/fading.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace kelvo {
namespace {

constexpr int Rate = 8000;

struct FadingCase {
    Fading kind;
    std::uint32_t seed;
};

class FadingStatistics : public ::testing::TestWithParam<FadingCase> {};

// The gain's distribution is Rayleigh with a mean square of 1 (CDF 1 - exp(-g^2)): a
// Kolmogorov-Smirnov test at the 1 % level on gains taken far enough apart to be independent.
TEST_P(FadingStatistics, GainIsRayleighDistributed) {
    TFading fading(GetParam().kind, GetParam().seed, Rate);
    const long apart = static_cast<long>(3 / fading.Rate() * Rate);
    constexpr int Draws = 1500;
    std::vector<double> gains;
    for (int i = 0; i < Draws; ++i) {
        for (long s = 1; s < apart; ++s) fading.Gain();
        gains.push_back(fading.Gain());
    }
    std::sort(gains.begin(), gains.end());
    double d = 0, meanSquare = 0;
    for (int i = 0; i < Draws; ++i) {
        const double cdf = 1 - std::exp(-gains[i] * gains[i]);
        d = std::max({d, cdf - static_cast<double>(i) / Draws, static_cast<double>(i + 1) / Draws - cdf});
        meanSquare += gains[i] * gains[i] / Draws;
    }
    EXPECT_LT(d, 1.63 / std::sqrt(Draws));
    EXPECT_NEAR(meanSquare, 1, 0.08);
    EXPECT_LT(gains.back(), FadingCeiling);
    EXPECT_LT(gains.front(), 0.1);  // deep fades happen
}

// The gain falls through its mean level as often as the rate drawn for the send, and that rate
// lies in the kind's range.
TEST_P(FadingStatistics, FadesComeAtTheChosenRate) {
    TFading fading(GetParam().kind, GetParam().seed, Rate);
    const RateRange range = FadingRates(GetParam().kind);
    EXPECT_GE(fading.Rate(), range.Low);
    EXPECT_LE(fading.Rate(), range.High);
    const double seconds = 2000 / fading.Rate();  // about 2000 fades
    long fades = 0;
    double previous = fading.Gain();
    for (long s = 1; s < static_cast<long>(seconds * Rate); ++s) {
        const double g = fading.Gain();
        if (previous > 1 && g <= 1) ++fades;
        previous = g;
    }
    EXPECT_NEAR(fades / seconds, fading.Rate(), 0.08 * fading.Rate());
}

INSTANTIATE_TEST_SUITE_P(Kinds, FadingStatistics,
                         ::testing::Values(FadingCase{Fading::Slow, 1}, FadingCase{Fading::Slow, 2},
                                           FadingCase{Fading::Fast, 3}, FadingCase{Fading::Flutter, 4},
                                           FadingCase{Fading::Flutter, 5}));

TEST(Fading, OffIsASteadyGainOfOne) {
    TFading fading(Fading::Off, 1, Rate);
    for (int i = 0; i < 10000; ++i) ASSERT_EQ(fading.Gain(), 1.0);
}

// Interpolated between updates: no step larger than the process itself can make in a millisecond.
TEST(Fading, GainNeverSteps) {
    TFading fading(Fading::Flutter, 9, Rate);
    double previous = fading.Gain(), largest = 0;
    for (int i = 0; i < Rate * 60; ++i) {
        const double g = fading.Gain();
        largest = std::max(largest, std::fabs(g - previous));
        previous = g;
    }
    EXPECT_LT(largest, 0.1);
}

}  // namespace
}  // namespace kelvo
