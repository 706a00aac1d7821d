/*
 * Scores one head-copy trainer attempt item by item. Each typed answer is normalized, aligned
 * against the normalized item by edit distance, and turned into points from the item's length, the
 * current speed and the wrong characters. TTrainerAttempt keeps the items, the results so far and
 * the running speed, score and top speed. Answer is the only call that advances it; Repeat only
 * marks the current item until the next Answer.
 */
#include "trainers/attempt.h"

#include "platform/rounding.h"

#include <algorithm>
#include <stdexcept>

namespace kelvo {

namespace {

// Fields in TTrainerRules order: items, speed step, floor, default start, highest start, points
// factor, characters per minute.
constexpr TTrainerRules CallSignRules{50, 10, 20, 100, 400, 2, true};
constexpr TTrainerRules WordRules{25, 1, 5, 15, 60, 1, false};

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - ('a' - 'A')) : c; }

}  // namespace

const TTrainerRules& RulesOf(TTrainerKind kind) {
    return kind == TTrainerKind::CallSigns ? CallSignRules : WordRules;
}

double SpeedInWpm(TTrainerKind kind, int speed) {
    // A characters-per-minute speed is divided by five, so 100 cpm is 20 wpm; word speeds are
    // returned as they are.
    return RulesOf(kind).CharactersPerMinute ? speed / CharactersPerWord : speed;
}

std::string NormalizeAnswer(std::string_view typed) {
    std::string out;
    out.reserve(typed.size());
    for (const char c : typed)
        if (c != ' ' && c != '\t') out += Upper(c);
    return out;
}

// Item "DL1ABC" against "DL1XBC" gives 1 and "DL1[X]BC". An empty answer to "ABC" gives 3 and
// "[_][_][_]".
TAnswerDiff CompareAnswer(std::string_view item, std::string_view answer) {
    // Edit distance with its table kept, so one path of fewest changes can be walked back.
    const std::size_t n = item.size();
    const std::size_t m = answer.size();
    std::vector<int> d((n + 1) * (m + 1));
    const auto at = [m, &d](std::size_t i, std::size_t j) -> int& { return d[i * (m + 1) + j]; };
    for (std::size_t i = 0; i <= n; ++i) at(i, 0) = static_cast<int>(i);
    for (std::size_t j = 0; j <= m; ++j) at(0, j) = static_cast<int>(j);
    for (std::size_t i = 1; i <= n; ++i)
        for (std::size_t j = 1; j <= m; ++j)
            at(i, j) = std::min({at(i - 1, j) + 1, at(i, j - 1) + 1,
                                 at(i - 1, j - 1) + (item[i - 1] == answer[j - 1] ? 0 : 1)});

    // Walked from the end, the marks come out back to front.
    std::vector<std::string> marks;
    std::size_t i = n;
    std::size_t j = m;
    while (i > 0 || j > 0) {
        // The walk prefers a match, then a substitution, then an extra answer character, then a
        // missing one, so ties always resolve the same way.
        if (i > 0 && j > 0 && item[i - 1] == answer[j - 1] && at(i, j) == at(i - 1, j - 1)) {
            marks.emplace_back(1, answer[j - 1]);
            --i, --j;
        } else if (i > 0 && j > 0 && at(i, j) == at(i - 1, j - 1) + 1) {
            marks.push_back(std::string("[") + answer[j - 1] + "]");
            --i, --j;
        } else if (j > 0 && at(i, j) == at(i, j - 1) + 1) {
            marks.push_back(std::string("[") + answer[j - 1] + "]");
            --j;
        } else {
            marks.emplace_back("[_]");
            --i;
        }
    }
    TAnswerDiff diff;
    diff.WrongCharacters = at(n, m);
    for (auto it = marks.rbegin(); it != marks.rend(); ++it) diff.Marked += *it;
    return diff;
}

int ItemPoints(TTrainerKind kind, int itemLength, int speed, int wrongCharacters, bool emptyAnswer,
               bool repeated) {
    if (emptyAnswer || wrongCharacters > MostWrongCharactersScored) return 0;
    // A 4-character call at 100 cpm: right gives 2 x 4 x 100 = 800; one wrong gives 160, two give
    // 80, three give 53; four give 0. A replayed right answer gives 400.
    double points = static_cast<double>(RulesOf(kind).PointsFactor) * itemLength * speed;
    if (wrongCharacters > 0) points /= WrongCharacterDivisor * wrongCharacters;
    if (repeated) points /= 2;
    return static_cast<int>(RoundHalfEven(points));
}

TTrainerAttempt::TTrainerAttempt(TTrainerKind kind, std::vector<std::string> items, int startSpeed)
    : kind_(kind), items_(std::move(items)), startSpeed_(startSpeed), speed_(startSpeed), topSpeed_(startSpeed) {
    if (static_cast<int>(items_.size()) != Rules().Items)
        throw std::invalid_argument("An attempt needs " + std::to_string(Rules().Items) + " items.");
    if (startSpeed < Rules().MinSpeed)
        throw std::invalid_argument("The start speed cannot be below " + std::to_string(Rules().MinSpeed) + ".");
    results_.reserve(items_.size());
}

const std::string& TTrainerAttempt::CurrentItem() const {
    if (Finished()) throw std::logic_error("The attempt has ended.");
    return items_[results_.size()];
}

void TTrainerAttempt::Repeat() {
    if (Finished()) throw std::logic_error("The attempt has ended.");
    repeated_ = true;
}

const TItemResult& TTrainerAttempt::Answer(std::string_view typed) {
    const std::string& item = CurrentItem();
    TItemResult r;
    r.Number = ItemNumber();
    r.Item = item;
    r.Answer = NormalizeAnswer(typed);
    // The item is normalized too, so case and blanks in the stored item affect neither the
    // comparison nor the length scored.
    const std::string sent = NormalizeAnswer(item);
    const TAnswerDiff diff = CompareAnswer(sent, r.Answer);
    r.Marked = diff.Marked;
    r.WrongCharacters = diff.WrongCharacters;
    r.Speed = speed_;
    r.Repeated = repeated_;
    // An empty answer is never right, even against an item that normalizes to nothing.
    r.Right = diff.WrongCharacters == 0 && !r.Answer.empty();
    r.Points = ItemPoints(kind_, static_cast<int>(sent.size()), speed_, diff.WrongCharacters, r.Answer.empty(),
                          repeated_);
    score_ += r.Points;
    if (r.Right) ++right_;
    // A wrong answer to a call sent at 20 cpm leaves the speed at 20; a right word answer at 12
    // wpm raises it to 13.
    speed_ = r.Right ? speed_ + Rules().SpeedStep : std::max(Rules().MinSpeed, speed_ - Rules().SpeedStep);
    // The replay mark covers only the item it was set for.
    repeated_ = false;
    results_.push_back(std::move(r));
    // The speed after the last answer sends nothing, so it is no top speed.
    if (!Finished()) topSpeed_ = std::max(topSpeed_, speed_);
    return results_.back();
}

}  // namespace kelvo
