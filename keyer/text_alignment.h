#pragma once
// Lines up the decoded text with the text the learner was shown, character by character, with
// the fewest changes (right and wrong characters on one place, missing ones only in the shown
// text, extra ones only in the keyed text). Letter case does not count, and any run of blanks is
// one word space; blanks at either end are left out. Qt-free, pure.
#include <string>
#include <string_view>
#include <vector>

namespace kelvo {

enum class TAlignKind { Right, Wrong, Missing, Extra };

struct TAlignedChar {
    TAlignKind Kind;
    char Shown;  // 0 for an extra character
    char Keyed;  // 0 for a missing character
};

struct TAlignment {
    std::vector<TAlignedChar> Chars;  // in text order
    int Right = 0;
    int Wrong = 0;
    int Missing = 0;
    int Extra = 0;
    // Right characters out of right, wrong, missing and extra ones, in percent; 100 for two
    // empty texts.
    double Accuracy() const;
};

// Upper case, blanks folded into single spaces, trimmed: the form both texts are compared in.
std::string NormalizeForAlignment(std::string_view text);
TAlignment AlignTexts(std::string_view shown, std::string_view keyed);

}  // namespace kelvo
