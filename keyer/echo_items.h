#pragma once
// Where the echo exercise's items come from: the drill's characters in use (one at a time or in
// groups of two to five), Kelvo's common words, the abbreviations and Q codes of on-air Morse,
// call signs, or the lines of a text file the learner picks.
//
// A line gives an item when, after trimming, it is not blank, not a comment (first character
// "#") and every character in it has a Morse code; letters are upper-cased and runs of blanks
// become one space. Other lines are passed over.
//
// Qt-free; the random source is the caller's, so a seed gives the same items.
#include <array>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/random_source.h"

namespace kelvo {

enum class TEchoSource { DrillChars, CommonWords, Abbreviations, CallSigns, TextFile };
inline constexpr int EchoSourceCount = 5;
// The "Echo source" box's texts, in the enum's order.
inline constexpr std::array<std::string_view, EchoSourceCount> EchoSourceNames{
    "The drill's characters in use", "Common words", "Abbreviations and Q codes", "Call signs",
    "Lines of a text file"};
// The same sources as the history record names them ("source" field), in the enum's order.
inline constexpr std::array<std::string_view, EchoSourceCount> EchoSourceKeys{
    "characters", "words", "abbreviations", "calls", "file"};

inline constexpr const char* EchoWordsFileName = "common_words.txt";
inline constexpr const char* EchoAbbreviationsFileName = "abbreviations.txt";
inline constexpr int EchoMinGroup = 1;
inline constexpr int EchoMaxGroup = 5;
// %1: the file's name.
inline constexpr const char* NoUsableLinesMessage =
    "%1 has no usable line: each item must be a line of letters, figures or Morse signs.";
inline constexpr const char* NoDrillCharsMessage = "The drill has no characters in use to echo.";

// A source with nothing to give.
class ENoEchoItems : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The item of a line, or empty when the line gives none.
std::string EchoItemOfLine(std::string_view line);

// The items of the lines, in order. Throws ENoEchoItems naming `listName` when there is none.
std::vector<std::string> EchoItemsOfLines(const std::vector<std::string>& lines, const std::string& listName);

// Calls drawn from the call-sign generator for one echo exercise: enough that few come twice.
inline constexpr int EchoGeneratedCalls = 500;

// Draws the items of one source.
class TEchoItems {
public:
    // Random groups of `groupSize` (1..5, clamped) of `chars`' characters that have a code.
    // Throws ENoEchoItems when none has.
    static TEchoItems Groups(std::string_view chars, int groupSize);
    // Random items of a list (which must not be empty: throws ENoEchoItems).
    static TEchoItems List(std::vector<std::string> items);

    std::string Next(TRandomSource& random);
    std::size_t Size() const { return Items.size(); }

private:
    std::vector<std::string> Items;  // the list, or the single characters of the groups
    int Group = 0;                   // 0: a list
    std::string Last;
};

}  // namespace kelvo
