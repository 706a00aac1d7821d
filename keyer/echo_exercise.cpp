/*
 * Runs the echo exercise as a state machine on sample counts: PlayItem queues an item's marks and
 * enters Playing, Advance walks Playing, Waiting, Answering, Cue and Pause in turn as sample time
 * passes, KeyDown and KeyUp hand the learner's contacts to the decoder only while an answer is
 * open, and Judge scores an answer, adapts the speed and queues a cue. Sounds and results pile up
 * in vectors until the caller takes them. Key events must come in time order, and each one first
 * advances the machine to its own sample.
 */
#include "keyer/echo_exercise.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <utility>

#include "keyer/paddle_keyer.h"
#include "keyer/text_alignment.h"
#include "keying/code_table.h"
#include "keying/timing.h"

namespace kelvo {

namespace {

// The overall speed is capped at the character speed, so Farnsworth spacing appears only when the
// overall speed is lower.
KeyingTiming ItemTiming(double charWpm, double overallWpm) {
    return ComputeTiming(std::min(overallWpm, charWpm), charWpm);
}

// Counts one word more than there are blanks in the normalized text; an empty text has no words.
int Words(const std::string& text) {
    const std::string n = NormalizeForAlignment(text);
    return n.empty() ? 0 : 1 + static_cast<int>(std::count(n.begin(), n.end(), ' '));
}

// Counts the characters that are not blanks; Advance reads a drop in this count as the decoder's
// text being erased.
std::size_t NonBlank(const std::string& text) {
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return !std::isspace(static_cast<unsigned char>(c)); }));
}

}  // namespace

const char* EchoOutcomeWords(TEchoOutcome outcome) {
    switch (outcome) {
        case TEchoOutcome::Right: return "Right";
        case TEchoOutcome::Wrong: return "Wrong";
        case TEchoOutcome::Late: return "Too late";
        case TEchoOutcome::None: return "No answer";
        case TEchoOutcome::Erased: return "Erased: key it again";
    }
    return "";
}

std::vector<TEchoSound> EchoItemSounds(const std::string& text, double charWpm, double overallWpm,
                                       int sampleRate, std::int64_t start) {
    const KeyingTiming timing = ItemTiming(charWpm, overallWpm);
    const double dit = timing.DitTime * sampleRate;
    std::vector<TEchoSound> sounds;
    double t = static_cast<double>(start);  // kept real, so rounding does not add up
    bool first = true;
    bool word = false;
    for (const char raw : text) {
        const auto u = static_cast<unsigned char>(raw);
        if (std::isspace(u)) {
            // Leading blanks do nothing, and a blank only marks a word gap for the next character
            // that has a code, so trailing blanks add no time.
            word = !first;
            continue;
        }
        const char c = static_cast<char>(std::toupper(u));
        const std::string pattern = StandardCodeTable().LookupCode(std::string_view(&c, 1));
        // A character without a code is skipped; a pending word gap carries over to the next coded
        // character.
        if (pattern.empty()) continue;
        // A blank is a character of its own to the sender: its word gap and a character gap.
        if (word) t += (timing.WordGap + timing.CharGap) * sampleRate;
        word = false;
        first = false;
        for (const char element : pattern) {
            // Each digit of the pattern is the element's length in dits, and one dit of space
            // follows it. With a dit of 480 samples from start 0, a '3' sounds from 0 for 1440
            // samples and the next element starts at 1920.
            const double length = (element - '0') * dit;
            const std::int64_t from = std::llround(t);
            sounds.push_back({from, std::llround(t + length) - from, TEchoVoice::Item});
            t += length + dit;
        }
        // So the silence after a character's last element is one dit plus a character gap.
        t += timing.CharGap * sampleRate;
    }
    return sounds;
}

std::vector<TEchoSound> EchoCueSounds(bool rising, int sampleRate, std::int64_t start) {
    // At 8000 samples a second the notes last 720 samples with a 240-sample gap, so the second
    // note starts at start + 960.
    const std::int64_t note = std::llround(CueNoteSeconds * sampleRate);
    const std::int64_t gap = std::llround(CueGapSeconds * sampleRate);
    const TEchoVoice first = rising ? TEchoVoice::CueLow : TEchoVoice::CueHigh;
    const TEchoVoice second = rising ? TEchoVoice::CueHigh : TEchoVoice::CueLow;
    return {{start, note, first}, {start + note + gap, note, second}};
}

// Clamps every setting it uses; the starting speed is the character speed, but never above MaxWpm.
TEchoExercise::TEchoExercise(const TEchoSettings& settings, std::function<std::string()> nextItem)
    : S(settings), NextItem(std::move(nextItem)), Decoder(std::make_unique<TMorseDecoder>(settings.SampleRate)) {
    S.MaxWpm = std::clamp(S.MaxWpm, EchoMinWpm, EchoMaxMaxWpm);
    S.CharWpm = std::clamp(S.CharWpm, EchoMinWpm, MaxKeyerSpeed);
    S.OverallWpm = std::clamp(S.OverallWpm, EchoMinWpm, MaxKeyerSpeed);
    S.ThinkSeconds = std::clamp(S.ThinkSeconds, 0.0, EchoMaxThinkSeconds);
    S.Repeats = std::clamp(S.Repeats, 0, EchoMaxRepeats);
    Counts_.Wpm = std::min(S.CharWpm, S.MaxWpm);
    Counts_.MaxWpmReached = Counts_.Wpm;
}

std::int64_t TEchoExercise::Samples(double seconds) const { return std::llround(seconds * S.SampleRate); }

const std::string& TEchoExercise::Answer() const { return Decoder->Text(); }

std::int64_t TEchoExercise::AnswerSpace() const {
    const TDecoderEstimates& est = Decoder->Estimates();
    // Uses the unit the decoder has measured from the learner's keying once it knows one, else a
    // dit at the exercise's current speed.
    const double unit = est.Known ? est.Unit() : DitSeconds(Counts_.Wpm);
    return Samples(WordGapUnits * unit);
}

std::int64_t TEchoExercise::WordSpaceAtItemSpeed() const {
    // The silence between two words as Kelvo keys them: the last element's space, the character
    // gaps of the last character and of the blank, and the blank's word gap.
    const KeyingTiming t = ItemTiming(Counts_.Wpm, S.OverallWpm);
    return Samples(t.DitTime + 2 * t.CharGap + t.WordGap);
}

void TEchoExercise::Start(std::int64_t sample) {
    // Only an idle exercise starts; once stopped, it stays stopped.
    if (Phase_ != TPhase::Idle) return;
    PlayItem(sample, true);
}

void TEchoExercise::Stop() { Phase_ = TPhase::Stopped; }

void TEchoExercise::PlayItem(std::int64_t due, bool fresh) {
    // A fresh item draws and normalizes a new text and resets the attempt count; a repeat keeps
    // the item and counts one more attempt.
    if (fresh) {
        Item_ = NormalizeForAlignment(NextItem());
        Attempt = 0;
        ++Counts_.Items;
    } else {
        ++Attempt;
    }
    // Cleared so the answer to this playing starts empty.
    Decoder->Clear();
    AnswerLength = 0;
    std::vector<TEchoSound> item =
        EchoItemSounds(Item_, Counts_.Wpm, S.OverallWpm, S.SampleRate, due + Samples(CueDelaySeconds));
    // With no codable mark the item ends at due, so the next Advance opens the answer there.
    SoundEnd = item.empty() ? due : item.back().Start + item.back().Length;
    Sounds.insert(Sounds.end(), item.begin(), item.end());
    Phase_ = TPhase::Playing;
}

void TEchoExercise::OpenAnswer(std::int64_t from) {
    // Keying counts as in time until the think time and one word space at the item's speed have
    // passed after `from` (the item's end, or the erased answer's last opening).
    Deadline = from + Samples(S.ThinkSeconds) + WordSpaceAtItemSpeed();
    Late = false;
    Phase_ = TPhase::Waiting;
}

void TEchoExercise::Judge(TEchoOutcome outcome, std::int64_t at) {
    TEchoResult result;
    result.Outcome = outcome;
    result.Item = Item_;
    result.Answer = NormalizeForAlignment(Decoder->Text());
    result.Attempt = Attempt;
    result.At = at;
    const bool right = outcome == TEchoOutcome::Right;
    if (right) {
        if (Attempt == 0) {
            ++Counts_.RightFirst;
            // Only a right first hearing speeds up, by one wpm up to MaxWpm; each wrong, late or
            // missing answer slows by one wpm down to EchoMinWpm.
            if (S.Adaptive) Counts_.Wpm = std::min(S.MaxWpm, Counts_.Wpm + 1);
        } else {
            ++Counts_.RightAfterRepeat;
        }
        NextIsFresh = true;
    } else {
        if (S.Adaptive) Counts_.Wpm = std::max(EchoMinWpm, Counts_.Wpm - 1);
        // With Repeats 1, a wrong first hearing (attempt 0) brings a repeat, and a wrong repeat
        // (attempt 1) moves on to a fresh item.
        NextIsFresh = Attempt >= S.Repeats;
    }
    Counts_.MaxWpmReached = std::max(Counts_.MaxWpmReached, Counts_.Wpm);
    result.RepeatFollows = !NextIsFresh;
    result.WpmAfter = Counts_.Wpm;
    Results.push_back(result);
    // The cue starts CueDelaySeconds after the judging moment, and Kelvo's sound now lasts to its
    // end.
    const std::vector<TEchoSound> cue = EchoCueSounds(right, S.SampleRate, at + Samples(CueDelaySeconds));
    Sounds.insert(Sounds.end(), cue.begin(), cue.end());
    SoundEnd = cue.back().Start + cue.back().Length;
    Phase_ = TPhase::Cue;
}

void TEchoExercise::KeyDown(std::int64_t sample) {
    // Advancing first puts the phase where it stands at this contact; a key closed exactly at
    // Deadline counts as late.
    Advance(sample);
    Down = true;
    if (Phase_ == TPhase::Waiting && !Ignoring) {
        Late = sample >= Deadline;
        Phase_ = TPhase::Answering;
    }
    // A contact that began while ignored stays ignored until it opens, even if the answer window
    // opened meanwhile.
    if (Phase_ == TPhase::Answering && !Ignoring) {
        Decoder->KeyDown(sample);
        return;
    }
    Ignoring = true;  // Kelvo's own sound, or no round under way
}

void TEchoExercise::KeyUp(std::int64_t sample) {
    Advance(sample);
    // An opening without a recorded closing is dropped.
    if (!Down) return;
    Down = false;
    if (Ignoring) {
        Ignoring = false;
        // LastUp is kept for ignored contacts too, so Pause still waits a character space after
        // them.
        LastUp = sample;
        return;
    }
    Decoder->KeyUp(sample);
    LastUp = sample;
}

void TEchoExercise::Advance(std::int64_t sample) {
    // Loops so that one call can cross several phases, e.g. Playing, then Waiting, then a judged
    // None, then Cue, when a late sample arrives; each case returns once it must wait for a later
    // sample.
    for (;;) {
        switch (Phase_) {
            case TPhase::Idle:
            case TPhase::Stopped: return;
            case TPhase::Playing:
                if (sample < SoundEnd) return;
                OpenAnswer(SoundEnd);
                break;
            case TPhase::Waiting:
                if (sample < Deadline + Samples(LateSeconds)) return;
                // Judged at the moment the window closed rather than at the sample seen, so the
                // cue's timing stays exact.
                Judge(TEchoOutcome::None, Deadline + Samples(LateSeconds));
                break;
            case TPhase::Answering: {
                Decoder->Advance(sample);
                const std::size_t length = NonBlank(Decoder->Text());
                if (length < AnswerLength) {
                    // The error sign: the answer so far is gone; the learner starts again.
                    TEchoResult erased;
                    erased.Outcome = TEchoOutcome::Erased;
                    erased.Item = Item_;
                    erased.Attempt = Attempt;
                    erased.WpmAfter = Counts_.Wpm;
                    erased.At = sample;
                    Results.push_back(erased);
                    Decoder->Clear();
                    AnswerLength = 0;
                    // With the key still down the round stays in Answering with an empty answer,
                    // and the next contacts start it over.
                    if (Down) return;
                    OpenAnswer(LastUp);
                    // If the fresh window is already over at this sample, the loop goes on to
                    // judge no answer.
                    if (sample >= Deadline + Samples(LateSeconds)) break;
                    return;
                }
                AnswerLength = length;
                // No judging while the key is down: the word space counts from the last opening.
                if (Down) return;
                const std::int64_t end = LastUp + AnswerSpace();
                if (sample < end) return;
                const bool complete = Words(Decoder->Text()) >= Words(Item_);
                // An answer with fewer words than the item waits a further LateSeconds for more
                // keying before it is judged.
                if (!complete && sample < end + Samples(LateSeconds)) return;
                const std::int64_t at = complete ? end : end + Samples(LateSeconds);
                TEchoOutcome outcome = TEchoOutcome::Late;
                // Keying that started after the deadline is late whatever it decodes to.
                if (!Late) outcome = NormalizeForAlignment(Decoder->Text()) == Item_ ? TEchoOutcome::Right : TEchoOutcome::Wrong;
                Judge(outcome, at);
                break;
            }
            case TPhase::Cue:
                if (sample < SoundEnd) return;
                // The next item may start EchoPauseSeconds after the cue ends.
                Due = SoundEnd + Samples(EchoPauseSeconds);
                Phase_ = TPhase::Pause;
                break;
            case TPhase::Pause: {
                if (Down) return;
                // Never over the learner's keying: a character space after the key last opened.
                const std::int64_t due = std::max(Due, LastUp + Samples(CharGapUnits * DitSeconds(Counts_.Wpm)));
                if (sample < due) return;
                // The item starts at the computed due, not at sample, so its marks sit where the
                // rules put them.
                PlayItem(due, NextIsFresh);
                break;
            }
        }
    }
}

// Each sound and result is handed out once; the exchange leaves the queue empty.
std::vector<TEchoSound> TEchoExercise::TakeSounds() { return std::exchange(Sounds, {}); }

std::vector<TEchoResult> TEchoExercise::TakeResults() { return std::exchange(Results, {}); }

}  // namespace kelvo
