/*
 * Tests that AlignTexts pairs a shown text with a keyed one, counting right, wrong, missing and
 * extra characters and laying them out side by side. A helper draws each alignment as two rows, so
 * one string comparison checks where every character was placed. A table of cases covers exact,
 * substituted, dropped, doubled and empty inputs, and two checks cover the accuracy percentage.
 */
#include "keyer/text_alignment.h"

#include <gtest/gtest.h>

#include <string>

namespace kelvo {
namespace {

// The alignment drawn as two rows: shown above, keyed below, "_" where a side has nothing.
std::string Draw(const TAlignment& a) {
    std::string shown, keyed;
    for (const TAlignedChar& c : a.Chars) {
        shown += c.Shown ? c.Shown : '_';
        keyed += c.Keyed ? c.Keyed : '_';
    }
    return shown + "|" + keyed;
}

TEST(TextAlignment, CountsAndPlaces) {
    struct Case {
        const char* Shown;
        const char* Keyed;
        int Right, Wrong, Missing, Extra;
        const char* Drawn;
    };
    // Case and outer spaces are not counted: lower-case "paris  " against " PARIS" scores five
    // right with nothing extra.
    for (const Case c : {
             Case{"PARIS", "PARIS", 5, 0, 0, 0, "PARIS|PARIS"},
             Case{"paris  ", " PARIS", 5, 0, 0, 0, "PARIS|PARIS"},
             Case{"PARIS", "PAXIS", 4, 1, 0, 0, "PARIS|PAXIS"},
             Case{"PARIS", "PRIS", 4, 0, 1, 0, "PARIS|P_RIS"},
             Case{"PARIS", "PAARIS", 5, 0, 0, 1, "P_ARIS|PAARIS"},
             Case{"CQ DE K1ABC", "CQDE K1AB", 9, 0, 2, 0, "CQ DE K1ABC|CQ_DE K1AB_"},
             Case{"", "TEST", 0, 0, 0, 4, "____|TEST"},
             Case{"TEST", "", 0, 0, 4, 0, "TEST|____"},
             Case{"", "", 0, 0, 0, 0, "|"},
         }) {
        const TAlignment a = AlignTexts(c.Shown, c.Keyed);
        EXPECT_EQ(a.Right, c.Right) << c.Shown << " / " << c.Keyed;
        EXPECT_EQ(a.Wrong, c.Wrong) << c.Shown << " / " << c.Keyed;
        EXPECT_EQ(a.Missing, c.Missing) << c.Shown << " / " << c.Keyed;
        EXPECT_EQ(a.Extra, c.Extra) << c.Shown << " / " << c.Keyed;
        EXPECT_EQ(Draw(a), c.Drawn) << c.Shown << " / " << c.Keyed;
    }
    // One wrong in five gives 4 / 5 = 80 percent, and with nothing on either side the accuracy
    // comes out as 100.
    EXPECT_DOUBLE_EQ(AlignTexts("PARIS", "PAXIS").Accuracy(), 80.0);
    EXPECT_DOUBLE_EQ(AlignTexts("", "").Accuracy(), 100.0);
}

}  // namespace
}  // namespace kelvo
