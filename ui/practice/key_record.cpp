/*
 * Turns one finished key practice exercise into a history record: kind, time and minutes first,
 * then named fields, with the alignment counts only for a text exercise and a fist mean only for
 * each part that was keyed.
 */
#include "ui/practice/key_record.h"

namespace kelvo {

TActivityRecord MakeKeyRecord(const TKeyExercise& e, const TLocalTime& time, double minutes) {
    TActivityRecord r;
    r.Kind = KeyRecordKind;
    r.Time = time;
    r.Minutes = minutes;
    r.Set("exercise", e.WithText ? "text" : "free");
    r.Set("mode", KeyModeNames[static_cast<int>(e.Mode)]);
    r.SetNumber("keyer_wpm", e.KeyerWpm, 0);
    r.SetInt("chars", e.Chars);
    r.SetNumber("wpm", e.Fist.Wpm, 1);
    if (e.WithText) {
        r.SetNumber("accuracy", e.Alignment.Accuracy(), 1);
        r.SetInt("right", e.Alignment.Right);
        r.SetInt("wrong", e.Alignment.Wrong);
        r.SetInt("missing", e.Alignment.Missing);
        r.SetInt("extra", e.Alignment.Extra);
    }
    const char* names[FistPartCount] = {"dah", "element_space", "char_space", "word_space"};
    // A part with no samples gets no field at all rather than a zero mean.
    for (int i = 0; i < FistPartCount; ++i)
        if (e.Fist.Parts[i].Count > 0) r.SetNumber(names[i], e.Fist.Parts[i].Mean, 2);
    return r;
}

}  // namespace kelvo
