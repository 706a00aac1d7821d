/*
 * Tests the echo exercise, in which Kelvo plays an item, the learner keys it back, and the
 * exercise judges the answer, sounds a rising or falling cue, then repeats the item or moves on
 * and steps the speed. EchoRun drives one TEchoExercise at 8000 samples per second in 80-sample
 * steps. It feeds the exercise key edges made by KeyText and gathers the sounds and results handed
 * out through TakeSounds and TakeResults. Expected sample positions are worked out in dits: at 20
 * wpm a dit is 480 samples. Further tests cover item and cue sounds, reading item lines, and
 * drawing items from groups and lists.
 */
#include "keyer/echo_exercise.h"
#include "keyer/echo_items.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <ostream>
#include <utility>
#include <string>
#include <vector>

#include "keyer/keying_script.h"
#include "keyer/paddle_keyer.h"

namespace kelvo {

// Lets gtest print sounds and outcomes in failure messages; defined in the namespace of the types
// so lookup finds it.
void PrintTo(const TEchoSound& s, std::ostream* os) {
    *os << "{" << s.Start << ", " << s.Length << ", voice " << static_cast<int>(s.Voice) << "}";
}
void PrintTo(TEchoOutcome o, std::ostream* os) { *os << EchoOutcomeWords(o); }

namespace {

constexpr int Rate = 8000;
constexpr std::int64_t Step = 80;  // the caller advances every 10 ms, as the window's poll does

// Seconds to rounded samples: 0.2 s gives 1600.
std::int64_t S(double seconds) { return std::llround(seconds * Rate); }
// Seven dits at 20 wpm: 7 × 0.06 s × 8000 = 3360 samples.
std::int64_t Dits(double n, double wpm) { return std::llround(n * DitSeconds(wpm) * Rate); }

// A learner and a loudspeaker around one exercise: runs it in steps, keys scripted answers,
// and keeps everything Kelvo played and said.
struct EchoRun {
    // The item source captures this and reads Items and Next, which are declared before Echo and
    // so already exist when it is built. It hands out the items in turn: K, M, R, S, T, then K
    // again. Start(0) opens the exercise at sample 0, and Collect keeps the sounds it queues at
    // once.
    explicit EchoRun(TEchoSettings settings, std::vector<std::string> items = {"K", "M", "R", "S", "T"})
        : Items(std::move(items)), Echo(settings, [this] { return Items[Next++ % Items.size()]; }) {
        Echo.Start(0);
        Collect();
    }

    void Collect() {
        for (const TEchoSound& s : Echo.TakeSounds()) Sounds.push_back(s);
        for (const TEchoResult& r : Echo.TakeResults()) Results.push_back(r);
    }
    void AdvanceTo(std::int64_t until) {
        // The loop stops with Now at `until` without advancing there, so one more call covers it:
        // from 0 to 200 this calls Advance at 0, 80, 160 and 200.
        for (; Now < until; Now = std::min(until, Now + Step)) Echo.Advance(Now);
        Echo.Advance(until);
        Collect();
    }
    // Keys `text` at `wpm`, the first element going down at `start`.
    void Key(const std::string& text, double wpm, std::int64_t start) {
        TKeyingStyle style;
        style.StartWpm = wpm;
        // Time is advanced to each edge before the edge is posted, so the exercise never sees a
        // key edge ahead of its own clock. After the loop LastUp holds the last edge's sample,
        // which the tests treat as the answer's end.
        for (const TKeyEdge& e : KeyText(text, style, Rate, start)) {
            AdvanceTo(e.Sample);
            if (e.Down)
                Echo.KeyDown(e.Sample);
            else
                Echo.KeyUp(e.Sample);
            LastUp = e.Sample;
        }
        Collect();
    }
    // Lets the round run until its answer is judged.
    const TEchoResult& Judged() {
        const std::size_t before = Results.size();
        while (Results.size() == before && Now < S(600)) AdvanceTo(Now + Step);
        return Results.back();
    }
    // Runs until Kelvo plays again; the start of its item.
    std::int64_t NextItemStart() {
        const std::size_t before = Sounds.size();
        while (Echo.Phase() != TEchoExercise::TPhase::Playing && Now < S(600)) AdvanceTo(Now + Step);
        // Start of the first sound added by this run, or -1 when nothing was played.
        return Sounds.size() > before ? Sounds[before].Start : -1;
    }
    std::int64_t WaitForAnswer() {
        while (Echo.Phase() != TEchoExercise::TPhase::Waiting && Now < S(600)) AdvanceTo(Now + Step);
        return Echo.ItemEnd();
    }

    std::vector<std::string> Items;
    std::size_t Next = 0;
    TEchoExercise Echo;
    std::int64_t Now = 0;
    std::int64_t LastUp = 0;
    std::vector<TEchoSound> Sounds;
    std::vector<TEchoResult> Results;
};

TEchoSettings Plain(double wpm) {
    // Character and overall speed are equal, so no Farnsworth spacing stretches the gaps.
    TEchoSettings s;
    s.SampleRate = Rate;
    s.CharWpm = wpm;
    s.OverallWpm = wpm;
    return s;
}

TEST(EchoItemSounds, KeysAsTheMainWindowDoes) {
    // "K M" at 20 wpm: dit 480 samples; dah 1440; element space 480; between the words the
    // element space, two character gaps and the word gap: seven dits.
    const auto sounds = EchoItemSounds("K M", 20, 20, Rate, 1000);
    // Between the words, K's last dah ends at 5320 and M starts at 8680: 3360 samples, seven dits.
    const std::vector<TEchoSound> expected{
        {1000, 1440, TEchoVoice::Item}, {2920, 480, TEchoVoice::Item}, {3880, 1440, TEchoVoice::Item},
        {8680, 1440, TEchoVoice::Item}, {10600, 1440, TEchoVoice::Item}};
    EXPECT_EQ(sounds, expected);
    // Farnsworth: characters at 20, overall 10 wpm: the marks keep their length, the spaces
    // stretch (50 x 20 / 10 - 31 = 69 dits of spacing in the standard word: 69 x 7 / 19 between words).
    const auto farnsworth = EchoItemSounds("K M", 20, 10, Rate, 0);
    ASSERT_EQ(farnsworth.size(), 5u);
    EXPECT_EQ(farnsworth[2].Length, 1440);
    // 69 × 7 / 19 × 480 rounds to 12202 samples between the words.
    EXPECT_EQ(farnsworth[3].Start - (farnsworth[2].Start + farnsworth[2].Length), std::llround(69.0 * 7 / 19 * 480));
}

TEST(EchoCueSounds, RisingAndFalling) {
    const std::int64_t note = S(CueNoteSeconds), gap = S(CueGapSeconds);
    // Rising is low then high, falling the reverse; the second note starts one note length and one
    // gap after the first.
    EXPECT_EQ(EchoCueSounds(true, Rate, 100),
              (std::vector<TEchoSound>{{100, note, TEchoVoice::CueLow}, {100 + note + gap, note, TEchoVoice::CueHigh}}));
    EXPECT_EQ(EchoCueSounds(false, Rate, 100),
              (std::vector<TEchoSound>{{100, note, TEchoVoice::CueHigh}, {100 + note + gap, note, TEchoVoice::CueLow}}));
}

// Each kind of answer to the first item "K" (at 20 wpm, no think time, one repeat): the outcome,
// the cue, whether the item comes again, and the speed after.
TEST(EchoExercise, EachAnswerGivesItsCueRepeatAndSpeedStep) {
    struct Case {
        const char* Name;
        const char* Keyed;     // nullptr: nothing keyed
        double StartAfter;     // seconds after the item's end (negative: from the deadline)
        TEchoOutcome Outcome;
        bool Rising;
        bool Repeat;
        double WpmAfter;
    };
    const Case cases[] = {
        {"right", "K", 0.2, TEchoOutcome::Right, true, false, 21},
        {"wrong", "R", 0.2, TEchoOutcome::Wrong, false, true, 19},
        {"right but late", "K", -0.01, TEchoOutcome::Late, false, true, 19},
        {"silent", nullptr, 0, TEchoOutcome::None, false, true, 19},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EchoRun run(Plain(20));
        const std::int64_t itemEnd = run.WaitForAnswer();
        const std::int64_t deadline = run.Echo.StartDeadline();
        // The deadline to start answering is seven item dits after the item ends: 3360 samples at
        // 20 wpm.
        EXPECT_EQ(deadline, itemEnd + Dits(7, 20));
        // With nothing keyed, the judgement comes LateSeconds after the deadline.
        std::int64_t judgedAt = deadline + S(LateSeconds);
        if (c.Keyed) {
            // Any negative StartAfter means one sample after the deadline, which is already late.
            const std::int64_t start = c.StartAfter >= 0 ? itemEnd + S(c.StartAfter) : deadline + 1;
            run.Key(c.Keyed, 20, start);
            // A keyed answer is judged one word space, seven dits, after its last key-up.
            judgedAt = run.LastUp + Dits(7, 20);
        }
        const TEchoResult result = run.Judged();
        EXPECT_EQ(result.Outcome, c.Outcome);
        EXPECT_EQ(result.Item, "K");
        EXPECT_EQ(result.Answer, c.Keyed ? c.Keyed : "");
        EXPECT_EQ(result.At, judgedAt);
        EXPECT_EQ(result.RepeatFollows, c.Repeat);
        EXPECT_EQ(result.WpmAfter, c.WpmAfter);
        EXPECT_EQ(run.Echo.Counts().Wpm, c.WpmAfter);
        // The cue starts CueDelaySeconds after the judgement, and its two notes are the last
        // sounds collected.
        const std::vector<TEchoSound> cue = EchoCueSounds(c.Rising, Rate, judgedAt + S(CueDelaySeconds));
        ASSERT_GE(run.Sounds.size(), 2u);
        EXPECT_EQ(std::vector<TEchoSound>(run.Sounds.end() - 2, run.Sounds.end()), cue);

        // The next item, or the same again, a pause after the cue, at the speed now.
        const std::size_t before = run.Sounds.size();
        const std::int64_t next = run.NextItemStart();
        EXPECT_EQ(next, cue.back().Start + cue.back().Length + S(EchoPauseSeconds) + S(CueDelaySeconds));
        EXPECT_EQ(run.Echo.Item(), c.Repeat ? "K" : "M");
        const std::vector<TEchoSound> item(run.Sounds.begin() + static_cast<std::ptrdiff_t>(before), run.Sounds.end());
        EXPECT_EQ(item, EchoItemSounds(run.Echo.Item(), c.WpmAfter, c.WpmAfter, Rate, next));
        // Items counts items drawn from the source; a repeat of "K" does not add one.
        EXPECT_EQ(run.Echo.Counts().Items, c.Repeat ? 1 : 2);
        EXPECT_EQ(run.Echo.Counts().RightFirst, c.Outcome == TEchoOutcome::Right ? 1 : 0);
    }
}

TEST(EchoExercise, RepeatedUntilRightOrTheRepeatsRunOut) {
    struct Case {
        int Repeats;
        std::vector<const char*> Answers;  // to the same item, in turn
        int RightFirst, RightAfterRepeat, Items;
        double Wpm;
        const char* NextItem;
    };
    // Each wrong answer lowers the speed by one and a right answer after a repeat leaves it: three
    // wrongs then K gives 20 - 3 = 17, four wrongs give 16. Only a right first answer raises it,
    // to 21. When the repeats run out the exercise moves on to "M" either way.
    const Case cases[] = {
        {1, {"R", "K"}, 0, 1, 2, 19, "M"},
        {0, {"R"}, 0, 0, 2, 19, "M"},
        {3, {"R", "R", "R", "K"}, 0, 1, 2, 17, "M"},
        {3, {"R", "R", "R", "R"}, 0, 0, 2, 16, "M"},
        {2, {"K"}, 1, 0, 2, 21, "M"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Repeats << " repeats, " << c.Answers.size() << " answers");
        TEchoSettings settings = Plain(20);
        settings.Repeats = c.Repeats;
        EchoRun run(settings);
        for (std::size_t i = 0; i < c.Answers.size(); ++i) {
            const std::int64_t end = run.WaitForAnswer();
            EXPECT_EQ(run.Echo.Item(), "K");
            run.Key(c.Answers[i], 20, end + S(0.3));
            const TEchoResult r = run.Judged();
            // Attempt counts from 0 for each showing of the same item.
            EXPECT_EQ(r.Attempt, static_cast<int>(i));
        }
        run.NextItemStart();
        EXPECT_EQ(run.Echo.Item(), c.NextItem);
        EXPECT_EQ(run.Echo.Counts().RightFirst, c.RightFirst);
        EXPECT_EQ(run.Echo.Counts().RightAfterRepeat, c.RightAfterRepeat);
        EXPECT_EQ(run.Echo.Counts().Items, c.Items);
        EXPECT_EQ(run.Echo.Counts().Wpm, c.Wpm);
    }
}

TEST(EchoExercise, TheErrorSignErasesWithoutPenalty) {
    EchoRun run(Plain(20));
    const std::int64_t end = run.WaitForAnswer();
    run.Key("R", 20, end + S(0.2));
    // Eight dits after a character space: the answer so far is gone.
    run.Key("@", 20, run.LastUp + Dits(3, 20));
    // Five dits after the error sign, short of a word space, the erasure is already reported.
    run.AdvanceTo(run.LastUp + Dits(5, 20));
    ASSERT_EQ(run.Results.size(), 1u);
    EXPECT_EQ(run.Results[0].Outcome, TEchoOutcome::Erased);
    EXPECT_EQ(run.Echo.Phase(), TEchoExercise::TPhase::Waiting);
    // A fresh think time from the erasure: the learner starts again and is not late.
    EXPECT_EQ(run.Echo.StartDeadline(), run.LastUp + Dits(7, 20));
    run.Key("K", 20, run.LastUp + S(0.4));
    const TEchoResult r = run.Judged();
    EXPECT_EQ(r.Outcome, TEchoOutcome::Right);
    EXPECT_EQ(r.Answer, "K");
    // The erased try does not count as an attempt, so a right answer after it still counts as
    // right first time and raises the speed to 21.
    EXPECT_EQ(r.Attempt, 0);
    EXPECT_EQ(run.Echo.Counts().RightFirst, 1);
    EXPECT_EQ(run.Echo.Counts().Wpm, 21);
}

TEST(EchoExercise, KeyingWhileKelvoSoundsIsNotScored) {
    EchoRun run(Plain(20));
    // During the item: a stray "E" and a contact held across the item's end.
    run.AdvanceTo(S(0.2));
    ASSERT_EQ(run.Echo.Phase(), TEchoExercise::TPhase::Playing);
    // A stray "E" keyed 10 samples into the item.
    run.Key("E", 20, run.Now + 10);
    const std::int64_t end = run.Echo.ItemEnd();
    run.AdvanceTo(end - 100);
    // A contact closed 100 samples before the item ends and opened 0.2 s after it adds nothing to
    // the answer.
    run.Echo.KeyDown(end - 100);
    run.AdvanceTo(end + S(0.2));
    run.Echo.KeyUp(end + S(0.2));
    EXPECT_EQ(run.Echo.Phase(), TEchoExercise::TPhase::Waiting);
    EXPECT_EQ(run.Echo.Answer(), "");
    run.Key("K", 20, end + S(0.3));
    const TEchoResult r = run.Judged();
    EXPECT_EQ(r.Outcome, TEchoOutcome::Right);
    EXPECT_EQ(r.Answer, "K");
    // During the cue: ignored again, and the next item waits for the key to open.
    run.AdvanceTo(r.At + S(CueDelaySeconds) + 10);
    ASSERT_EQ(run.Echo.Phase(), TEchoExercise::TPhase::Cue);
    // The key held down through the cue keeps the exercise in Pause after three seconds instead of
    // playing the next item.
    run.Echo.KeyDown(run.Now);
    run.AdvanceTo(run.Now + S(3));
    EXPECT_EQ(run.Echo.Phase(), TEchoExercise::TPhase::Pause);
    const std::int64_t up = run.Now;
    run.Echo.KeyUp(up);
    // Once the key opens, the next item starts three dits at the new 21 wpm (1371 samples) plus
    // the cue delay later.
    EXPECT_EQ(run.NextItemStart(), up + Dits(3, 21) + S(CueDelaySeconds));
    EXPECT_EQ(run.Echo.Counts().Items, 2);
}

// The think time and the answer's end, for a learner slower and faster than Kelvo.
TEST(EchoExercise, ThinkTimeAndTheAnswersWordSpace) {
    struct Case {
        double ItemWpm, LearnerWpm, Think;
    };
    // A learner slower than Kelvo, one faster, and equal speeds with a long think time.
    for (const Case c : {Case{25, 12, 2.5}, Case{10, 30, 0}, Case{15, 15, 20}}) {
        SCOPED_TRACE(testing::Message() << c.ItemWpm << " / " << c.LearnerWpm << " wpm, think " << c.Think);
        for (const bool late : {false, true}) {
            TEchoSettings settings = Plain(c.ItemWpm);
            settings.ThinkSeconds = c.Think;
            EchoRun run(settings);
            const std::int64_t end = run.WaitForAnswer();
            // At 25 wpm with 2.5 s to think, the deadline is the item's end plus 20000 plus 2688
            // samples.
            const std::int64_t deadline = end + S(c.Think) + Dits(7, c.ItemWpm);
            EXPECT_EQ(run.Echo.StartDeadline(), deadline);
            // Starting one sample before the deadline is in time; starting exactly at it is late.
            run.Key("K", c.LearnerWpm, late ? deadline : deadline - 1);
            // Not yet ended one sample before seven of the learner's own dits.
            run.AdvanceTo(run.LastUp + Dits(7, c.LearnerWpm) - 2);
            EXPECT_EQ(run.Results.size(), 0u);
            const TEchoResult r = run.Judged();
            // The answer's end is measured in the learner's own dits, not the item's.
            EXPECT_NEAR(static_cast<double>(r.At - run.LastUp), static_cast<double>(Dits(7, c.LearnerWpm)), 1.0);
            EXPECT_EQ(r.Outcome, late ? TEchoOutcome::Late : TEchoOutcome::Right);
        }
    }
}

TEST(EchoExercise, SpeedStaysBetweenItsLimits) {
    for (const bool up : {true, false}) {
        // From 28 wpm four right answers stop at the 29 limit. From 7 wpm four wrong ones stop at
        // 5, while MaxWpmReached keeps the starting 7.
        TEchoSettings settings = Plain(up ? 28 : 7);
        settings.MaxWpm = 29;
        EchoRun run(settings, {"K"});
        for (int i = 0; i < 4; ++i) {
            const std::int64_t end = run.WaitForAnswer();
            // Keyed at the current speed, which changes after each judgement; with the single item
            // "K", an "R" is always wrong.
            run.Key(up ? "K" : "R", run.Echo.Counts().Wpm, end + S(0.2));
            run.Judged();
        }
        EXPECT_EQ(run.Echo.Counts().Wpm, up ? 29 : 5);
        EXPECT_EQ(run.Echo.Counts().MaxWpmReached, up ? 29 : 7);
    }
    // Off: the speed stays.
    TEchoSettings fixed = Plain(20);
    // With Adaptive off, a right answer leaves the speed at 20.
    fixed.Adaptive = false;
    EchoRun run(fixed);
    run.Key("K", 20, run.WaitForAnswer() + S(0.2));
    EXPECT_EQ(run.Judged().WpmAfter, 20);
}

TEST(EchoExercise, AnItemOfTwoWordsWaitsForBoth) {
    EchoRun run(Plain(20), {"CQ DE"});
    const std::int64_t end = run.WaitForAnswer();
    // The word space after "CQ" must not end the answer, since the item has two words.
    run.Key("CQ DE", 20, end + S(0.2));
    const TEchoResult r = run.Judged();
    EXPECT_EQ(r.Outcome, TEchoOutcome::Right);
    EXPECT_EQ(r.Answer, "CQ DE");
}

TEST(EchoItems, LinesGiveItems) {
    struct Case {
        const char* Line;
        const char* Item;
    };
    const Case cases[] = {
        {"  cq  de dl1abc ", "CQ DE DL1ABC"}, {"# a comment", ""}, {"", ""}, {"   ", ""},
        {"qrz?", "QRZ?"},                      {"caf\xc3\xa9", ""},  {"a_b", ""}, {"5nn\r", "5NN"},
    };
    // Lines are trimmed, upper-cased and have inner runs of spaces collapsed and a trailing "\r"
    // dropped. Comments, blank lines and lines with non-ASCII bytes or "_" give no item.
    for (const Case& c : cases) EXPECT_EQ(EchoItemOfLine(c.Line), c.Item) << c.Line;
    EXPECT_EQ(EchoItemsOfLines({"# list", "w1aw", "", "k"}, "x"), (std::vector<std::string>{"W1AW", "K"}));
    try {
        // The second argument names the source in the error message raised when no line is usable.
        EchoItemsOfLines({"# only a comment", "", "\xc3\xa9t\xc3\xa9"}, "calls.txt");
        FAIL() << "no exception";
    } catch (const ENoEchoItems& e) {
        EXPECT_STREQ(e.what(), "calls.txt has no usable line: each item must be a line of letters, figures or Morse signs.");
    }
}

TEST(EchoItems, EachSourceDraws) {
    TRandomSource random;
    random.SetSeed(7);
    for (int group = 1; group <= 5; ++group) {
        // Groups of `group` characters are drawn from the letters of "ab c", upper-cased, without
        // the space.
        TEchoItems items = TEchoItems::Groups("ab c", group);
        for (int i = 0; i < 20; ++i) {
            const std::string item = items.Next(random);
            ASSERT_EQ(item.size(), static_cast<std::size_t>(group));
            EXPECT_EQ(item.find_first_not_of("ABC"), std::string::npos) << item;
        }
    }
    // Neither a space nor "~" can make a group, so no source can be built.
    EXPECT_THROW(TEchoItems::Groups(" ~", 2), ENoEchoItems);
    TEchoItems calls = TEchoItems::List({"DL1ABC", "G4XYZ", "W5/DL3XM"});
    std::string last;
    for (int i = 0; i < 30; ++i) {
        const std::string call = calls.Next(random);
        EXPECT_FALSE(EchoItemOfLine(call).empty()) << call;
        // Consecutive draws from a list never give the same item twice in a row.
        EXPECT_NE(call, last);
        last = call;
    }
}

TEST(EchoItems, KelvosOwnListsAreUsable) {
    // The shipped lists, as the program reads them beside the practice texts.
    for (const auto& [file, least] : {std::pair{"common_words.txt", 1000u}, std::pair{"abbreviations.txt", 90u}}) {
        std::vector<std::string> lines;
        std::FILE* f = std::fopen((std::string(KELVO_SOURCE_DIR) + "/data/" + file).c_str(), "rb");
        ASSERT_NE(f, nullptr) << file;
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, f)) lines.emplace_back(buffer);
        std::fclose(f);
        EXPECT_GE(EchoItemsOfLines(lines, file).size(), least) << file;
    }
}

}  // namespace
}  // namespace kelvo
