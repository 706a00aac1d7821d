#pragma once
// The history record of one key practice exercise: a version-2 line of kind "key" in
// Kelvohistory.txt (see teaching/session_record.h for the line format). Its named fields:
//   exercise       "free" (free keying) or "text" (send the text)
//   mode           the key mode as shown: "Straight key", "Iambic A", "Iambic B", "Ultimatic"
//   keyer_wpm      the keyer speed set, words per minute
//   chars          characters decoded
//   wpm            the learner's speed as decoded, one decimal
//   accuracy       percent of the shown text keyed right, one decimal (text only)
//   right, wrong, missing, extra   the alignment counts (text only)
//   dah            mean dah length in dits, two decimals (when a dah was keyed)
//   element_space, char_space, word_space   mean spaces in dits, two decimals (when keyed)
// Qt-free.
#include <string>

#include "keyer/fist_report.h"
#include "keyer/paddle_keyer.h"
#include "keyer/text_alignment.h"
#include "teaching/session_record.h"

namespace kelvo {

inline constexpr const char* KeyRecordKind = "key";

struct TKeyExercise {
    bool WithText = false;
    TKeyMode Mode = TKeyMode::StraightKey;
    double KeyerWpm = 0;
    int Chars = 0;
    TAlignment Alignment;  // with a text only
    TFistReport Fist;
};

TActivityRecord MakeKeyRecord(const TKeyExercise& exercise, const TLocalTime& time, double minutes);

}  // namespace kelvo
