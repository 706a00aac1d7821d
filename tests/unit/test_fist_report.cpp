/*
 * Checks the fist report built from a decoder's intervals: the mean and spread of each timing part
 * in dits, and the one sentence naming the worst fault. Each case keys a fixed text with a chosen
 * style, decodes it, and reads the report back. The report's text form must list every figure and
 * end with the fault sentence, and empty input gives a fixed message.
 */
#include "keyer/fist_report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "keyer/keying_script.h"
#include "keyer/morse_decoder.h"

namespace kelvo {
namespace {

constexpr int Rate = 8000;

// Keys the whole sentence, feeds every edge in order and then advances one second (Rate samples)
// past the last edge, so the final character and gap are settled before the report reads the
// intervals and estimated speed.
TFistReport ReportOf(const TKeyingStyle& style) {
    TMorseDecoder decoder(Rate);
    const auto edges = KeyText("CQ CQ DE K1ABC THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG", style, Rate);
    for (const TKeyEdge& e : edges) e.Down ? decoder.KeyDown(e.Sample) : decoder.KeyUp(e.Sample);
    decoder.Advance(edges.back().Sample + Rate);
    return MakeFistReport(decoder.Intervals(), decoder.Estimates().Wpm());
}

// Parts are read as 0 dah, 1 element space, 2 character space and 3 word space. In the last case
// the dahs are 0.2 dits short but the word spaces 1.8 dits short, so the word spaces are named.
TEST(FistReport, NamesTheLargestFault) {
    struct Case {
        const char* Name;
        double Dah, Element, Char, Word;
        const char* Fault;
    };
    for (const Case c : {
             Case{"even keying", 3, 1, 3, 7, "Your timing is even: every length is close to the ideal."},
             Case{"short dahs", 2.4, 1, 3, 7, "Your dahs are short: 2.4 dits; aim for 3."},
             Case{"long dahs", 3.9, 1, 3, 7, "Your dahs are long: 3.9 dits; aim for 3."},
             Case{"long element spaces", 3, 1.5, 3, 7, "Your element spaces are long: 1.5 dits; aim for 1."},
             Case{"short character spaces", 3, 1, 2.3, 7, "Your character spaces are short: 2.3 dits; aim for 3."},
             Case{"word spaces short, dahs a little", 2.8, 1, 3, 5.2,
                  "Your word spaces are short: 5.2 dits; aim for 7."},
         }) {
        TKeyingStyle style;
        style.StartWpm = 18;
        style.DahDits = c.Dah;
        style.ElementSpaceDits = c.Element;
        style.CharSpaceDits = c.Char;
        style.WordSpaceDits = c.Word;
        const TFistReport r = ReportOf(style);
        EXPECT_EQ(r.Fault, c.Fault) << c.Name;
        // The figures come out as keyed, whatever the dah ratio.
        EXPECT_NEAR(r.Parts[0].Mean, c.Dah, 0.05) << c.Name;
        EXPECT_NEAR(r.Parts[1].Mean, c.Element, 0.05) << c.Name;
        EXPECT_NEAR(r.Parts[2].Mean, c.Char, 0.05) << c.Name;
        EXPECT_NEAR(r.Parts[3].Mean, c.Word, 0.1) << c.Name;
        // No jitter is set, so the dahs come out with almost no spread.
        EXPECT_NEAR(r.Parts[0].Spread, 0, 0.05) << c.Name;
    }
}

TEST(FistReport, UnevenTimingAndTheTextForReading) {
    TKeyingStyle style;
    style.StartWpm = 15;
    style.JitterDits = 0.5;
    style.Seed = 3;
    const TFistReport r = ReportOf(style);
    // Half a dit of jitter shows up as an element-space spread above 0.3 dits.
    EXPECT_GT(r.Parts[1].Spread, 0.3);
    EXPECT_NE(r.Fault.find("Your "), std::string::npos);
    const std::string text = FistReportText(r);
    for (const char* part : {"Your speed: ", "Dah length: ", "Element space: ", "Character space: ", "Word space: "})
        EXPECT_NE(text.find(part), std::string::npos) << part;
    EXPECT_EQ(text.substr(text.size() - r.Fault.size()), r.Fault);
    // MarkDits holds one entry for each dit and each dah counted.
    EXPECT_EQ(r.MarkDits.size(), static_cast<std::size_t>(r.Dit.Count + r.Parts[0].Count));

    // With no intervals and no speed, both the fault and the whole text are the same fixed
    // sentence.
    EXPECT_EQ(MakeFistReport({}, 0).Fault, "Nothing keyed yet.");
    EXPECT_EQ(FistReportText(MakeFistReport({}, 0)), "Nothing keyed yet.");
}

}  // namespace
}  // namespace kelvo
