#include "conditions/static_crashes.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kelvo {
namespace {

constexpr int Rate = 8000;

// Clicks and bursts come as often as the level sets (Poisson counts, within four deviations), the
// static never passes its ceiling, and it is silent most of the time between events.
TEST(Static, ClicksAndBurstsComeAtTheSetRates) {
    for (const Static level : {Static::Light, Static::Heavy}) {
        SCOPED_TRACE(std::string(NameOf(level)));
        TStatic qrn(level, 5, Rate, 800, 500, 20000);
        constexpr double Seconds = 2000;
        double largest = 0;
        long quiet = 0;
        for (long i = 0; i < static_cast<long>(Seconds * Rate); ++i) {
            const double v = qrn.Sample();
            largest = std::max(largest, std::fabs(v));
            if (std::fabs(v) < 20) ++quiet;
        }
        const StaticRates rates = StaticRatesOf(level);
        const double clicks = rates.ClicksPerSecond * Seconds, bursts = rates.BurstsPerSecond * Seconds;
        EXPECT_NEAR(static_cast<double>(qrn.ClicksStarted()), clicks, 4 * std::sqrt(clicks));
        EXPECT_NEAR(static_cast<double>(qrn.BurstsStarted()), bursts, 4 * std::sqrt(bursts));
        EXPECT_LT(largest, qrn.Ceiling());
        EXPECT_GT(largest, 0.5 * qrn.Ceiling());
        EXPECT_GT(quiet, static_cast<long>(0.5 * Seconds * Rate));
    }
}

TEST(Static, HeavyIsMoreOftenAndLouderThanLight) {
    TStatic light(Static::Light, 8, Rate, 800, 500, 20000), heavy(Static::Heavy, 8, Rate, 800, 500, 20000);
    double lightEnergy = 0, heavyEnergy = 0;
    for (long i = 0; i < 600L * Rate; ++i) {
        const double l = light.Sample(), h = heavy.Sample();
        lightEnergy += l * l;
        heavyEnergy += h * h;
    }
    EXPECT_GT(heavyEnergy, 3 * lightEnergy);
    EXPECT_GT(lightEnergy, 0);
}

}  // namespace
}  // namespace kelvo
