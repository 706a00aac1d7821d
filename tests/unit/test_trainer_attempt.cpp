/*
 * Tests the trainer rules for the call-sign and word trainers: each kind's item count, speed step
 * and speed floor, how answers are normalized and compared with wrong places marked, and how the
 * points of one item follow from length, speed, wrong count and a repeat. A TTrainerAttempt is
 * built with exactly the kind's number of items and a starting speed at or above the floor. Each
 * Answer scores the current item at the current speed, moves the speed one step up or down and
 * advances. Once the attempt is Finished, Answer, Repeat and CurrentItem throw std::logic_error.
 */
#include "trainers/attempt.h"

#include <gtest/gtest.h>

#include <numeric>
#include <stdexcept>
#include <string>
#include <vector>

namespace kelvo {
namespace {

// Builds exactly RulesOf(kind).Items copies of one item, the count TTrainerAttempt requires.
std::vector<std::string> Items(TTrainerKind kind, const std::string& item) {
    return std::vector<std::string>(static_cast<std::size_t>(RulesOf(kind).Items), item);
}

TEST(TrainerRules, AreTheTrainersOwn) {
    const TTrainerRules& calls = RulesOf(TTrainerKind::CallSigns);
    EXPECT_EQ(calls.Items, 50);
    EXPECT_EQ(calls.SpeedStep, 10);
    EXPECT_EQ(calls.MinSpeed, 20);
    EXPECT_TRUE(calls.CharactersPerMinute);
    const TTrainerRules& words = RulesOf(TTrainerKind::Words);
    EXPECT_EQ(words.Items, 25);
    EXPECT_EQ(words.SpeedStep, 1);
    EXPECT_EQ(words.MinSpeed, 5);
    EXPECT_FALSE(words.CharactersPerMinute);
    // Call-sign speeds are characters per minute, so 125 gives 125 / 5 = 25 WPM; word speeds are
    // already WPM and pass through unchanged.
    EXPECT_DOUBLE_EQ(SpeedInWpm(TTrainerKind::CallSigns, 125), 25);
    EXPECT_DOUBLE_EQ(SpeedInWpm(TTrainerKind::Words, 18), 18);
}

// The speed of each item in turn, after right (R) and wrong (W) answers.
TEST(TrainerAttempt, SpeedStepsAndFloor) {
    struct Case {
        const char* name;
        TTrainerKind kind;
        int start;
        std::string answers;
        std::vector<int> speeds;  // of the items answered, then the speed after the last answer
    };
    const Case cases[] = {
        {"calls up", TTrainerKind::CallSigns, 100, "RRR", {100, 110, 120, 130}},
        {"calls down", TTrainerKind::CallSigns, 100, "WWW", {100, 90, 80, 70}},
        {"calls stop at the floor", TTrainerKind::CallSigns, 40, "WWWWR", {40, 30, 20, 20, 20, 30}},
        {"calls from the floor", TTrainerKind::CallSigns, 20, "WRWR", {20, 20, 30, 20, 30}},
        {"words up and down", TTrainerKind::Words, 15, "RRWR", {15, 16, 17, 16, 17}},
        {"words stop at the floor", TTrainerKind::Words, 6, "WWWR", {6, 5, 5, 5, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every item is "AB1C": "ab1c" normalizes to it and counts right, while "ab1d" differs in
        // one place and counts wrong.
        TTrainerAttempt attempt(c.kind, Items(c.kind, "AB1C"), c.start);
        std::vector<int> speeds;
        for (const char a : c.answers) {
            // The speed is read before each answer because the result records the speed that item
            // was sent at; the step up or down applies only from the next item.
            speeds.push_back(attempt.Speed());
            const TItemResult& r = attempt.Answer(a == 'R' ? "ab1c" : "ab1d");
            EXPECT_EQ(r.Speed, speeds.back());
            EXPECT_EQ(r.Right, a == 'R');
        }
        // The last entry is the speed after the final answer, which no item has yet been sent at.
        speeds.push_back(attempt.Speed());
        EXPECT_EQ(speeds, c.speeds);
    }
}

TEST(TrainerScoring, PointsOfOneItem) {
    struct Case {
        const char* name;
        TTrainerKind kind;
        int length;
        int speed;
        int wrong;
        bool empty;
        bool repeated;
        int points;
    };
    constexpr auto C = TTrainerKind::CallSigns;
    constexpr auto W = TTrainerKind::Words;
    // From these rows, a right call scores 2 x length x speed (2 x 6 x 100 = 1200) and a right
    // word length x speed (5 x 20 = 100). One to three wrong characters divide that by 5, 10 or 15
    // (1200 gives 240, 120, 80), four or more give 0, and a repeat halves it. Halves round to
    // even, as 2.5 and 1.5 both give 2.
    const Case cases[] = {
        {"call right", C, 6, 100, 0, false, false, 1200},
        {"call one wrong", C, 6, 100, 1, false, false, 240},
        {"call two wrong", C, 6, 100, 2, false, false, 120},
        {"call three wrong", C, 6, 100, 3, false, false, 80},
        {"call four wrong", C, 6, 100, 4, false, false, 0},
        {"call all wrong", C, 6, 100, 6, false, false, 0},
        {"call empty answer", C, 3, 100, 3, true, false, 0},
        {"call right after F6", C, 6, 100, 0, false, true, 600},
        {"call one wrong after F6", C, 6, 100, 1, false, true, 120},
        {"call three wrong rounds down", C, 5, 110, 3, false, false, 73},  // 1100 / 15
        {"word right", W, 5, 20, 0, false, false, 100},
        {"word one wrong", W, 5, 20, 1, false, false, 20},
        {"word right after F6", W, 5, 20, 0, false, true, 50},
        {"word four wrong", W, 9, 20, 4, false, false, 0},
        {"word half rounds to even", W, 5, 5, 2, false, false, 2},  // 25 / 10
        {"word half rounds up to even", W, 3, 5, 2, false, false, 2},  // 15 / 10
        {"word F6 half to even", W, 1, 5, 0, false, true, 2},  // 5 / 2
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ItemPoints(c.kind, c.length, c.speed, c.wrong, c.empty, c.repeated), c.points);
    }
}

TEST(TrainerScoring, AnswersAreComparedUpperCaseWithoutSpaces) {
    const struct {
        const char* typed;
        const char* normal;
    } cases[] = {{"dl1abc", "DL1ABC"}, {"  Dl 1a bC ", "DL1ABC"}, {"\tqrl?", "QRL?"}, {"   ", ""}, {"", ""}};
    // Spaces and tabs anywhere are dropped and letters upper-cased, other characters such as "?"
    // are kept, and all-blank input becomes "".
    for (const auto& c : cases) EXPECT_EQ(NormalizeAnswer(c.typed), c.normal) << c.typed;
}

TEST(TrainerScoring, DifferencesAreCountedAndMarked) {
    const struct {
        const char* item;
        const char* answer;
        int wrong;
        const char* marked;
    } cases[] = {
        {"DL1ABC", "DL1ABC", 0, "DL1ABC"},
        {"DL1ABC", "DL1XBC", 1, "DL1[X]BC"},
        {"DL1ABC", "DL1AB", 1, "DL1AB[_]"},
        {"DL1ABC", "DL1ABCD", 1, "DL1ABC[D]"},
        {"DL1ABC", "L1ABC", 1, "[_]L1ABC"},
        {"DL1ABC", "DL1BAC", 2, "DL1[B][A]C"},
        {"DL1ABC", "DK2ABD", 3, "D[K][2]AB[D]"},
        {"F/DL1ABC", "DL1ABC", 2, "[_][_]DL1ABC"},
        {"THE", "", 3, "[_][_][_]"},
        {"", "X", 1, "[X]"},
    };
    // Each wrong place is bracketed, "_" standing for a character the answer lacks. A dropped or
    // extra character counts once (L1ABC against DL1ABC is one wrong, not six), while two swapped
    // neighbours count twice.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.item) + " / " + c.answer);
        const TAnswerDiff d = CompareAnswer(c.item, c.answer);
        EXPECT_EQ(d.WrongCharacters, c.wrong);
        EXPECT_EQ(d.Marked, c.marked);
    }
}

TEST(TrainerAttempt, AnswersScoreAndMark) {
    TTrainerAttempt attempt(TTrainerKind::CallSigns, Items(TTrainerKind::CallSigns, "DL1ABC"), 100);
    const TItemResult& first = attempt.Answer(" dl1 abc ");
    EXPECT_TRUE(first.Right);
    EXPECT_EQ(first.Answer, "DL1ABC");
    // 2 x 6 characters x 100 = 1200, after which the speed rises one step to 110.
    EXPECT_EQ(first.Points, 2 * 6 * 100);
    EXPECT_EQ(attempt.Speed(), 110);

    // Repeat marks only the current item, whose points are then halved: 2 x 6 x 110 / 2 = 660.
    attempt.Repeat();
    EXPECT_TRUE(attempt.CurrentRepeated());
    const TItemResult& second = attempt.Answer("DL1ABC");
    EXPECT_TRUE(second.Repeated);
    EXPECT_EQ(second.Points, 2 * 6 * 110 / 2);
    EXPECT_FALSE(attempt.CurrentRepeated()) << "F6 halves only the item it was pressed for";

    // One wrong at 120 gives 1440 / 5 = 288, and the speed drops back one step to 110.
    const TItemResult& third = attempt.Answer("dl1xbc");
    EXPECT_FALSE(third.Right);
    EXPECT_EQ(third.Marked, "DL1[X]BC");
    EXPECT_EQ(third.Points, 2 * 6 * 120 / 5);
    EXPECT_EQ(attempt.Speed(), 110);

    // Empty: wrong, no points, even for a call of three characters that an empty answer only
    // misses three of.
    TTrainerAttempt shortCalls(TTrainerKind::CallSigns, Items(TTrainerKind::CallSigns, "K1A"), 50);
    const TItemResult& empty = shortCalls.Answer("  ");
    EXPECT_FALSE(empty.Right);
    EXPECT_EQ(empty.Points, 0);
    // A wrong answer at 50 steps the speed down by 10 to 40.
    EXPECT_EQ(shortCalls.Speed(), 40);
    // Only the first attempt's three answers count here: 1200 + 660 + 288 = 2148; shortCalls keeps
    // a score of its own.
    EXPECT_EQ(attempt.Score(), 1200 + 660 + 288);
    EXPECT_EQ(attempt.RightCount(), 2);
}

// The end of an attempt: after the last item nothing more is asked, and the figures add up.
TEST(TrainerAttempt, EndsAfterItsItems) {
    struct Case {
        const char* name;
        TTrainerKind kind;
        int start;
        const char* item;
        bool allRight;
        int score;
        int topSpeed;
        int speedAfter;
    };
    // All right from 100 cpm: 50 calls at 100, 110, .. 590; the 600 after the last sends nothing.
    const int callScore = 2 * 4 * (100 + 590) * 50 / 2;
    // Each three-letter word scores 3 x speed over the 25 speeds 15 to 39, summing to (15 + 39) x
    // 25 / 2 = 675, so 2025 in all.
    const int wordScore = 3 * (15 + 39) * 25 / 2;
    const Case cases[] = {
        {"calls all right", TTrainerKind::CallSigns, 100, "K1AB", true, callScore, 590, 600},
        {"calls all wrong", TTrainerKind::CallSigns, 100, "K1AB", false, 0, 100, 20},
        {"words all right", TTrainerKind::Words, 15, "THE", true, wordScore, 39, 40},
        {"words all wrong", TTrainerKind::Words, 15, "THE", false, 0, 15, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TTrainerAttempt attempt(c.kind, Items(c.kind, c.item), c.start);
        int answered = 0;
        while (!attempt.Finished()) {
            // ItemNumber counts from 1, the item about to be answered.
            EXPECT_EQ(attempt.ItemNumber(), answered + 1);
            attempt.Answer(c.allRight ? c.item : "");
            ++answered;
        }
        EXPECT_EQ(answered, RulesOf(c.kind).Items);
        EXPECT_EQ(attempt.Score(), c.score);
        EXPECT_EQ(attempt.TopSpeed(), c.topSpeed);
        // All right leaves the speed one step past the last item sent (600 after 590); all wrong
        // leaves it at the floor, 20 or 5.
        EXPECT_EQ(attempt.Speed(), c.speedAfter);
        EXPECT_EQ(attempt.RightCount(), c.allRight ? answered : 0);
        const auto& results = attempt.Results();
        // The per-item points add up to Score, so no points are counted outside the results.
        EXPECT_EQ(std::accumulate(results.begin(), results.end(), 0,
                                  [](int sum, const TItemResult& r) { return sum + r.Points; }),
                  c.score);
        // A finished attempt refuses further use rather than reading past its items.
        EXPECT_THROW(attempt.Answer(c.item), std::logic_error);
        EXPECT_THROW(attempt.Repeat(), std::logic_error);
        EXPECT_THROW(attempt.CurrentItem(), std::logic_error);
    }
}

TEST(TrainerAttempt, RefusesAWrongNumberOfItemsOrASpeedUnderTheFloor) {
    // 49 calls and 26 words are refused as the wrong count; 19 and 4 are one below the floors of
    // 20 and 5, while a start at the floor itself is accepted.
    EXPECT_THROW(TTrainerAttempt(TTrainerKind::CallSigns, std::vector<std::string>(49, "K1A"), 100),
                 std::invalid_argument);
    EXPECT_THROW(TTrainerAttempt(TTrainerKind::Words, std::vector<std::string>(26, "THE"), 10), std::invalid_argument);
    EXPECT_THROW(TTrainerAttempt(TTrainerKind::CallSigns, Items(TTrainerKind::CallSigns, "K1A"), 19),
                 std::invalid_argument);
    EXPECT_THROW(TTrainerAttempt(TTrainerKind::Words, Items(TTrainerKind::Words, "THE"), 4), std::invalid_argument);
    EXPECT_NO_THROW(TTrainerAttempt(TTrainerKind::Words, Items(TTrainerKind::Words, "THE"), 5));
}

}  // namespace
}  // namespace kelvo
