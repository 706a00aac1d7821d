/*
 * Turns a finished head-copy trainer attempt into a history record, and reads such records back
 * for one trainer kind. MakeTrainerRecord writes whole-number fields plus the unit and source
 * strings. TrainerResults filters the history by kind and parses those fields back. BestScore and
 * TrainerHistoryText build on TrainerResults; the text calls it once per trainer and BestScore
 * again for that trainer's best score.
 */
#include "trainers/trainer_record.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <stdexcept>

namespace kelvo {

namespace {

std::optional<int> WholeNumber(const TActivityRecord& r, const char* name) {
    const std::optional<double> v = r.Number(name);
    if (!v || *v != std::floor(*v) || std::fabs(*v) > std::numeric_limits<int>::max()) return std::nullopt;
    return static_cast<int>(*v);
}

}  // namespace

const char* RecordKindOf(TTrainerKind kind) {
    return kind == TTrainerKind::CallSigns ? CallSignsRecordKind : WordsRecordKind;
}

TActivityRecord MakeTrainerRecord(const TTrainerAttempt& attempt, const std::string& source, const TLocalTime& time,
                                  double minutes) {
    // Unfinished attempts raise std::logic_error instead of producing a record, so callers must
    // check Finished first.
    if (!attempt.Finished()) throw std::logic_error("Only a finished attempt is recorded.");
    TActivityRecord r;
    r.Kind = RecordKindOf(attempt.Kind());
    r.Time = time;
    r.Minutes = minutes;
    r.SetInt("items", static_cast<long long>(attempt.Results().size()));
    r.SetInt("right", attempt.RightCount());
    r.SetInt("score", attempt.Score());
    r.SetInt("start_speed", attempt.StartSpeed());
    r.SetInt("top_speed", attempt.TopSpeed());
    r.Set("unit", attempt.Rules().CharactersPerMinute ? "cpm" : "wpm");
    r.Set("source", source);
    return r;
}

std::vector<TTrainerResult> TrainerResults(const std::vector<TActivityRecord>& activities, TTrainerKind kind) {
    std::vector<TTrainerResult> results;
    const std::string_view wanted = RecordKindOf(kind);
    for (const TActivityRecord& r : activities) {
        // Kind is compared through string_view, so this compares text rather than pointers.
        if (r.Kind != wanted) continue;
        const std::optional<int> score = WholeNumber(r, "score");
        const std::optional<int> top = WholeNumber(r, "top_speed");
        // Records without a score or top speed are dropped; the other fields fall back to 0, and
        // source stays empty.
        if (!score || !top) continue;
        TTrainerResult t;
        t.Time = r.Time;
        t.Score = *score;
        t.TopSpeed = *top;
        t.Items = WholeNumber(r, "items").value_or(0);
        t.Right = WholeNumber(r, "right").value_or(0);
        t.StartSpeed = WholeNumber(r, "start_speed").value_or(0);
        if (const std::string* source = r.Find("source")) t.Source = *source;
        results.push_back(std::move(t));
    }
    return results;
}

std::optional<int> BestScore(const std::vector<TActivityRecord>& activities, TTrainerKind kind) {
    std::optional<int> best;
    // value_or(r.Score) makes the first result compare against itself, so best starts at the first
    // score: scores 40, 55, 30 give 55.
    for (const TTrainerResult& r : TrainerResults(activities, kind)) best = std::max(best.value_or(r.Score), r.Score);
    return best;
}

std::string TrainerHistoryText(const std::vector<TActivityRecord>& activities) {
    std::string text;
    for (const TTrainerKind kind : {TTrainerKind::CallSigns, TTrainerKind::Words}) {
        const bool calls = kind == TTrainerKind::CallSigns;
        const char* name = calls ? "Call signs" : "Words";
        const char* unit = RulesOf(kind).CharactersPerMinute ? "cpm" : "wpm";
        const std::vector<TTrainerResult> results = TrainerResults(activities, kind);
        // A line break separates the two trainers' sections, but none comes before the first.
        if (!text.empty()) text += "\n";
        if (results.empty()) {
            text += std::string(name) + ": no attempts yet.";
            continue;
        }
        text += std::string(name) + ": " + std::to_string(results.size()) +
                (results.size() == 1 ? " attempt" : " attempts") + ", best score " +
                std::to_string(*BestScore(activities, kind)) + ".";
        const std::size_t shown = std::min<std::size_t>(results.size(), TrainerTextAttempts);
        for (std::size_t i = 0; i < shown; ++i) {
            // Walks from the end so the newest comes first: with 12 results and a limit of 10,
            // indexes 11 down to 2.
            const TTrainerResult& r = results[results.size() - 1 - i];
            char line[160];
            // snprintf cuts a line longer than the buffer instead of overrunning it.
            std::snprintf(line, sizeof line, "\n  %04d-%02d-%02d %02d:%02d  score %d, top speed %d %s, %d of %d right",
                          r.Time.Year, r.Time.Month, r.Time.Day, r.Time.Hour, r.Time.Minute, r.Score, r.TopSpeed, unit,
                          r.Right, r.Items);
            text += line;
        }
    }
    return text;
}

}  // namespace kelvo
