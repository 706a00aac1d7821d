#pragma once
// The echo exercise's rules: Kelvo sends an item, the learner keys it back, Kelvo says right or
// wrong and adapts its speed. A state machine clocked by sample counts, like the keyer, so every
// moment of a round is exact and tests can script a whole exercise.
//
// A round:
// 1. Kelvo plays the item at the speed now (Farnsworth spacing when the main window's overall
//    speed is lower) starting `CueDelaySeconds` after the moment it was due. Keying while Kelvo
//    sounds (the item or a cue) is ignored and not scored; a contact held across the end of
//    Kelvo's sound is ignored until it opens.
// 2. The learner has the think time plus one word space at the item's speed to start keying.
//    Nothing keyed by `LateSeconds` later: no answer. Keying started after the think time and
//    word space: late, wrong whatever it says.
// 3. The answer ends after a word space (seven units) at the learner's own speed, as the decoder
//    measures it, once it has as many words as the item (or `LateSeconds` after a word space
//    in any case). Eight or more dits erase the answer so far: the learner starts again with a
//    fresh think time, without penalty.
// 4. Right: the rising cue, then the next item. Wrong, late or no answer: the falling cue, the
//    item shown, and it is played again, up to `Repeats` times, before the next item.
// 5. Adaptive speed: one word per minute faster after a right first answer, one slower after
//    each answer that is not right, kept between EchoMinWpm and MaxWpm.
// The next item waits for the key to be open and a character space of silence.
//
// What to play comes out as sounds with their start sample (`TakeSounds`), what happened as
// results (`TakeResults`); the caller plays and shows them. Qt-free; one thread.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "keyer/morse_decoder.h"

namespace kelvo {

inline constexpr double EchoMinWpm = 5;
inline constexpr double EchoDefaultMaxWpm = 30;
inline constexpr double EchoMaxMaxWpm = 60;
inline constexpr double EchoMaxThinkSeconds = 20;
inline constexpr int EchoMaxRepeats = 3;
inline constexpr int EchoDefaultRepeats = 1;
// From the moment a sound is due to its first sample: room for the window's poll and the
// device's buffer, so what Kelvo plays starts where the rules put it.
inline constexpr double CueDelaySeconds = 0.1;
// Silence between a cue and the next item.
inline constexpr double EchoPauseSeconds = 0.7;
// See 2. and 3. above.
inline constexpr double LateSeconds = 3;
// The two notes of a cue: each this long, this far apart, at these multiples of the side
// tone's pitch (the rising cue low then high, the falling cue high then low).
inline constexpr double CueNoteSeconds = 0.09;
inline constexpr double CueGapSeconds = 0.03;
inline constexpr double CueLowRatio = 1.0;
inline constexpr double CueHighRatio = 1.5;

// What sounds: the item at the side tone's pitch, or one of the cue notes.
enum class TEchoVoice : std::uint8_t { Item = 0, CueLow = 1, CueHigh = 2 };
struct TEchoSound {
    std::int64_t Start = 0;   // sample
    std::int64_t Length = 0;  // samples
    TEchoVoice Voice = TEchoVoice::Item;
    bool operator==(const TEchoSound&) const = default;
};

enum class TEchoOutcome { Right, Wrong, Late, None, Erased };
// The cue words for each outcome, for screen readers and the status line.
const char* EchoOutcomeWords(TEchoOutcome outcome);

struct TEchoResult {
    TEchoOutcome Outcome = TEchoOutcome::None;
    std::string Item;
    std::string Answer;      // as decoded
    int Attempt = 0;         // 0 the first hearing, 1.. the repeats
    bool RepeatFollows = false;
    double WpmAfter = 0;
    std::int64_t At = 0;     // where the answer was judged (the end of its word space)
};

struct TEchoSettings {
    int SampleRate = 8000;
    double CharWpm = 20;        // the main window's character speed: the speed to start with
    double OverallWpm = 20;     // its overall (Farnsworth) speed; at or above CharWpm: none
    double ThinkSeconds = 0;    // 0..20
    int Repeats = EchoDefaultRepeats;  // 0..3
    bool Adaptive = true;
    double MaxWpm = EchoDefaultMaxWpm;
};

struct TEchoCounts {
    int Items = 0;
    int RightFirst = 0;
    int RightAfterRepeat = 0;
    double Wpm = 0;
    double MaxWpmReached = 0;
};

// The marks of `text` at a character speed and an overall speed (as the main window keys it),
// the first starting at `start`.
std::vector<TEchoSound> EchoItemSounds(const std::string& text, double charWpm, double overallWpm,
                                       int sampleRate, std::int64_t start);
// The rising (right) or falling cue starting at `start`.
std::vector<TEchoSound> EchoCueSounds(bool rising, int sampleRate, std::int64_t start);

class TEchoExercise {
public:
    enum class TPhase { Idle, Playing, Waiting, Answering, Cue, Pause, Stopped };

    // `nextItem` gives each new item. Settings out of range are clamped.
    TEchoExercise(const TEchoSettings& settings, std::function<std::string()> nextItem);

    // The first item is due at `sample`.
    void Start(std::int64_t sample);
    void Stop();

    // The learner's key, in order of time; then Advance to the present.
    void KeyDown(std::int64_t sample);
    void KeyUp(std::int64_t sample);
    // Moves the rounds on to `sample`.
    void Advance(std::int64_t sample);

    std::vector<TEchoSound> TakeSounds();
    std::vector<TEchoResult> TakeResults();

    TPhase Phase() const { return Phase_; }
    const TEchoCounts& Counts() const { return Counts_; }
    const std::string& Item() const { return Item_; }
    // The answer decoded so far.
    const std::string& Answer() const;
    // The end of the sound of the item under way (valid from Playing on).
    std::int64_t ItemEnd() const { return SoundEnd; }
    // Where keying must have started to be in time, and where no answer is given up on.
    std::int64_t StartDeadline() const { return Deadline; }
    // The word space, in samples, that ends the answer now.
    std::int64_t AnswerSpace() const;
    const TEchoSettings& Settings() const { return S; }

private:
    std::int64_t Samples(double seconds) const;
    void PlayItem(std::int64_t due, bool fresh);
    void Judge(TEchoOutcome outcome, std::int64_t at);
    void OpenAnswer(std::int64_t from);
    std::int64_t WordSpaceAtItemSpeed() const;

    TEchoSettings S;
    std::function<std::string()> NextItem;
    std::unique_ptr<TMorseDecoder> Decoder;
    TPhase Phase_ = TPhase::Idle;
    TEchoCounts Counts_;
    std::string Item_;
    int Attempt = 0;
    bool NextIsFresh = true;
    std::int64_t SoundEnd = 0;   // end of Kelvo's sound under way
    std::int64_t Due = 0;        // Pause: when the next item may start
    std::int64_t Deadline = 0;   // Waiting: in time until here
    bool Late = false;
    bool Down = false;
    bool Ignoring = false;       // a contact closed while Kelvo sounded: its edges are not scored
    std::int64_t LastUp = 0;
    std::size_t AnswerLength = 0;
    std::vector<TEchoSound> Sounds;
    std::vector<TEchoResult> Results;
};

}  // namespace kelvo
