/*
 * Tests the call-sign generator against the prefix table shipped in the data directory and against
 * small tables parsed from literal lines. The main test draws 100,000 calls from a fixed seed. It
 * splits each call with a regular expression into an optional foreign prefix, the base call and an
 * optional /P or /M, and checks the base against the row the generator reports. It then compares
 * the counts per row, per suffix length and per addition with the table's shares and the
 * generator's share constants. Other tests check that equal seeds give equal calls, how table
 * lines are parsed, and that bad tables raise ECallSignTable with exact messages.
 */
#include "trainers/call_sign_generator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <regex>
#include <string>
#include <vector>

namespace kelvo {
namespace {

// Each test reads the table again through this path, so KELVO_DATA_DIR must name the directory
// that holds it.
const std::string ShippedTable = std::string(KELVO_DATA_DIR) + "/" + CallSignTableFileName;

// Whether `base` (a call without "/P", "/M" or a foreign prefix) is the row's prefix, one of its
// digits and one to three letters.
bool FitsRow(const std::string& base, const TPrefixRow& row) {
    // The prefix must open the base and leave room for at least a digit and one letter: with
    // prefix "DL" a base needs four characters or more, so "DL1" fails here.
    if (base.compare(0, row.Prefix.size(), row.Prefix) != 0 || base.size() < row.Prefix.size() + 2) return false;
    // The character right after the prefix must be one of the row's digits: with Digits "0123",
    // "DL4ABC" is refused.
    if (row.Digits.find(base[row.Prefix.size()]) == std::string::npos) return false;
    // The suffix is everything after that digit, so "DL1ABC" gives "ABC" (passes) and "DL1ABCD"
    // gives four letters (fails); the size check above already guarantees at least one letter.
    const std::string suffix = base.substr(row.Prefix.size() + 1);
    return suffix.size() <= 3 && std::all_of(suffix.begin(), suffix.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

// Every call of 100,000 from a fixed seed is a valid call of the row it says it came from, and
// the rows, suffix lengths and additions come in the table's and the generator's proportions.
TEST(CallSignGenerator, CallsAreValidAndPrefixesKeepTheirShares) {
    const TCallSignGenerator generator(ReadPrefixTable(ShippedTable));
    const auto& table = generator.Table();
    // At least 40 rows are needed before the share checks below mean anything.
    ASSERT_GE(table.size(), 40u);
    // Shares need not add up to 100; each row's expected fraction is its share divided by this
    // total.
    double total = 0;
    for (const TPrefixRow& row : table) total += row.Share;

    TRandomSource random;
    random.SetSeed(20260305);
    constexpr int Calls = 100000;
    // Groups: 1 is an optional "XX/" with 2 its prefix, 3 is the base call and 4 an optional "/P"
    // or "/M". The pattern allows a prefix and a suffix together, so that case is refused
    // separately just below.
    const std::regex shape("(([A-Z0-9]{1,3})/)?([A-Z0-9]{1,3}[0-9][A-Z]{1,3})(/[PM])?");
    std::vector<int> perRow(table.size());
    std::map<std::size_t, int> suffixLengths;
    int portable = 0, mobile = 0, foreign = 0;
    for (int i = 0; i < Calls; ++i) {
        const TGeneratedCall g = generator.Next(random);
        std::smatch m;
        ASSERT_TRUE(std::regex_match(g.Call, m, shape)) << g.Call;
        ASSERT_FALSE(m[1].matched && m[4].matched) << "two additions: " << g.Call;
        const std::string base = m[3];
        ASSERT_GE(g.Row, 0);
        ASSERT_LT(g.Row, static_cast<int>(table.size()));
        const TPrefixRow& row = table[static_cast<std::size_t>(g.Row)];
        ASSERT_TRUE(FitsRow(base, row)) << g.Call << " from " << row.Prefix;
        // A foreign prefix must be a row's prefix, or a prefix joined to its only digit when the
        // row lists exactly one digit: a row "HB" with digits "9" admits both "HB/" and "HB9/".
        if (m[1].matched) {
            const std::string pre = m[2];
            bool known = false;
            for (const TPrefixRow& r : table)
                known = known || pre == r.Prefix || (r.Digits.size() == 1 && pre == r.Prefix + r.Digits);
            ASSERT_TRUE(known) << g.Call;
            ++foreign;
        }
        if (m[4] == "/P") ++portable;
        if (m[4] == "/M") ++mobile;
        ++perRow[static_cast<std::size_t>(g.Row)];
        // Suffix length is the base minus the prefix and its one digit: "DL1ABC" gives 6 - 2 - 1 =
        // 3.
        ++suffixLengths[base.size() - row.Prefix.size() - 1];
    }

    for (std::size_t r = 0; r < table.size(); ++r) {
        const double expected = table[r].Share / total;
        // The tolerance grows with the share: a row expected at 0.10 may land anywhere from 0.0945
        // to 0.1055.
        const double seen = static_cast<double>(perRow[r]) / Calls;
        // Within a few percent of the share, and a few hundredths of a point for the rare ones.
        EXPECT_NEAR(seen, expected, expected * 0.05 + 0.0005) << table[r].Prefix << " " << table[r].Country;
    }
    // Tolerances are in percentage points. Three-letter suffixes take whatever the one- and
    // two-letter shares leave, since FitsRow allows no other length.
    EXPECT_NEAR(suffixLengths[1] * 100.0 / Calls, OneLetterSuffixShare, 0.5);
    EXPECT_NEAR(suffixLengths[2] * 100.0 / Calls, TwoLetterSuffixShare, 1.0);
    EXPECT_NEAR(suffixLengths[3] * 100.0 / Calls, 100 - OneLetterSuffixShare - TwoLetterSuffixShare, 1.0);
    EXPECT_NEAR(portable * 100.0 / Calls, PortableShare, 0.3);
    EXPECT_NEAR(mobile * 100.0 / Calls, MobileShare, 0.3);
    EXPECT_NEAR(foreign * 100.0 / Calls, ForeignPrefixShare, 0.3);
}

// Two sources seeded alike and drawn in turn through one const generator must give the same 50
// calls, so each call depends only on its own source.
TEST(CallSignGenerator, TheSameSeedGivesTheSameCalls) {
    const TCallSignGenerator generator(ReadPrefixTable(ShippedTable));
    TRandomSource a, b;
    a.SetSeed(7);
    b.SetSeed(7);
    std::vector<std::string> first, second;
    for (int i = 0; i < 50; ++i) {
        first.push_back(generator.Next(a).Call);
        second.push_back(generator.Next(b).Call);
    }
    EXPECT_EQ(first, second);
    // More than 45 distinct calls out of 50 means repeats stay rare.
    EXPECT_GT(std::set<std::string>(first.begin(), first.end()).size(), 45u) << "calls should hardly repeat";
}

TEST(CallSignGenerator, ReadsTableLines) {
    // Fields may be split by spaces or tabs, and leading blanks are allowed. A "#" line, even
    // indented, and an empty line are skipped. Everything after the share, spaces included,
    // becomes the country, and a missing country reads as empty.
    const auto rows = ParsePrefixTable({"# comment", "", "  # indented comment", "DL 0123 4.5 Germany", "\tHB\t9\t1\t",
                                        "9A 12 0.25 Croatia and more words"});
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].Prefix, "DL");
    EXPECT_EQ(rows[0].Digits, "0123");
    EXPECT_DOUBLE_EQ(rows[0].Share, 4.5);
    EXPECT_EQ(rows[0].Country, "Germany");
    EXPECT_EQ(rows[1].Prefix, "HB");
    EXPECT_EQ(rows[1].Country, "");
    EXPECT_EQ(rows[2].Country, "Croatia and more words");

    // Only the listed prefixes come out, in their proportions: one row of 3 to one of 1.
    const TCallSignGenerator generator(ParsePrefixTable({"AA 1 3 A", "BB 2 1 B"}));
    TRandomSource random;
    random.SetSeed(1);
    int aa = 0;
    for (int i = 0; i < 4000; ++i) {
        const std::string call = generator.Next(random).Call;
        // A "/" at index 2 can only close a two-letter foreign prefix here; every other call must
        // already start with the row's prefix and digit.
        const std::string base = call.find('/') == 2 ? call.substr(3) : call;  // "AA/.." or "BB/.."
        ASSERT_TRUE(base.rfind("AA1", 0) == 0 || base.rfind("BB2", 0) == 0) << call;
        aa += base.rfind("AA1", 0) == 0;
    }
    // Shares 3 and 1 give AA an expected 3 / 4 = 0.75 of the 4000 calls.
    EXPECT_NEAR(aa / 4000.0, 0.75, 0.03);
}

TEST(CallSignGenerator, RefusesBadTables) {
    const struct {
        std::vector<std::string> lines;
        const char* message;
    } cases[] = {
        {{"# only comments", ""}, "The call-sign table has no prefixes."},
        {{"DL 0123"}, "Line 1 of the call-sign table needs a prefix, its digits and a share."},
        {{"# x", "dl 1 2 Germany"}, "Line 2 of the call-sign table has a prefix that is not upper-case letters and digits."},
        {{"DL 1A 2"}, "Line 1 of the call-sign table has digits that are not 0 to 9."},
        {{"DL 1 two"}, "Line 1 of the call-sign table has a share that is not a number above 0."},
        {{"DL 1 0"}, "Line 1 of the call-sign table has a share that is not a number above 0."},
        {{"DL 1 -3"}, "Line 1 of the call-sign table has a share that is not a number above 0."},
    };
    for (const auto& c : cases) {
        try {
            ParsePrefixTable(c.lines);
            // Reached only when parsing accepted a table that should have been refused.
            ADD_FAILURE() << "no error for " << c.message;
        } catch (const ECallSignTable& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

}  // namespace
}  // namespace kelvo
