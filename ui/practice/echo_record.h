#pragma once
// The history record of one echo exercise: a version-2 line of kind "echo" in Kelvohistory.txt
// (see teaching/session_record.h for the line format). Its named fields:
//   source         where the items came from: "characters", "words", "abbreviations", "calls",
//                  "file" (EchoSourceKeys)
//   items          items played (a repeat is not a new item)
//   right          items keyed back right, first time or after a repeat
//   right_first    of them, right the first time
//   repeats        the "Repeats" setting, 0..3
//   think          the "Think time" setting, seconds, one decimal
//   wpm_start      Kelvo's speed at the start, words per minute
//   wpm            the speed reached: Kelvo's speed at the stop
//   wpm_max        the highest speed of the exercise
// Qt-free.
#include "keyer/echo_exercise.h"
#include "keyer/echo_items.h"
#include "teaching/session_record.h"

namespace kelvo {

inline constexpr const char* EchoRecordKind = "echo";

struct TEchoSummary {
    TEchoSource Source = TEchoSource::DrillChars;
    TEchoCounts Counts;
    int Repeats = 0;
    double ThinkSeconds = 0;
    double StartWpm = 0;
};

TActivityRecord MakeEchoRecord(const TEchoSummary& summary, const TLocalTime& time, double minutes);

}  // namespace kelvo
