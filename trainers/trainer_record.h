#pragma once
// The history records of the head-copy trainers: each finished attempt adds one version-2 line
// to "Kelvohistory.txt" (teaching/session_record.h gives the line format):
//   2,<kind>,<local_time>,<minutes>,items=..,right=..,score=..,start_speed=..,top_speed=..,unit=..,source=..
// Kinds and fields:
//   kind         "callsigns" (the call-sign trainer) or "words" (the word trainer)
//   minutes      from Start to the last answer
//   items        items in the attempt (50 calls, 25 words)
//   right        items answered right
//   score        the attempt's score
//   start_speed  the speed of the first item
//   top_speed    the highest speed an item was sent at
//   unit         "cpm" (characters per minute: calls) or "wpm" (words per minute: words)
//   source       where the items came from: "generator" (Kelvo's call signs), "common_words",
//                "abbreviations", or "file:" and the loaded list's file name
// An attempt stopped before its end leaves no record.
#include "teaching/session_record.h"
#include "trainers/attempt.h"

#include <optional>
#include <string>
#include <vector>

namespace kelvo {

inline constexpr const char* CallSignsRecordKind = "callsigns";
inline constexpr const char* WordsRecordKind = "words";
inline constexpr const char* GeneratorSource = "generator";
inline constexpr const char* CommonWordsSource = "common_words";
inline constexpr const char* AbbreviationsSource = "abbreviations";
inline constexpr const char* FileSourcePrefix = "file:";

const char* RecordKindOf(TTrainerKind kind);

// The record of a finished attempt. Throws std::logic_error for an attempt not yet finished.
TActivityRecord MakeTrainerRecord(const TTrainerAttempt& attempt, const std::string& source, const TLocalTime& time,
                                  double minutes);

// One finished attempt as read back from the history.
struct TTrainerResult {
    TLocalTime Time;
    int Items = 0;
    int Right = 0;
    int Score = 0;
    int StartSpeed = 0;
    int TopSpeed = 0;
    std::string Source;
};

// The attempts of one trainer in the history, in file order; records of it that lack a score
// or a top speed are passed over.
std::vector<TTrainerResult> TrainerResults(const std::vector<TActivityRecord>& activities, TTrainerKind kind);

// The best score of a trainer so far, or nothing before its first attempt.
std::optional<int> BestScore(const std::vector<TActivityRecord>& activities, TTrainerKind kind);

// How many of a trainer's latest attempts the text equivalent of the progress chart lists.
inline constexpr int TrainerTextAttempts = 10;

// The progress of both trainers as text, for the chart's readers: for each trainer its number of
// attempts, best score and its latest attempts, newest first, one a line; or that it has none yet.
std::string TrainerHistoryText(const std::vector<TActivityRecord>& activities);

}  // namespace kelvo
