/*
 * Tests how a finished trainer attempt becomes an activity-history line and back, and how a
 * history of such records yields each trainer's results, best score and text summary.
 * FinishedAttempt builds attempts whose score, top speed and right count follow from a few
 * numbers, so every expected value can be worked out by hand. One test writes records through
 * AppendActivityRecord into a temporary history file and reads them back with ReadSessionHistory.
 */
#include "trainers/trainer_record.h"

#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <stdexcept>
#include <string>
#include <vector>

namespace kelvo {
namespace {

// Every item is the same, so only the count of leading right answers matters. The remaining
// answers are empty, which score nothing and lower the speed one step each, down to the floor.
TTrainerAttempt FinishedAttempt(TTrainerKind kind, const std::string& item, int start, int rightAnswers) {
    TTrainerAttempt attempt(kind, std::vector<std::string>(static_cast<std::size_t>(RulesOf(kind).Items), item), start);
    for (int i = 0; !attempt.Finished(); ++i) attempt.Answer(i < rightAnswers ? item : "");
    return attempt;
}

// The line a finished attempt leaves, exactly, and what reading it back gives.
TEST(TrainerRecord, AFinishedAttemptBecomesOneLine) {
    // Words case: 25 right answers from 12 wpm send items at 12..36, so the score is 3 x 48 x 25 /
    // 2 = 1800. The top speed is 36, because 37 comes only after the last answer. The comma and
    // space of the file name are written as %2C and %20.
    const struct {
        const char* name;
        TTrainerKind kind;
        const char* item;
        int start;
        int right;
        std::string source;
        std::string line;
    } cases[] = {
        // Three right from 100: 2 x 4 x (100 + 110 + 120) points; then 47 wrong, down to 20.
        {"calls", TTrainerKind::CallSigns, "K1AB", 100, 3, GeneratorSource,
         "2,callsigns,2026-03-05T07:08:09,4.25,items=50,right=3,score=2640,start_speed=100,top_speed=130,unit=cpm,"
         "source=generator"},
        {"words from a file", TTrainerKind::Words, "THE", 12, 25, std::string(FileSourcePrefix) + "my, list.txt",
         "2,words,2026-03-05T07:08:09,4.25,items=25,right=25,score=" + std::to_string(3 * (12 + 36) * 25 / 2) +
             ",start_speed=12,top_speed=36,unit=wpm,source=file:my%2C%20list.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TTrainerAttempt attempt = FinishedAttempt(c.kind, c.item, c.start, c.right);
        // A fixed time and a duration of 4.25 make the whole line predictable; the duration
        // appears as the fourth field.
        const TActivityRecord record = MakeTrainerRecord(attempt, c.source, {2026, 3, 5, 7, 8, 9}, 4.25);
        EXPECT_EQ(FormatActivityRecord(record), c.line);
        const auto back = ParseActivityRecord(c.line);
        ASSERT_TRUE(back.has_value());
        const auto results = TrainerResults({*back}, c.kind);
        ASSERT_EQ(results.size(), 1u);
        EXPECT_EQ(results[0].Score, attempt.Score());
        EXPECT_EQ(results[0].TopSpeed, attempt.TopSpeed());
        EXPECT_EQ(results[0].StartSpeed, c.start);
        EXPECT_EQ(results[0].Right, c.right);
        EXPECT_EQ(results[0].Items, RulesOf(c.kind).Items);
        EXPECT_EQ(results[0].Source, c.source);
    }
}

TEST(TrainerRecord, OnlyAFinishedAttemptIsRecorded) {
    TTrainerAttempt attempt(TTrainerKind::Words, std::vector<std::string>(25, "THE"), 10);
    attempt.Answer("the");
    // With one of 25 answers given, the attempt is refused with std::logic_error and nothing is
    // written.
    EXPECT_THROW(MakeTrainerRecord(attempt, GeneratorSource, {}, 1), std::logic_error);
}

// Each trainer's results and best score come from its own records only; the drill's lines, other
// exercises and records without a readable score are passed over.
TEST(TrainerRecord, BestScoreOfEachTrainerFromTheHistory) {
    test::TempDir dir;
    const auto path = dir.path() / HistoryFileName;
    // A history file not yet written gives no best score, not zero.
    EXPECT_FALSE(BestScore(ReadSessionHistory(path).Activities, TTrainerKind::CallSigns).has_value());

    const auto add = [&](TTrainerKind kind, const std::string& item, int start, int right, int day) {
        AppendActivityRecord(path, MakeTrainerRecord(FinishedAttempt(kind, item, start, right), GeneratorSource,
                                                     {2026, 3, day, 12, 0, 0}, 3));
    };
    add(TTrainerKind::CallSigns, "K1AB", 100, 3, 1);   // 2640
    add(TTrainerKind::CallSigns, "K1AB", 100, 10, 2);  // 2 x 4 x (100 + .. + 190) = 11600
    add(TTrainerKind::CallSigns, "K1AB", 100, 1, 3);   // 800
    add(TTrainerKind::Words, "THE", 10, 2, 3);         // 3 x (10 + 11) = 63
    // This record has the highest score but another kind, so no trainer may count it.
    TActivityRecord other;
    other.Kind = "key";
    other.Time = {2026, 3, 4, 1, 2, 3};
    other.SetInt("score", 999999);
    AppendActivityRecord(path, other);
    // A call-signs record whose score is not a number is dropped whole, so its top speed of 500
    // appears nowhere.
    TActivityRecord broken;
    broken.Kind = CallSignsRecordKind;
    broken.Time = {2026, 3, 4, 1, 2, 3};
    broken.Set("score", "lots");
    broken.SetInt("top_speed", 500);
    AppendActivityRecord(path, broken);

    const TSessionHistory history = ReadSessionHistory(path);
    EXPECT_EQ(BestScore(history.Activities, TTrainerKind::CallSigns), 11600);
    EXPECT_EQ(BestScore(history.Activities, TTrainerKind::Words), 63);
    const auto calls = TrainerResults(history.Activities, TTrainerKind::CallSigns);
    ASSERT_EQ(calls.size(), 3u);
    // Results keep file order, oldest first. The second record is the 10-right attempt, whose
    // speed reached 200 after its tenth right answer while items remained.
    EXPECT_EQ(calls[1].TopSpeed, 200);
    EXPECT_EQ(calls[2].Time.Day, 3);

    // The text lists attempts newest first, the reverse of TrainerResults. The words top speed is
    // 12 because its two right answers lift 10 to 12.
    EXPECT_EQ(TrainerHistoryText(history.Activities),
              "Call signs: 3 attempts, best score 11600.\n"
              "  2026-03-03 12:00  score 800, top speed 110 cpm, 1 of 50 right\n"
              "  2026-03-02 12:00  score 11600, top speed 200 cpm, 10 of 50 right\n"
              "  2026-03-01 12:00  score 2640, top speed 130 cpm, 3 of 50 right\n"
              "Words: 1 attempt, best score 63.\n"
              "  2026-03-03 12:00  score 63, top speed 12 wpm, 2 of 25 right");
}

// The text equivalent lists the latest attempts only, newest first.
TEST(TrainerRecord, HistoryTextListsTheLatestAttempts) {
    EXPECT_EQ(TrainerHistoryText({}), "Call signs: no attempts yet.\nWords: no attempts yet.");
    std::vector<TActivityRecord> activities;
    // Twelve attempts on days 1 to 12, each with as many right answers as its day. The heading's
    // "12 attempts" therefore means TrainerTextAttempts is 10.
    for (int day = 1; day <= TrainerTextAttempts + 2; ++day)
        activities.push_back(MakeTrainerRecord(FinishedAttempt(TTrainerKind::Words, "THE", 10, day), CommonWordsSource,
                                               {2026, 4, day, 9, 30, 0}, 2));
    const std::string text = TrainerHistoryText(activities);
    // Takes the first two lines: the empty call-signs line and the words heading, which counts all
    // 12 attempts though only 10 are listed.
    EXPECT_EQ(text.substr(0, text.find('\n', text.find('\n') + 1)),
              "Call signs: no attempts yet.\nWords: 12 attempts, best score " +
                  std::to_string(*BestScore(activities, TTrainerKind::Words)) + ".");
    EXPECT_NE(text.find("\n  2026-04-12 09:30  score"), std::string::npos);
    EXPECT_NE(text.find("\n  2026-04-03 09:30  score"), std::string::npos);
    // Only the ten newest, days 12 down to 3, are listed.
    EXPECT_EQ(text.find("2026-04-02"), std::string::npos);
    // One newline after the call-signs line and one before each listed attempt, 1 + 10, with none
    // at the end.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1 + TrainerTextAttempts);
}

}  // namespace
}  // namespace kelvo
