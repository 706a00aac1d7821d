/*
 * Tests the one-line-per-record history format. Drill records (version 1) and named-field activity
 * records (version 2) are written as fixed ASCII text whatever the global locale, parsed back
 * strictly, and appended to one shared file that begins with a header line. The history reader
 * keeps valid drill records and activities in file order and counts the lines it cannot read, with
 * a separate count for lines of a newer version. SummarizeHistory turns parsed sessions into
 * totals and a day streak relative to a given local time, and MakeSessionRecord builds a record
 * from a live TDrillModel and its tally.
 */
#include "teaching/session_record.h"

#include "platform/text_file.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <locale>
#include <string>

namespace kelvo {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;

// A session of 10 characters: the first five learned, the sixth half-way, the rest untouched.
TSessionRecord SampleRecord() {
    TSessionRecord r;
    r.Time = {2026, 3, 5, 7, 8, 9};
    r.Minutes = 12.5;
    r.Turns = 48;
    r.Right = 40;
    r.Wrong = 6;
    r.Missed = 8;
    r.CharsInUse = 10;
    r.MeanWeight = 0.36;
    r.Rating = 45;
    r.CodeSpeed = 5;
    r.CharSpeed = 14;
    r.Frequency = 800;
    // The sixth weight is deliberately 0.6000000000000001, so the writer must round to two
    // decimals ("0.60") rather than print the shortest exact form.
    for (int i = 0; i < DrillAlphabetSize; ++i) r.Weights[i] = i < 5 ? 0.2 : i == 5 ? 0.6000000000000001 : 1.0;
    return r;
}

std::string Weights(const char* first, int count, const char* rest) {
    std::string s;
    // Each weight carries its own leading comma, so the result can be appended straight after the
    // frequency field.
    for (int i = 0; i < DrillAlphabetSize; ++i) s += std::string(",") + (i < count ? first : rest);
    return s;
}

// Weights("0.20", 5, "1.00") gives DrillAlphabetSize fields of five characters each (",0.20");
// replacing the five characters at offset 25 swaps the sixth field for ",0.60". Minutes and
// weights print two decimals, the mean weight four.
const std::string SampleLine = "1,2026-03-05T07:08:09,12.50,48,40,6,8,10,0.3600,45,5,14,800" +
                               Weights("0.20", 5, "1.00").replace(5 * 5, 5, ",0.60");

// Decimal comma and thousands grouping, as a German desktop would give the C++ streams.
struct CommaNumpunct : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    // Grouping in threes means a stream that picked up this facet would print 1000 as 1.000 and
    // 12.5 as 12,5, so any locale leak shows in the record.
    std::string do_grouping() const override { return "\3"; }
};

class ScopedGlobalLocale {
public:
    // std::locale::global returns the locale it replaces; keeping it lets the destructor restore
    // it even when an ASSERT leaves the test early.
    explicit ScopedGlobalLocale(const std::locale& l) : previous_(std::locale::global(l)) {}
    ~ScopedGlobalLocale() { std::locale::global(previous_); }
    // Copying is forbidden so the previous locale is restored exactly once.
    ScopedGlobalLocale(const ScopedGlobalLocale&) = delete;
    ScopedGlobalLocale& operator=(const ScopedGlobalLocale&) = delete;

private:
    std::locale previous_;
};

TEST(SessionRecord, WritesTheDocumentedLineWhateverTheLocale) {
    // The new facet is owned by the locale it is installed in.
    ScopedGlobalLocale comma(std::locale(std::locale::classic(), new CommaNumpunct));
    EXPECT_EQ(FormatSessionRecord(SampleRecord()), SampleLine);
    const std::string header = HistoryHeaderLine();
    // The header's column order matches the fields of SampleLine, with the weight columns numbered
    // from w01 to w40.
    EXPECT_TRUE(header.starts_with("version,local_time,minutes,turns,right,wrong,missed,chars_in_use,"
                                   "mean_weight,rating,code_speed,char_speed,frequency,w01,w02,"));
    EXPECT_TRUE(header.ends_with(",w39,w40"));
}

TEST(SessionRecord, RoundTripsEveryField) {
    const std::optional<TSessionRecord> back = ParseSessionRecord(SampleLine);
    ASSERT_TRUE(back);
    const TSessionRecord want = SampleRecord();
    EXPECT_EQ(back->Time, want.Time);
    EXPECT_DOUBLE_EQ(back->Minutes, want.Minutes);
    EXPECT_EQ(back->Turns, want.Turns);
    EXPECT_EQ(back->Right, want.Right);
    EXPECT_EQ(back->Wrong, want.Wrong);
    EXPECT_EQ(back->Missed, want.Missed);
    EXPECT_EQ(back->CharsInUse, want.CharsInUse);
    EXPECT_DOUBLE_EQ(back->MeanWeight, want.MeanWeight);
    EXPECT_EQ(back->Rating, want.Rating);
    EXPECT_EQ(back->CodeSpeed, want.CodeSpeed);
    EXPECT_EQ(back->CharSpeed, want.CharSpeed);
    EXPECT_EQ(back->Frequency, want.Frequency);
    // Weights are compared with a tolerance because "0.60" parses to 0.6, not the
    // 0.6000000000000001 the sample holds.
    for (int i = 0; i < DrillAlphabetSize; ++i) EXPECT_NEAR(back->Weights[i], want.Weights[i], 1e-12) << i;
    // Writing the parsed record again reproduces the line byte for byte.
    EXPECT_EQ(FormatSessionRecord(*back), SampleLine);
}

// Puts `value` in place of field `index` (0-based) of the sample line.
std::string WithField(int index, const std::string& value) {
    std::string line = SampleLine;
    std::size_t start = 0;
    // Each step moves start just past the next comma; for index 0 it stays at 0.
    for (int i = 0; i < index; ++i) start = line.find(',', start) + 1;
    const std::size_t end = line.find(',', start);
    // On the last field find returns npos, and the replacement then runs to the end of the line.
    return line.replace(start, end == std::string::npos ? std::string::npos : end - start, value);
}

TEST(SessionRecord, ReadsOnlyWholeValidLines) {
    struct Case {
        const char* name;
        std::string line;
        bool valid;
    } cases[] = {
        {"the sample", SampleLine, true},
        {"cut short", SampleLine.substr(0, SampleLine.size() - 7), false},
        {"a field too many", SampleLine + ",1.00", false},
        {"empty field", WithField(4, ""), false},
        {"decimal comma", WithField(2, "12,50"), false},
        {"word for a count", WithField(3, "many"), false},
        {"negative count", WithField(5, "-1"), false},
        {"space in a number", WithField(9, " 45"), false},
        {"rating above 100", WithField(9, "101"), false},
        {"no characters in use", WithField(7, "0"), false},
        {"41 characters in use", WithField(7, "41"), false},
        {"weight above 1", WithField(20, "1.50"), false},
        {"weight not a number", WithField(20, "nan"), false},
        {"day that does not exist", WithField(1, "2026-02-30T10:00:00"), false},
        {"hour 24", WithField(1, "2026-03-05T24:00:00"), false},
        {"date without time", WithField(1, "2026-03-05"), false},
        {"newer version", WithField(0, "2"), false},
        {"version 0", WithField(0, "0"), false},
    };
    // Field indices follow the header: 0 is the version (only 1 is accepted), 1 the time, 2 the
    // minutes, 3 to 6 the counts, 7 the characters in use (valid from 1 to 40), 9 the rating (at
    // most 100) and 20 the eighth weight (at most 1).
    for (const Case& c : cases) EXPECT_EQ(ParseSessionRecord(c.line).has_value(), c.valid) << c.name;
}

TEST(SessionRecord, HistorySkipsAndCountsWhatItCannotRead) {
    const std::string header = HistoryHeaderLine();
    // The sample with an earlier day, so two records can be told apart by their Day field.
    const std::string older = WithField(1, "2026-03-04T20:00:00");
    struct Case {
        const char* name;
        std::string text;
        int sessions;
        int skipped;
        int newer;
    } cases[] = {
        {"empty file", "", 0, 0, 0},
        {"header only", header + "\r\n", 0, 0, 0},
        {"two records", header + "\r\n" + older + "\r\n" + SampleLine + "\r\n", 2, 0, 0},
        {"LF and lone CR ends, blank lines", older + "\n\n" + SampleLine + "\r", 2, 0, 0},
        {"truncated last line", header + "\r\n" + older + "\r\n" + SampleLine.substr(0, 60), 1, 1, 0},
        {"crash left half a line before a later record",
         older + "\r\n" + SampleLine.substr(0, 40) + "\r\n" + SampleLine + "\r\n", 2, 1, 0},
        {"hand-edited field", older + "\r\n" + WithField(9, "lots") + "\r\n", 1, 1, 0},
        {"lines from a newer format", "3,2027-01-01T00:00:00,x\r\n" + SampleLine + "\r\n4\r\n", 1, 2, 2},
        {"free text", "my notes\r\n" + SampleLine, 1, 1, 0},
    };
    // Blank lines and the header are neither sessions nor skipped. A line with a newer version
    // counts both as skipped and as newer: the newer-format case has two such lines, so it expects
    // 2 and 2. A truncated or free-text line is only skipped.
    for (const Case& c : cases) {
        const TSessionHistory h = ParseSessionHistory(c.text);
        EXPECT_EQ(h.Sessions.size(), static_cast<std::size_t>(c.sessions)) << c.name;
        EXPECT_EQ(h.SkippedLines, c.skipped) << c.name;
        EXPECT_EQ(h.NewerLines, c.newer) << c.name;
    }
    // File order is kept: oldest first.
    const TSessionHistory two = ParseSessionHistory(older + "\r\n" + SampleLine);
    ASSERT_EQ(two.Sessions.size(), 2u);
    EXPECT_EQ(two.Sessions[0].Time.Day, 4);
    EXPECT_EQ(two.Sessions[1].Time.Day, 5);
}

TEST(SessionRecord, AppendsWholeLinesAndNeverRewrites) {
    TempDir dir;
    const fs::path file = dir.path() / HistoryFileName;
    const std::string header = HistoryHeaderLine() + "\r\n";

    // Appending to a missing file writes the header first; every record ends in CRLF.
    AppendSessionRecord(file, SampleRecord());
    EXPECT_EQ(ReadBytes(file), header + SampleLine + "\r\n");
    AppendSessionRecord(file, SampleRecord());
    EXPECT_EQ(ReadBytes(file), header + SampleLine + "\r\n" + SampleLine + "\r\n");

    // A line cut off by a crash stays as it is; the new record starts on a line of its own.
    WriteBytes(file, header + SampleLine.substr(0, 30));
    AppendSessionRecord(file, SampleRecord());
    // The cut line gets a CRLF before the new record, which keeps the two apart without repairing
    // the cut text.
    EXPECT_EQ(ReadBytes(file), header + SampleLine.substr(0, 30) + "\r\n" + SampleLine + "\r\n");
    const TSessionHistory h = ReadSessionHistory(file);
    EXPECT_EQ(h.Sessions.size(), 1u);
    EXPECT_EQ(h.SkippedLines, 1);

    // An empty file gets its header; a file of another program's lines is appended to as it is.
    WriteBytes(file, "");
    AppendSessionRecord(file, SampleRecord());
    EXPECT_EQ(ReadBytes(file), header + SampleLine + "\r\n");
    WriteBytes(file, "notes\n");
    AppendSessionRecord(file, SampleRecord());
    // The header goes only into an empty file, and a file already ending in a line break gets no
    // extra separator.
    EXPECT_EQ(ReadBytes(file), "notes\n" + SampleLine + "\r\n");
}

TEST(SessionRecord, UnwritableAndUnreadableFilesAreReported) {
    TempDir dir;
    const fs::path file = dir.path() / HistoryFileName;
    // A missing history file reads as an empty history instead of throwing.
    EXPECT_TRUE(ReadSessionHistory(file).Sessions.empty());  // none yet: nothing to report
    fs::create_directory(file);  // a folder in the file's place can be neither written nor read
    try {
        AppendSessionRecord(file, SampleRecord());
        ADD_FAILURE() << "no error";
    } catch (const EFileError& e) {
        // Unlike SoundOutput, this message carries no system reason after the path.
        EXPECT_EQ(std::string(e.what()), "Cannot create file " + file.string());
    }
    // The failed append leaves the directory in place.
    EXPECT_TRUE(fs::is_directory(file));
    try {
        ReadSessionHistory(file);
        ADD_FAILURE() << "no error";
    } catch (const EFileError& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot open file " + file.string());
    }
    const fs::path nowhere = dir.path() / "missing" / HistoryFileName;
    EXPECT_THROW(AppendSessionRecord(nowhere, SampleRecord()), EFileError);
    // Appending does not create missing parent directories.
    EXPECT_FALSE(fs::exists(nowhere.parent_path()));
}

// A key-practice record with a file name that needs every kind of escape.
TActivityRecord SampleActivity() {
    TActivityRecord r;
    r.Kind = "key";
    r.Time = {2026, 12, 13, 6, 5, 4};
    r.Minutes = 3.25;
    r.Set("exercise", "send");
    r.SetInt("chars", 42);
    // The number is stored as text rounded to the given number of decimals, so 17.456 with 1
    // becomes "17.5".
    r.SetNumber("speed", 17.456, 1);
    r.Set("source", "m\xC3\xBCller, 100% = ok\r\n");
    return r;
}

// Inside values, commas, spaces, percent and equals signs, CR, LF and every byte above 127 become
// % plus two upper-case hex digits; fields keep the order they were set in.
const std::string SampleActivityLine =
    "2,key,2026-12-13T06:05:04,3.25,exercise=send,chars=42,speed=17.5,source=m%C3%BCller%2C%20100%25%20%3D%20ok%0D%0A";

TEST(ActivityRecord, WritesEscapedAsciiAndReadsItBack) {
    const ScopedGlobalLocale german(std::locale(std::locale::classic(), new CommaNumpunct));
    EXPECT_EQ(FormatActivityRecord(SampleActivity()), SampleActivityLine);
    const std::optional<TActivityRecord> back = ParseActivityRecord(SampleActivityLine);
    ASSERT_TRUE(back.has_value());
    TActivityRecord expected = SampleActivity();
    // The parsed record keeps its field values as text, so the expected record must hold the
    // rounded string that was written.
    expected.Set("speed", "17.5");
    EXPECT_EQ(*back, expected);
    // Number converts the stored text and gives nullopt when the field is missing or not numeric.
    EXPECT_EQ(back->Number("speed"), 17.5);
    EXPECT_EQ(back->Number("exercise"), std::nullopt);  // not a number
    EXPECT_EQ(back->Number("missing"), std::nullopt);
    // A drill reader, old or new, never takes it for a drill.
    EXPECT_FALSE(ParseSessionRecord(SampleActivityLine).has_value());
}

TEST(ActivityRecord, ReadsOnlyWholeValidLines) {
    struct Case {
        const char* name;
        std::string line;
        bool valid;
    } cases[] = {
        {"no fields beyond the minutes", "2,echo,2026-12-13T06:05:04,0.00", true},
        {"an equals sign inside a value", "2,echo,2026-12-13T06:05:04,0.00,a=b=c", true},
        {"version 1", "1,echo,2026-12-13T06:05:04,0.00", false},
        {"upper-case kind", "2,Echo,2026-12-13T06:05:04,0.00", false},
        {"bad date", "2,echo,2026-02-30T06:05:04,0.00", false},
        {"negative minutes", "2,echo,2026-12-13T06:05:04,-1.00", false},
        {"field without a name", "2,echo,2026-12-13T06:05:04,0.00,=3", false},
        {"field without equals", "2,echo,2026-12-13T06:05:04,0.00,speed", false},
        {"name twice", "2,echo,2026-12-13T06:05:04,0.00,a=1,a=2", false},
        {"escape cut short", "2,echo,2026-12-13T06:05:04,0.00,a=%4", false},
        {"lower-case escape", "2,echo,2026-12-13T06:05:04,0.00,a=%c3", false},
        {"raw space", "2,echo,2026-12-13T06:05:04,0.00,a=b c", false},
        {"cut in the time", "2,echo,2026-12-13T06", false},
    };
    // A valid line needs version 2, a lower-case kind, a real date and time, non-negative minutes,
    // and name=value fields with distinct, non-empty names. Only the first equals sign splits a
    // field, so a value may contain more.
    for (const Case& c : cases) EXPECT_EQ(ParseActivityRecord(c.line).has_value(), c.valid) << c.name;
    TActivityRecord bad = SampleActivity();
    bad.Kind = "Key";
    // The writer throws invalid_argument on an upper-case kind or field name instead of writing a
    // line the parser would refuse.
    EXPECT_THROW(FormatActivityRecord(bad), std::invalid_argument);
    bad = SampleActivity();
    bad.Set("Speed", "1");
    EXPECT_THROW(FormatActivityRecord(bad), std::invalid_argument);
}

TEST(ActivityRecord, SharesTheFileWithTheDrill) {
    TempDir dir;
    const fs::path file = dir.path() / HistoryFileName;
    AppendActivityRecord(file, SampleActivity());  // a new file still starts with the header
    AppendSessionRecord(file, SampleRecord());
    AppendActivityRecord(file, SampleActivity());
    const std::string header = HistoryHeaderLine() + "\r\n";
    EXPECT_EQ(ReadBytes(file),
              header + SampleActivityLine + "\r\n" + SampleLine + "\r\n" + SampleActivityLine + "\r\n");
    const TSessionHistory h = ReadSessionHistory(file);
    EXPECT_EQ(h.Sessions.size(), 1u);
    EXPECT_EQ(h.Activities.size(), 2u);
    // Activity lines are not counted as skipped, so drill and activity records can interleave in
    // one file.
    EXPECT_EQ(h.SkippedLines, 0);
}

TEST(SessionRecord, TotalsAndStreak) {
    // Builds a sample record at 18:00 on the given month and day with the given minutes.
    const auto at = [](int month, int day, double minutes) {
        TSessionRecord r = SampleRecord();
        r.Time = {2026, month, day, 18, 0, 0};
        r.Minutes = minutes;
        return r;
    };
    const TLocalTime march5{2026, 3, 5, 12, 0, 0};
    struct Case {
        const char* name;
        std::vector<TSessionRecord> sessions;
        int days;
        int streak;
    } cases[] = {
        {"nothing yet", {}, 0, 0},
        {"today only", {at(3, 5, 10)}, 1, 1},
        {"yesterday counts until today is over", {at(3, 3, 10), at(3, 4, 10)}, 2, 2},
        {"gap ends the streak", {at(3, 1, 10), at(3, 3, 10), at(3, 4, 10), at(3, 5, 10)}, 4, 3},
        {"two sessions on one day", {at(3, 4, 10), at(3, 5, 10), at(3, 5, 20)}, 2, 2},
        {"across a month end", {at(2, 27, 10), at(2, 28, 10), at(3, 1, 10), at(3, 2, 10), at(3, 3, 10),
                                 at(3, 4, 10), at(3, 5, 10)}, 7, 7},
        {"last practice two days ago", {at(3, 2, 10), at(3, 3, 10)}, 2, 0},
    };
    // DaysPractised counts distinct days, so two sessions on one day count once. The streak counts
    // consecutive days back from today, or from yesterday while today has no session yet. For
    // example, sessions on the two previous days give 2, a one-day gap stops the count (4 days,
    // streak 3), a last session two days back gives 0, and seven days in a row across a month end
    // give 7.
    for (const Case& c : cases) {
        const THistoryTotals t = SummarizeHistory(c.sessions, march5);
        EXPECT_EQ(t.Sessions, static_cast<int>(c.sessions.size())) << c.name;
        EXPECT_EQ(t.DaysPractised, c.days) << c.name;
        EXPECT_EQ(t.CurrentStreak, c.streak) << c.name;
    }
    // Hours sums the minutes: 50 + 40 = 90 minutes, which is 1.5 hours.
    EXPECT_DOUBLE_EQ(SummarizeHistory({at(3, 4, 50), at(3, 5, 40)}, march5).Hours, 1.5);
}

TEST(SessionRecord, RecordsTheDrillAsItStands) {
    TDrillModel drill;
    drill.StartTeaching(3);
    drill.StartSending(3);
    drill.ErrorWeights[2] = 0.6;
    drill.ComputeStats();
    TSessionTally tally;
    tally.Turns = 7;
    tally.Right = 5;
    tally.Wrong = 1;
    tally.Missed = 2;
    // Minutes come from the end time minus tally.Started: 90 seconds gives 1.5.
    const TSessionRecord r = MakeSessionRecord(drill, tally, {2026, 12, 11, 9, 30, 0},
                                               tally.Started + std::chrono::seconds(90), drill.MasteryRating(),
                                               5, 14, 800);
    EXPECT_DOUBLE_EQ(r.Minutes, 1.5);
    EXPECT_EQ(r.CharsInUse, 3);
    // The mean weight covers only the three characters in use, (0.2 + 0.6 + 0.2) / 3 ≈ 0.333,
    // while unused slots stay at 1.0, as Weights[3] shows.
    EXPECT_NEAR(r.MeanWeight, (0.2 + 0.6 + 0.2) / 3, 1e-12);
    EXPECT_EQ(r.Rating, drill.MasteryRating());
    EXPECT_EQ((std::array{r.Turns, r.Right, r.Wrong, r.Missed}), (std::array{7, 5, 1, 2}));
    EXPECT_DOUBLE_EQ(r.Weights[0], 0.2);
    EXPECT_DOUBLE_EQ(r.Weights[1], 0.6);
    EXPECT_DOUBLE_EQ(r.Weights[3], 1.0);
}

}  // namespace
}  // namespace kelvo
