/*
 * Checks that BandConditions survives a round trip through ConditionsFileLines and
 * ParseConditionsFile, that every setting is written as one "Key=value" line in a fixed order, and
 * that values or lines the parser refuses leave their settings at the defaults.
 */
#include "conditions/conditions_file.h"

#include <gtest/gtest.h>

namespace kelvo {
namespace {

TEST(ConditionsFile, EverySettingReadsBack) {
    BandConditions c;
    c.SnrDb = -7.5;
    c.BandwidthHz = 250;
    c.Qsb = Fading::Flutter;
    c.Qrn = Static::Light;
    c.Qrm = 2;
    c.Keying = Fist::Bug;
    c.JitterPercent = 12.5;
    // The largest 32-bit value must still read back, while 4294967296, one more, is refused in the
    // next test.
    c.Seed = 4294967295u;
    EXPECT_EQ(ParseConditionsFile(ConditionsFileLines(c)), c);
    // Defaults must round-trip too.
    EXPECT_EQ(ParseConditionsFile(ConditionsFileLines(BandConditions{})), BandConditions{});
    EXPECT_EQ(ConditionsFileLines(c),
              (std::vector<std::string>{"SignalToNoise=-7.5", "Bandwidth=250", "Fading=flutter", "Static=light",
                                        "OtherStations=2", "Fist=bug", "Jitter=12.5", "Seed=4294967295"}));
}

// A value that cannot be taken leaves its setting at the default and the others as read.
TEST(ConditionsFile, BadOrUnknownLinesKeepTheDefault) {
    const BandConditions c = ParseConditionsFile({"SignalToNoise=31", "Bandwidth=99", "Fading=Slow", "Static=heavy",
                                                  "OtherStations=4", "Fist=", "Jitter=x", "Seed=4294967296",
                                                  "Colour=blue", "no equals sign", "Bandwidth"});
    // Of all those lines only "Static=heavy" is taken. A capitalised "Slow", 31 dB, 99 Hz, four
    // other stations, an empty or non-numeric value, an unknown key and a line without "=" all
    // leave the default.
    BandConditions expected;
    expected.Qrn = Static::Heavy;
    EXPECT_EQ(c, expected);
    // No lines at all give the defaults.
    EXPECT_EQ(ParseConditionsFile({}), BandConditions{});
}

}  // namespace
}  // namespace kelvo
