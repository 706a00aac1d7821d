/*
 * Checks how item lists of call signs and words are read and drawn from. ParseItemList takes raw
 * lines, skips blanks and lines starting with '#', trims surrounding whitespace, upper-cases,
 * drops whole lines holding any character outside letters, figures and / ? . , = and keeps only
 * the first of any repeat. ReadItemList does the same for a file with CRLF, LF or CR line ends,
 * and throws ENoUsableItem naming the file when nothing is left. DrawItems picks a given number of
 * items with a seeded random source.
 */
#include "trainers/item_list.h"

#include "platform/text_file.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace kelvo {
namespace {

using test::TempDir;
using test::WriteBytes;

// The shipped lists are read from the directory given by the KELVO_DATA_DIR macro, so the test
// checks the files as they are installed with the program.
const std::string DataDir = KELVO_DATA_DIR;

// "cq" after "CQ" is a repeat once it is upper-cased, so it is dropped. A line with a space, a
// non-ASCII letter, ';', '@' or a '#' after its first character is dropped whole rather than cut.
TEST(ItemList, ReadsOneItemALine) {
    const struct {
        const char* name;
        std::vector<std::string> lines;
        std::vector<std::string> items;
    } cases[] = {
        {"plain", {"the", "of", "AND"}, {"THE", "OF", "AND"}},
        {"comments and blank lines", {"# words", "the", "", "   ", "  # indented", "of"}, {"THE", "OF"}},
        {"blanks around an item", {"  dl1abc\t", "\tqrl? "}, {"DL1ABC", "QRL?"}},
        {"each item once", {"CQ", "cq", "73", "CQ"}, {"CQ", "73"}},
        {"signs Morse sends", {"F/DL1ABC", "5NN", "R.", "A,B", "BT="}, {"F/DL1ABC", "5NN", "R.", "A,B", "BT="}},
        {"lines that are no item", {"CQ DX", "caf\xc3\xa9", "K1A;", "@@", "OK"}, {"OK"}},
        {"a hash inside an item", {"AB#1", "K1A"}, {"K1A"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ParseItemList(c.lines, "list.txt"), c.items);
    }
}

// A contest partial-check file loads as it is: a header of comments, one call a line.
TEST(ItemList, LoadsAPartialCheckList) {
    TempDir dir;
    const auto path = dir.path() / "MASTER.SCP";
    // Comment lines in a header are skipped like any other comment line, whatever they contain.
    WriteBytes(path, "# Contest partial-check list\r\n# 2026-03-01, 5 calls\r\n"
                     "DL1ABC\r\nF5XYZ\r\nJA1ZZ\r\nK1AR\r\nVE3/G4ABC\r\n");
    EXPECT_EQ(ReadItemList(path), (std::vector<std::string>{"DL1ABC", "F5XYZ", "JA1ZZ", "K1AR", "VE3/G4ABC"}));
    // Lone LF and CR end lines as well; no final line end.
    WriteBytes(path, "# header\nDL1ABC\rF5XYZ");
    EXPECT_EQ(ReadItemList(path), (std::vector<std::string>{"DL1ABC", "F5XYZ"}));
}

// Every case must throw ENoUsableItem. The message names only the file, not its directory, and
// ends with the rule for a usable line.
TEST(ItemList, AListWithNoUsableItemSaysSo) {
    TempDir dir;
    const struct {
        const char* name;
        const char* bytes;
    } cases[] = {
        {"empty.txt", ""},
        {"comments.txt", "# nothing but\r\n# comments\r\n"},
        {"blank.txt", "\r\n   \r\n\t\r\n"},
        {"sentences.txt", "This is a sentence.\r\nAnd another one\r\n"},
        {"binary.bin", "\x01\x02\xff\xfe"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(dir.path() / c.name, c.bytes);
        try {
            ReadItemList(dir.path() / c.name);
            ADD_FAILURE() << "no error";
        } catch (const ENoUsableItem& e) {
            EXPECT_EQ(std::string(e.what()),
                      std::string("The list ") + c.name +
                          " has no usable item. Put one call sign or word on each line, in letters, figures and / ? . , =");
        }
    }
    // A file that does not exist gives EFileError, not the no-usable-item error.
    EXPECT_THROW(ReadItemList(dir.path() / "missing.txt"), EFileError);
}

TEST(ItemList, ShippedListsLoadWhole) {
    const std::vector<std::string> words = ReadItemList(std::filesystem::path(DataDir) / CommonWordsFileName);
    EXPECT_GE(words.size(), 1000u);
    // In order of frequency: the most common words come first, as shipped.
    EXPECT_EQ(std::vector<std::string>(words.begin(), words.begin() + 5),
              (std::vector<std::string>{"THE", "OF", "TO", "AND", "A"}));
    // Every line of the file but its comments is a word, and none is lost.
    int lines = 0;
    // Counts the non-empty lines that are not comments. Since this count equals the number of
    // items, no line of the shipped file is rejected or merged as a repeat.
    for (const std::string& line : ReadTextLines(std::filesystem::path(DataDir) / CommonWordsFileName))
        lines += !line.empty() && line[0] != '#';
    EXPECT_EQ(static_cast<std::size_t>(lines), words.size());

    const std::vector<std::string> abbreviations = ReadItemList(std::filesystem::path(DataDir) / AbbreviationsFileName);
    EXPECT_GE(abbreviations.size(), 60u);
    const std::set<std::string> have(abbreviations.begin(), abbreviations.end());
    for (const char* a : {"CQ", "DE", "73", "5NN", "QTH", "QRL?", "QSL", "TNX", "RST", "KN", "SK"})
        EXPECT_TRUE(have.count(a)) << a;
}

// While there are enough items, a draw holds no repeats. With fewer items than places, each item
// is used evenly: 25 places over 3 items is 8 each with one left over, so counts are 8 or 9. An
// empty list draws nothing.
TEST(ItemList, DrawsItemsFairly) {
    TRandomSource random;
    random.SetSeed(99);
    std::vector<std::string> many;
    for (int i = 0; i < 100; ++i) many.push_back("W" + std::to_string(i));
    const auto drawn = DrawItems(many, 50, random);
    EXPECT_EQ(drawn.size(), 50u);
    EXPECT_EQ(std::set<std::string>(drawn.begin(), drawn.end()).size(), 50u) << "all different while enough";

    // Three items for 25 places: each 8 or 9 times.
    const auto few = DrawItems({"A", "B", "C"}, 25, random);
    ASSERT_EQ(few.size(), 25u);
    std::map<std::string, int> count;
    for (const auto& item : few) ++count[item];
    ASSERT_EQ(count.size(), 3u);
    for (const auto& [item, n] : count) EXPECT_TRUE(n == 8 || n == 9) << item << " " << n;

    // The random source is reused after the first draw, so only a fresh source with seed 99
    // reproduces it.
    TRandomSource again;
    again.SetSeed(99);
    EXPECT_EQ(DrawItems(many, 50, again), drawn) << "the same seed draws the same items";
    EXPECT_TRUE(DrawItems({}, 5, random).empty());
}

}  // namespace
}  // namespace kelvo
