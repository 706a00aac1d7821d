/*
 * Checks TKeyer, which turns paddle or straight-key contacts into a key-down state one sample at a
 * time, at 20 wpm on a 1000-sample-per-second clock. RunKeyer replays a timeline of contact, speed
 * and focus-loss events and records each run of down samples as a mark, so each case is an exact
 * list of element starts and lengths. The cases cover iambic A and B, Ultimatic, paddle memory,
 * speed changes and clamping, straight-key debounce, and the ten-second limit on a held key.
 */
#include "keyer/paddle_keyer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace kelvo {
namespace {

// 1000 samples a second: at 20 words per minute a dit is 60 samples, a dah 180, and the debounce 5.
constexpr int Rate = 1000;

// One timeline event at sample At; Wpm is read only for a Speed event.
struct Step {
    std::int64_t At;
    enum What { DitOn, DitOff, DahOn, DahOff, Speed, OpenAll } Kind;
    double Wpm = 0;
};
using Mark = std::pair<std::int64_t, std::int64_t>;  // start, length

// Applies every step due at sample t, in list order, before that sample's Tick. Steps must be
// sorted by At: one whose time has already passed is never applied and holds back all after it. A
// rising key opens a new mark and each down sample adds one to its length.
std::vector<Mark> RunKeyer(TKeyer& keyer, const std::vector<Step>& steps, std::int64_t total) {
    std::vector<Mark> marks;
    std::size_t next = 0;
    bool was = false;
    for (std::int64_t t = 0; t < total; ++t) {
        for (; next < steps.size() && steps[next].At == t; ++next) {
            switch (steps[next].Kind) {
                case Step::DitOn: keyer.Contact(TPaddle::Dit, true); break;
                case Step::DitOff: keyer.Contact(TPaddle::Dit, false); break;
                case Step::DahOn: keyer.Contact(TPaddle::Dah, true); break;
                case Step::DahOff: keyer.Contact(TPaddle::Dah, false); break;
                case Step::Speed: keyer.SetSpeed(steps[next].Wpm); break;
                case Step::OpenAll: keyer.OpenAll(); break;
            }
        }
        const bool down = keyer.Tick();
        if (down && !was) marks.push_back({t, 0});
        if (down) ++marks.back().second;
        was = down;
    }
    return marks;
}

// A keyer at 20 wpm, so a dit is 60 samples and a dah 180.
std::vector<Mark> RunKeyer(TKeyMode mode, const std::vector<Step>& steps, std::int64_t total) {
    TKeyer keyer(Rate, mode, 20);
    return RunKeyer(keyer, steps, total);
}

struct Case {
    const char* Name;
    TKeyMode Mode;
    std::vector<Step> Steps;
    std::vector<Mark> Expected;
};

TEST(PaddleKeyer, TimelinesGiveExactElements) {
    using S = Step;
    const TKeyMode A = TKeyMode::IambicA;
    const TKeyMode B = TKeyMode::IambicB;
    const TKeyMode U = TKeyMode::Ultimatic;
    const TKeyMode K = TKeyMode::StraightKey;
    // Element starts follow from 60-sample dits, 180-sample dahs and 60-sample spaces. A squeeze
    // from 0 gives 0, 120, 360, 480; releasing at 500 inside the dah that runs from 480 to 660
    // ends mode A there, while mode B adds a dit at 660 + 60 = 720. Clamped to 60 wpm a dit is 20
    // samples, so with the dit paddle open at 50 the dits fall at 0 and 40.
    const std::vector<Case> cases = {
        {"dit tapped", A, {{0, S::DitOn}, {30, S::DitOff}}, {{0, 60}}},
        {"dah tapped late", A, {{17, S::DahOn}, {40, S::DahOff}}, {{17, 180}}},
        {"dit held repeats", A, {{0, S::DitOn}, {250, S::DitOff}}, {{0, 60}, {120, 60}, {240, 60}}},
        {"dit released the sample before the next would start", A, {{0, S::DitOn}, {120, S::DitOff}},
         {{0, 60}}},
        {"squeeze released in a dah, A stops", A, {{0, S::DitOn}, {0, S::DahOn}, {500, S::DitOff}, {500, S::DahOff}},
         {{0, 60}, {120, 180}, {360, 60}, {480, 180}}},
        {"squeeze released in a dah, B adds a dit", B,
         {{0, S::DitOn}, {0, S::DahOn}, {500, S::DitOff}, {500, S::DahOff}},
         {{0, 60}, {120, 180}, {360, 60}, {480, 180}, {720, 60}}},
        {"squeeze released in the first dit, A", A, {{0, S::DitOn}, {0, S::DahOn}, {30, S::DitOff}, {30, S::DahOff}},
         {{0, 60}}},
        {"squeeze released in the first dit, B", B, {{0, S::DitOn}, {0, S::DahOn}, {30, S::DitOff}, {30, S::DahOff}},
         {{0, 60}, {120, 180}}},
        {"squeeze begun with the dah", A, {{0, S::DahOn}, {50, S::DitOn}, {300, S::DahOff}, {300, S::DitOff}},
         {{0, 180}, {240, 60}}},
        {"squeeze released in the space after a dah, A stops", A,
         {{0, S::DitOn}, {0, S::DahOn}, {330, S::DitOff}, {330, S::DahOff}},
         {{0, 60}, {120, 180}}},
        {"squeeze released in the space after a dah, B still adds the dit", B,
         {{0, S::DitOn}, {0, S::DahOn}, {330, S::DitOff}, {330, S::DahOff}},
         {{0, 60}, {120, 180}, {360, 60}}},
        {"dit memory: tapped inside a dah", A, {{0, S::DahOn}, {50, S::DitOn}, {80, S::DitOff}, {170, S::DahOff}},
         {{0, 180}, {240, 60}}},
        {"dah memory: tapped inside a dit", B, {{0, S::DitOn}, {20, S::DahOn}, {40, S::DahOff}, {50, S::DitOff}},
         {{0, 60}, {120, 180}}},
        {"same paddle again in the space", A, {{0, S::DahOn}, {10, S::DahOff}, {200, S::DahOn}, {210, S::DahOff}},
         {{0, 180}, {240, 180}}},
        {"Ultimatic: the paddle closed last repeats", U,
         {{0, S::DitOn}, {100, S::DahOn}, {700, S::DitOff}, {700, S::DahOff}},
         {{0, 60}, {120, 180}, {360, 180}, {600, 180}}},
        {"Ultimatic: back to the dit when the dah opens", U,
         {{0, S::DitOn}, {100, S::DahOn}, {250, S::DahOff}, {500, S::DitOff}},
         {{0, 60}, {120, 180}, {360, 60}, {480, 60}}},
        {"iambic alternates on the same timeline", A,
         {{0, S::DitOn}, {100, S::DahOn}, {700, S::DitOff}, {700, S::DahOff}},
         {{0, 60}, {120, 180}, {360, 60}, {480, 180}}},
        {"speed change applies from the next element", A,
         {{0, S::DitOn}, {30, S::Speed, 10}, {200, S::DitOff}}, {{0, 60}, {120, 120}}},
        {"speed is clamped to 5..60", A, {{0, S::Speed, 100}, {0, S::DitOn}, {50, S::DitOff}}, {{0, 20}, {40, 20}}},
        {"straight key follows the contact", K, {{17, S::DitOn}, {77, S::DitOff}, {90, S::DitOn}, {91, S::DitOff}},
         {{17, 60}, {90, 5}}},
        {"straight key ignores the dah contact", K, {{0, S::DahOn}, {50, S::DahOff}}, {}},
        {"bouncing contact", K,
         {{0, S::DitOn}, {2, S::DitOff}, {3, S::DitOn}, {4, S::DitOff}, {4, S::DitOn}, {100, S::DitOff},
          {101, S::DitOn}, {103, S::DitOff}},
         {{0, 100}}},
        {"bounce that ends open is taken when the debounce is over", K,
         {{0, S::DitOn}, {2, S::DitOff}}, {{0, 5}}},
        {"focus lost mid element finishes the element", A, {{0, S::DahOn}, {50, S::OpenAll}}, {{0, 180}}},
        {"focus lost on a straight key", K, {{0, S::DitOn}, {50, S::OpenAll}}, {{0, 50}}},
    };
    for (const Case& c : cases) {
        // 2000 samples leaves room after the last element of every case.
        EXPECT_EQ(RunKeyer(c.Mode, c.Steps, 2000), c.Expected) << c.Name;
    }
}

// Ten samples down and ten up, fifty times: every tap must come through at its own length, which
// the 5-sample debounce allows.
TEST(PaddleKeyer, FiftyTapsASecondOnAStraightKey) {
    std::vector<Step> steps;
    std::vector<Mark> expected;
    for (int i = 0; i < 50; ++i) {
        steps.push_back({i * 20, Step::DitOn});
        steps.push_back({i * 20 + 10, Step::DitOff});
        expected.push_back({i * 20, 10});
    }
    EXPECT_EQ(RunKeyer(TKeyMode::StraightKey, steps, 1100), expected);
}

TEST(PaddleKeyer, AHeldKeyFadesAfterTenSecondsAndReleasingCarriesOn) {
    TKeyer keyer(Rate, TKeyMode::StraightKey, 20);
    const std::vector<Step> steps = {{0, Step::DitOn}, {15000, Step::DitOff}, {16000, Step::DitOn},
                                     {16100, Step::DitOff}};
    // A key held for fifteen seconds sounds for only 10000 samples, ten seconds. A fresh press
    // after release keys normally.
    EXPECT_EQ(RunKeyer(keyer, steps, 17000),
              (std::vector<Mark>{{0, 10000}, {16000, 100}}));
    EXPECT_FALSE(keyer.KeyHeld());

    // Held state while it lasts.
    TKeyer held(Rate, TKeyMode::IambicB, 20);
    held.Contact(TPaddle::Dit, true);
    held.Contact(TPaddle::Dah, true);
    std::int64_t lastDown = -1;
    for (std::int64_t t = 0; t < 60000; ++t)
        if (held.Tick()) lastDown = t;
    EXPECT_TRUE(held.KeyHeld());
    // Both paddles held for a minute: elements for ten seconds, then silence.
    EXPECT_GE(lastDown, 9000);
    EXPECT_LT(lastDown, 10000 + 180);
    held.Contact(TPaddle::Dit, false);
    held.Contact(TPaddle::Dah, false);
    // One tick after both paddles open, the keyer no longer reports the key as held.
    held.Tick();
    EXPECT_FALSE(held.KeyHeld());
}

}  // namespace
}  // namespace kelvo
