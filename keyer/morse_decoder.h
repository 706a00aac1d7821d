#pragma once
// The adaptive decoder: turns key-down and key-up times into text without being told a speed.
//
// It keeps running estimates of the learner's dit and dah (`TDecoderEstimates`). A character's
// elements are told apart when the character ends: by its own marks when they plainly fall into
// short and long ones, else by the threshold between the dit and dah estimates; when the spaces
// inside the character say the speed has moved far from the estimates (a jump in speed), or a
// mark is more than twice the dah estimate, the estimates are set anew from the character. Every classified element then moves the estimates on, so the
// decoder follows a speed that drifts.
//
// A character ends after two units of silence (a unit is (dit + dah) / 4, one dit for even
// keying), or halfway between a dit and the learner's own character space when that is longer; a
// word after five units or, for a learner whose character spaces are long (Farnsworth
// spacing), two units more than the recent character spaces (the lower third of the recent spaces
// between characters). A pattern that is no
// character is written as "#"; the first word spaces, written before any character space was
// measured, are taken back when the character spaces turn out to be that long; eight or more dits (the error sign) remove the word being keyed,
// or the word just ended when none is under way. A pause of any length is one word space and
// leaves the estimates alone.
//
// Times are sample counts at the given rate; the caller feeds them in order and calls Advance as
// time passes, so a character appears within one character space of its last element.
// Threads: none; Qt-free; one thread at a time.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace kelvo {

inline constexpr char NoCharacterMark = '#';
inline constexpr int ErrorSignDits = 8;
// The estimates start here until the first character says otherwise.
inline constexpr double DecoderStartWpm = 15;

// What the decoder believes now, in seconds.
struct TDecoderEstimates {
    double Dit = 0;
    double Dah = 0;
    bool Known = false;  // false until the first character was classified
    // (dit + dah) / 4: the unit of spacing.
    double Unit() const { return (Dit + Dah) / 4; }
    // Marks from here up are dahs: halfway, as a fist's errors are about as large on both.
    double DahThreshold() const { return (Dit + Dah) / 2; }
    // Speed in words per minute from the unit; 0 while unknown.
    double Wpm() const;
};

// One mark or space as the decoder classified it, for the fist report.
enum class TKeyedKind { Dit, Dah, ElementSpace, CharSpace, WordSpace };
struct TKeyedInterval {
    TKeyedKind Kind;
    double Seconds;
    double DitSeconds;  // the dit estimate when it was classified
};

class TMorseDecoder {
public:
    explicit TMorseDecoder(int sampleRate);

    void KeyDown(std::int64_t sample);
    void KeyUp(std::int64_t sample);
    // Ends the character or the word when their silence has passed by `sample`.
    void Advance(std::int64_t sample);
    // Forgets the text, the intervals and the character under way; keeps the estimates.
    void Clear();

    const std::string& Text() const { return Text_; }
    const TDecoderEstimates& Estimates() const { return Est; }
    // Every classified interval since the last Clear, in order.
    const std::vector<TKeyedInterval>& Intervals() const { return Intervals_; }
    // Characters decoded since the last Clear (the error sign's removals not subtracted).
    int CharactersDecoded() const { return Decoded; }
    bool KeyIsDown() const { return Down; }

private:
    double Seconds(std::int64_t samples) const { return static_cast<double>(samples) / Rate; }
    void EndCharacter();
    // Whether the character's marks, split at `split`, say the speed has jumped.
    bool Jumped(double split) const;
    // Writes the character of `pattern`, or carries out the error sign.
    void Emit(const std::string& pattern);
    void Learn(bool dah, double seconds);
    double WordThreshold() const;
    // Seconds of silence that end a character, for a unit of `unit` seconds.
    double CharEndThreshold(double unit) const;

    const int Rate;
    TDecoderEstimates Est;
    std::string Text_;
    std::vector<TKeyedInterval> Intervals_;
    int Decoded = 0;

    bool Down = false;
    std::int64_t DownAt = 0;
    std::int64_t UpAt = 0;
    bool Started = false;        // a key went down since the last Clear
    std::vector<double> Marks;   // of the character under way
    std::vector<double> Gaps;    // inside it
    bool WordOpen = false;       // a character was written since the last word space
    std::vector<double> RecentCharSpaces;  // in units, the latest few
    std::size_t SpaceAt = std::string::npos;  // the word space written in the silence under way
    // Word spaces written before enough character spaces were measured: place and gap.
    std::vector<std::pair<std::size_t, double>> Provisional;
};

// The character of an element pattern ("1" dit, "3" dah, as in the code table), or
// NoCharacterMark. Where two characters share a pattern the table's own sender keys, the one
// a learner means is chosen ("=" for the pattern of "-" and "=").
char CharacterOfPattern(const std::string& pattern);

}  // namespace kelvo
