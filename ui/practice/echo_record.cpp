/*
 * Turns one finished echo exercise's summary into a history record of the echo kind, stamped with
 * its local time and length in minutes.
 */
#include "ui/practice/echo_record.h"

namespace kelvo {

TActivityRecord MakeEchoRecord(const TEchoSummary& s, const TLocalTime& time, double minutes) {
    TActivityRecord r;
    r.Kind = EchoRecordKind;
    r.Time = time;
    r.Minutes = minutes;
    r.Set("source", EchoSourceKeys[static_cast<std::size_t>(s.Source)]);
    r.SetInt("items", s.Counts.Items);
    // right adds first-time and after-repeat successes; right_first below keeps the first part
    // alone.
    r.SetInt("right", s.Counts.RightFirst + s.Counts.RightAfterRepeat);
    r.SetInt("right_first", s.Counts.RightFirst);
    r.SetInt("repeats", s.Repeats);
    r.SetNumber("think", s.ThinkSeconds, 1);
    r.SetNumber("wpm_start", s.StartWpm, 0);
    r.SetNumber("wpm", s.Counts.Wpm, 0);
    r.SetNumber("wpm_max", s.Counts.MaxWpmReached, 0);
    return r;
}

}  // namespace kelvo
