#pragma once
// One attempt of a head-copy trainer: a fixed number of items, each sent at the speed of the
// moment, which rises after every right answer and falls after every wrong one down to a floor.
// Each answer scores points by the item's length and speed; a replayed item (F6) scores half.
//
// Qt-free and without I/O: the window asks for the item and its speed, plays it, and hands the
// learner's answer in.
#include <string>
#include <string_view>
#include <vector>

namespace kelvo {

enum class TTrainerKind { CallSigns, Words };

// The fixed rules of a trainer.
struct TTrainerRules {
    int Items = 0;         // items in one attempt
    int SpeedStep = 0;     // up after a right answer, down after a wrong one
    int MinSpeed = 0;      // the speed never falls below this
    int DefaultSpeed = 0;  // the start speed offered at first
    int MaxStartSpeed = 0; // the highest start speed the window offers
    // Points of a right item: PointsFactor x length x speed.
    int PointsFactor = 0;
    bool CharactersPerMinute = false;  // the speed's unit: characters (calls) or words per minute
};

// Call signs: 50 calls, characters per minute, 10 up or down, never under 20.
// Words: 25 words, words per minute, 1 up or down, never under 5.
const TTrainerRules& RulesOf(TTrainerKind kind);

// Characters per minute in words per minute: the standard word "PARIS" is five characters.
inline constexpr double CharactersPerWord = 5;
double SpeedInWpm(TTrainerKind kind, int speed);

// With one to this many characters wrong an answer still scores, divided by five times the
// number wrong; with more it scores nothing.
inline constexpr int MostWrongCharactersScored = 3;
inline constexpr int WrongCharacterDivisor = 5;

// An answer as it is compared: letters upper-cased, every space and tab dropped.
std::string NormalizeAnswer(std::string_view typed);

// How an answer differs from the item, both normalized: the fewest characters changed, left
// out or added to turn one into the other, and the answer with every wrong or added character
// in brackets and every missing one as "[_]" ("DL1[X]BC", "DL1AB[_]").
struct TAnswerDiff {
    int WrongCharacters = 0;
    std::string Marked;
};
TAnswerDiff CompareAnswer(std::string_view item, std::string_view answer);

// The points of one item: PointsFactor x length x speed when right; divided by five times the
// number wrong with one to three characters wrong; nothing with more, or for an empty answer.
// Halved when the item was played again. Rounded to the nearest whole point, halves to even.
int ItemPoints(TTrainerKind kind, int itemLength, int speed, int wrongCharacters, bool emptyAnswer,
               bool repeated);

struct TItemResult {
    int Number = 0;          // 1-based
    std::string Item;        // as sent
    std::string Answer;      // as compared: upper case, no spaces
    std::string Marked;      // the answer with its differences marked
    int Speed = 0;           // the speed the item was sent at
    bool Repeated = false;   // played again with F6
    int WrongCharacters = 0;
    bool Right = false;
    int Points = 0;
};

class TTrainerAttempt {
public:
    // `items` must hold exactly RulesOf(kind).Items items; the start speed must be at least the
    // floor. Throws std::invalid_argument otherwise.
    TTrainerAttempt(TTrainerKind kind, std::vector<std::string> items, int startSpeed);

    TTrainerKind Kind() const { return kind_; }
    const TTrainerRules& Rules() const { return RulesOf(kind_); }
    bool Finished() const { return results_.size() == items_.size(); }
    // 1-based number of the item being asked; one past the last when finished.
    int ItemNumber() const { return static_cast<int>(results_.size()) + 1; }
    // The item being asked. Throws std::logic_error when finished.
    const std::string& CurrentItem() const;
    // The speed the current item is sent at (after the last answer when finished).
    int Speed() const { return speed_; }
    int StartSpeed() const { return startSpeed_; }
    // The highest speed an item was sent at.
    int TopSpeed() const { return topSpeed_; }
    int Score() const { return score_; }
    int RightCount() const { return right_; }
    const std::vector<TItemResult>& Results() const { return results_; }
    bool CurrentRepeated() const { return repeated_; }

    // F6: the current item is played again and will score half. Throws when finished.
    void Repeat();
    // Scores the answer to the current item, moves the speed and goes on to the next item.
    // Throws std::logic_error when finished.
    const TItemResult& Answer(std::string_view typed);

private:
    TTrainerKind kind_;
    std::vector<std::string> items_;
    std::vector<TItemResult> results_;
    int startSpeed_;
    int speed_;
    int topSpeed_;
    int score_ = 0;
    int right_ = 0;
    bool repeated_ = false;
};

}  // namespace kelvo
