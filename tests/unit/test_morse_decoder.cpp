/*
 * Checks TMorseDecoder, which turns key-down and key-up sample times into text and keeps a speed
 * estimate. The tests key text with KeyText in various styles (steady speeds from 5 to 50 wpm,
 * uneven fists, drifting and jumping speed, Farnsworth gaps, long pauses) and require the exact
 * text back. Hand-built edge lists test patterns with no character, and a test checks when a
 * character and a word space appear. CharacterOfPattern is checked on its own, with 1 for a dit
 * and 3 for a dah.
 */
#include "keyer/morse_decoder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "keyer/keying_script.h"

namespace kelvo {
namespace {

constexpr int Rate = 8000;

// Feeds the edges in order and lets two seconds of silence pass after the last; the word space
// that silence ends in is left out.
std::string Decode(TMorseDecoder& decoder, const std::vector<TKeyEdge>& edges) {
    for (const TKeyEdge& e : edges) {
        if (e.Down)
            decoder.KeyDown(e.Sample);
        else
            decoder.KeyUp(e.Sample);
    }
    // Two seconds of silence after the last edge lets the last character and the word space after
    // it be emitted. With no edges there is no time to advance from, so the call is skipped.
    if (!edges.empty()) decoder.Advance(edges.back().Sample + 2 * Rate);
    std::string text = decoder.Text();
    if (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

// A fresh decoder each time, so no speed learned from earlier text carries over.
std::string Decode(const std::string& text, const TKeyingStyle& style) {
    TMorseDecoder decoder(Rate);
    return Decode(decoder, KeyText(text, style, Rate));
}

constexpr const char* Pangram = "THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG 0123456789 ,.?/";

// The estimate must land within 2 % of the keyed speed, e.g. 19.6 to 20.4 at 20 wpm, after one
// pass of the pangram.
TEST(MorseDecoder, CleanKeyingAtEverySpeed) {
    for (const double wpm : {5.0, 8.0, 13.0, 20.0, 28.0, 35.0, 42.0, 50.0}) {
        TKeyingStyle style;
        style.StartWpm = wpm;
        TMorseDecoder decoder(Rate);
        EXPECT_EQ(Decode(decoder, KeyText(Pangram, style, Rate)), Pangram) << wpm << " wpm";
        EXPECT_NEAR(decoder.Estimates().Wpm(), wpm, wpm * 0.02) << wpm << " wpm";
    }
}

TEST(MorseDecoder, FollowsTheLearnersFist) {
    struct Case {
        const char* Name;
        TKeyingStyle Style;
    };
    auto style = [](double start, double end, double dah, double charSpace, double jitter, unsigned seed) {
        TKeyingStyle s;
        s.StartWpm = start;
        s.EndWpm = end;
        s.DahDits = dah;
        s.CharSpaceDits = charSpace;
        s.JitterDits = jitter;
        s.Seed = seed;
        return s;
    };
    const std::string text = "CQ CQ DE K1ABC K1ABC PSE K THE RIG IS HOMEBREW 73 ES GUD DX";
    const std::vector<Case> cases = {
        {"straight-key fist: short dahs, uneven elements", style(14, 0, 2.6, 3.5, 0.12, 7)},
        {"straight-key fist: long dahs, long character spaces", style(18, 0, 3.5, 4.3, 0.12, 8)},
        {"speed drifting up from 12 to 24", style(12, 24, 3, 3, 0.05, 9)},
        {"speed drifting down from 40 to 22", style(40, 22, 3, 3, 0.05, 10)},
        {"slow and uneven", style(6, 0, 3, 3, 0.15, 11)},
    };
    // Each style keys the same text, which must decode exactly despite off-ratio dahs, stretched
    // gaps, jitter or a speed drifting over the text.
    for (const Case& c : cases) EXPECT_EQ(Decode(text, c.Style), text) << c.Name;
}

TEST(MorseDecoder, SpeedJumpsMidText) {
    TKeyingStyle slow;
    slow.StartWpm = 12;
    TKeyingStyle fast;
    fast.StartWpm = 30;
    TMorseDecoder decoder(Rate);
    const auto first = KeyText("SLOW WORDS FIRST", slow, Rate);
    // The fast text starts 8 × Rate / 10 = 6400 samples, 0.8 s, after the slow text ends. At 12
    // wpm a dit is 0.1 s, so that gap is 8 slow dits, a word space.
    const auto second = KeyText("THEN FAST ONES", fast, Rate, first.back().Sample + 8 * Rate * 1 / 10);
    std::vector<TKeyEdge> all = first;
    all.insert(all.end(), second.begin(), second.end());
    EXPECT_EQ(Decode(decoder, all), "SLOW WORDS FIRST THEN FAST ONES");
    // After the fast words, the estimate has moved to 30 wpm within 1.5.
    EXPECT_NEAR(decoder.Estimates().Wpm(), 30, 1.5);
    // And back down at once: the first character at the slow speed can only be told by the
    // dah that follows it; from there on the text is right.
    const auto third = KeyText("AND SLOW AGAIN", slow, Rate, all.back().Sample + Rate);
    const std::string back = Decode(decoder, third);
    // The last 13 characters are everything after the "A" of "AND".
    EXPECT_EQ(back.substr(back.size() - 13), "ND SLOW AGAIN");
    EXPECT_NEAR(decoder.Estimates().Wpm(), 12, 0.6);
}

TEST(MorseDecoder, LongGapsAreSpacesOnly) {
    // Farnsworth spacing: characters at 20, spaces stretched to 8 and 19 dits.
    TKeyingStyle farnsworth;
    farnsworth.StartWpm = 20;
    farnsworth.CharSpaceDits = 8;
    farnsworth.WordSpaceDits = 19;
    const std::string text = "ABCDE FGHIJ KLMNO PQRST UVWXY";
    TMorseDecoder decoder(Rate);
    const std::string decoded = Decode(decoder, KeyText(text, farnsworth, Rate));
    EXPECT_EQ(decoded, text);

    // A pause of a minute is one word space and leaves the speed alone.
    TKeyingStyle plain;
    plain.StartWpm = 25;
    TMorseDecoder paused(Rate);
    const auto before = KeyText("PARIS", plain, Rate);
    // 60 × Rate samples is one minute of silence between the two words.
    const auto after = KeyText("PARIS", plain, Rate, before.back().Sample + 60 * Rate);
    std::vector<TKeyEdge> all = before;
    all.insert(all.end(), after.begin(), after.end());
    EXPECT_EQ(Decode(paused, all), "PARIS PARIS");
    EXPECT_NEAR(paused.Estimates().Wpm(), 25, 0.5);
}

TEST(MorseDecoder, ErrorSignAndPatternsThatAreNoCharacter) {
    struct Case {
        const char* Keyed;
        const char* Decoded;
    };
    TKeyingStyle style;
    style.StartWpm = 20;
    // An '@' in the keyed text marks an error sign. In these cases the word it ends, or with a
    // space before it the word just sent, is gone from the decoded text.
    for (const Case c : {Case{"CQ DE K1AB@ K1ABC", "CQ DE K1ABC"}, Case{"CQ DE K1ABC @ K2XYZ", "CQ DE K2XYZ"},
                         Case{"@", ""}, Case{"HI@@ OK", "OK"}}) {
        EXPECT_EQ(Decode(c.Keyed, style), c.Decoded) << c.Keyed;
    }
    // Patterns with no character: dit dit dah dah (..--) and seven dahs.
    TMorseDecoder decoder(Rate);
    // 8000 × 60 / 1000 = 480 samples, a 60 ms dit, i.e. 20 wpm.
    const int dit = Rate * 60 / 1000;
    std::vector<TKeyEdge> edges;
    std::int64_t t = 0;
    // Keys one element of the given number of dits, then leaves one dit of key-up after it as the
    // element space.
    auto element = [&](int dits) {
        edges.push_back({t, true});
        t += dits * dit;
        edges.push_back({t, false});
        t += dit;
    };
    for (const int e : {1, 1, 3}) element(e);  // U first, to learn the speed
    // Added to the dit already left after the last element, this makes a three-dit character
    // space.
    t += 2 * dit;
    for (const int e : {1, 1, 3, 3}) element(e);
    t += 2 * dit;
    for (int i = 0; i < 7; ++i) element(3);
    t += 2 * dit;
    element(1);
    // Each pattern with no character yields one NoCharacterMark and does not upset the next
    // character.
    EXPECT_EQ(Decode(decoder, edges), std::string("U") + NoCharacterMark + NoCharacterMark + "E");
}

TEST(MorseDecoder, CharacterAppearsWithinOneCharacterSpace) {
    TKeyingStyle style;
    style.StartWpm = 20;
    const int dit = Rate * 60 / 1000;
    TMorseDecoder decoder(Rate);
    const auto edges = KeyText("PARIS K", style, Rate);
    // Feeds everything except the last two edges, the key-down and key-up of the final element of
    // "K".
    for (std::size_t i = 0; i + 2 < edges.size(); ++i) {
        if (edges[i].Down) decoder.KeyDown(edges[i].Sample); else decoder.KeyUp(edges[i].Sample);
    }
    // "K" is down to its last element; its last element ends now.
    decoder.KeyDown(edges[edges.size() - 2].Sample);
    decoder.KeyUp(edges.back().Sample);
    // Just under three dits after the final key-up, short of a full character space, the "K" must
    // already be shown.
    decoder.Advance(edges.back().Sample + 3 * dit - 1);
    EXPECT_EQ(decoder.Text(), "PARIS K");
    // By seven dits of silence the word space has been added.
    decoder.Advance(edges.back().Sample + 7 * dit);
    EXPECT_EQ(decoder.Text(), "PARIS K ");
    // Clear empties both the text and the stored intervals.
    decoder.Clear();
    EXPECT_EQ(decoder.Text(), "");
    EXPECT_TRUE(decoder.Intervals().empty());
}

TEST(MorseDecoder, PatternTable) {
    struct Case {
        const char* Pattern;
        char Char;
    };
    // Each digit of a pattern is one element, 1 a dit and 3 a dah. "3333", eight dits and an empty
    // pattern all give NoCharacterMark.
    for (const Case c : {Case{"13", 'A'}, Case{"3333", NoCharacterMark}, Case{"31113", '='}, Case{"11111", '5'},
                         Case{"113311", '?'}, Case{"11111111", NoCharacterMark}, Case{"", NoCharacterMark}}) {
        EXPECT_EQ(CharacterOfPattern(c.Pattern), c.Char) << c.Pattern;
    }
}

}  // namespace
}  // namespace kelvo
