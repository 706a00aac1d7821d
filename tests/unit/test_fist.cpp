/*
 * Checks THandKey, which turns a nominal element or gap length into the length a given fist keys,
 * by drawing many lengths and measuring them. The parameterised test calls Length 40000 times per
 * case and compares the mean, the spread about that mean and the extremes with the case's fist and
 * jitter; a case marked exact must return the nominal length on every call. Two further tests
 * check that a seed fixes the whole sequence and that CutSpread undoes SpreadBeforeCut.
 */
#include "conditions/fist.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace kelvo {
namespace {

constexpr double Dit = 0.06;  // 20 words per minute

// One row of the table: duration is the nominal length in dits, mark picks the second argument
// passed to Length, and exact means no draw may differ from the nominal length.
struct FistCase {
    const char* name;
    Fist fist;
    double jitterPercent;
    double duration;  // in dits
    bool mark;
    bool exact;  // the fist keeps this length
};

class HandKeyLengths : public ::testing::TestWithParam<FistCase> {};

// Each hand-made length strays with the set spread around an unbiased mean, and never by more
// than LongestStray of itself; a length the fist does not make by hand is kept exactly.
TEST_P(HandKeyLengths, SpreadIsTheSetOneAndTheMeanIsKept) {
    const FistCase c = GetParam();
    THandKey key(c.fist, c.jitterPercent, 21);
    const double nominal = c.duration * Dit;
    constexpr int Count = 40000;
    double sum = 0, sumSquares = 0, shortest = 1e9, longest = 0;
    for (int i = 0; i < Count; ++i) {
        // Marks pass 20000 and spaces 0 as the second argument; that value is the only thing
        // telling the key which kind of length it is drawing.
        const double length = key.Length(nominal, c.mark ? 20000 : 0, Dit);
        sum += length;
        sumSquares += (length - nominal) * (length - nominal);
        shortest = std::min(shortest, length);
        longest = std::max(longest, length);
    }
    // The mean square deviation from the nominal length, less the squared bias of the mean, is the
    // variance about the mean, so an offset mean does not inflate the measured spread.
    const double mean = sum / Count, spread = std::sqrt(sumSquares / Count - (mean - nominal) * (mean - nominal));
    if (c.exact) {
        EXPECT_EQ(shortest, nominal);
        EXPECT_EQ(longest, nominal);
        return;
    }
    // The set spread is a share of one dit, not of the element: at 30 % it is 0.3 × 0.06 = 0.018 s
    // for a 0.06 s dit and for a 0.18 s dah alike.
    const double set = c.jitterPercent / 100 * Dit;
    // Four standard errors of the mean: for the bug dah, 4 × 0.018 / 200 = 0.00036 s, so a drift
    // that small still passes but a real bias does not.
    EXPECT_NEAR(mean, nominal, 4 * set / std::sqrt(Count));
    EXPECT_NEAR(spread, set, 0.03 * set);
    EXPECT_GE(shortest, (1 - LongestStray) * nominal);
    EXPECT_LE(longest, (1 + LongestStray) * nominal);
}

// The rows separate what each fist makes by hand: a keyer keeps dahs and gaps exact, a bug keeps
// its dits exact but jitters dahs and spaces, and a straight key jitters everything unless its
// jitter is zero.
INSTANTIATE_TEST_SUITE_P(
    Fists, HandKeyLengths,
    ::testing::Values(FistCase{"KeyerDah", Fist::Keyer, 30, 3, true, true},
                      FistCase{"KeyerGap", Fist::Keyer, 30, 1, false, true},
                      FistCase{"BugDit", Fist::Bug, 30, 1, true, true},
                      FistCase{"BugDah", Fist::Bug, 30, 3, true, false},
                      FistCase{"BugElementGap", Fist::Bug, 30, 1, false, false},
                      FistCase{"BugWordGap", Fist::Bug, 10, 7, false, false},
                      FistCase{"StraightDit", Fist::Straight, 10, 1, true, false},
                      FistCase{"StraightDitMostJitter", Fist::Straight, 40, 1, true, false},
                      FistCase{"StraightDahMostJitter", Fist::Straight, 40, 3, true, false},
                      FistCase{"StraightCharGap", Fist::Straight, 25, 3, false, false},
                      FistCase{"StraightNoJitter", Fist::Straight, 0, 1, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Two keys with seed 5 must agree on each of 100 draws, while seed 6 must differ from them at
// least once.
TEST(HandKey, OneSeedOneSequence) {
    THandKey a(Fist::Straight, 20, 5), b(Fist::Straight, 20, 5), c(Fist::Straight, 20, 6);
    bool differs = false;
    for (int i = 0; i < 100; ++i) {
        const double x = a.Length(Dit, 1, Dit);
        EXPECT_EQ(x, b.Length(Dit, 1, Dit));
        differs = differs || x != c.Length(Dit, 1, Dit);
    }
    EXPECT_TRUE(differs);
}

// Cutting narrows a spread, so the spread needed before a cut at 0.8 is at least the one wanted
// after it, and cutting it again gives back the wanted spread to 1e-9.
TEST(HandKey, CutSpreadInvertsSpreadBeforeCut) {
    for (const double after : {0.05, 0.2, 0.4}) {
        const double before = SpreadBeforeCut(after, 0.8);
        EXPECT_GE(before, after);
        EXPECT_NEAR(CutSpread(before, 0.8), after, 1e-9);
    }
}

}  // namespace
}  // namespace kelvo
