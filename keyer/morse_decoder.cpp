#include "keyer/morse_decoder.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>

#include "keyer/paddle_keyer.h"
#include "keying/code_table.h"

namespace kelvo {

namespace {

constexpr double DahDits = 3;
constexpr double CharEndUnits = 2;
constexpr double WordEndUnits = 5;
// Above the recent character spaces: the word threshold for long character spaces.
constexpr double WordAboveCharUnits = 2;
constexpr std::size_t RecentSpaces = 9;
constexpr std::size_t RecentSpacesNeeded = 3;
// A silence this long is a pause, not a measure of the learner's spacing.
constexpr double PauseUnits = 30;
constexpr double PauseDits = 14;
// How far each element moves its own estimate, and the other one.
constexpr double Adapt = 0.25;
constexpr double AdaptOther = Adapt / 3;
// Marks of one character fall plainly into short and long ones when two neighbours in length
// differ by this factor.
constexpr double PlainSplit = 1.8;
// A split of the character's own marks overrides the estimates when its short and its long marks
// are both this far from them, the same way: the speed has jumped.
constexpr double JumpFactor = 1.6;
// Marks all of one kind whose length against the spaces inside the character says otherwise.
constexpr double DahsAgainstSpaces = 2.2;
constexpr double DitsAgainstSpaces = 1.6;
// A mark this many dahs long says the speed has dropped.
constexpr double SlowdownDahs = 2;

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The lower third of the recent spaces between characters: the character spaces, even where
// short words make nearly half of them word spaces.
double LowerThird(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 3];
}

double Mean(const std::vector<double>& values) {
    return std::accumulate(values.begin(), values.end(), 0.0) / static_cast<double>(values.size());
}

// The threshold between the plainly short and long marks, or 0 when they are not plain.
double SplitOf(std::vector<double> marks) {
    if (marks.size() < 2) return 0;
    std::sort(marks.begin(), marks.end());
    double best = 0;
    double threshold = 0;
    for (std::size_t i = 0; i + 1 < marks.size(); ++i) {
        const double ratio = marks[i + 1] / marks[i];
        if (ratio > best) {
            best = ratio;
            threshold = std::sqrt(marks[i] * marks[i + 1]);
        }
    }
    return best >= PlainSplit ? threshold : 0;
}

const std::map<std::string, char>& PatternTable() {
    static const std::map<std::string, char> table = [] {
        TCodeTable codes;
        codes.CodeTableInitialize();
        std::map<std::string, char> t;
        // Letters and digits first, so that they keep a pattern they share; '@' is the sender's
        // run of dits, not a character anyone keys.
        const std::string order = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789=.,?/+:;*";
        for (const char c : order) {
            const std::string pattern = codes.LookupCode(std::string(1, c));
            if (!pattern.empty()) t.emplace(pattern, c);
        }
        return t;
    }();
    return table;
}

}  // namespace

double TDecoderEstimates::Wpm() const { return Known && Unit() > 0 ? DitSeconds(1) / Unit() : 0; }

char CharacterOfPattern(const std::string& pattern) {
    const auto& table = PatternTable();
    const auto found = table.find(pattern);
    return found == table.end() ? NoCharacterMark : found->second;
}

TMorseDecoder::TMorseDecoder(int sampleRate) : Rate(sampleRate) {
    Est.Dit = DitSeconds(DecoderStartWpm);
    Est.Dah = DahDits * Est.Dit;
}

void TMorseDecoder::Clear() {
    Text_.clear();
    Intervals_.clear();
    Decoded = 0;
    Marks.clear();
    Gaps.clear();
    WordOpen = false;
    Started = false;
    SpaceAt = std::string::npos;
    Provisional.clear();
}

void TMorseDecoder::KeyDown(std::int64_t sample) {
    if (Down) return;
    Advance(sample);
    const double gap = Seconds(sample - UpAt);
    if (!Marks.empty()) {
        Gaps.push_back(gap);
    } else if (Started) {
        const double unit = Est.Unit();
        const bool word = gap >= WordThreshold();
        if (SpaceAt != std::string::npos && RecentCharSpaces.size() < RecentSpacesNeeded)
            Provisional.push_back({SpaceAt, gap});
        if (gap < PauseUnits * unit) {
            RecentCharSpaces.push_back(gap / unit);
            if (RecentCharSpaces.size() > RecentSpaces) RecentCharSpaces.erase(RecentCharSpaces.begin());
            if (RecentCharSpaces.size() == RecentSpacesNeeded) {
                // The spaces written before any character space was measured are judged again:
                // long character spaces (Farnsworth) were taken for word spaces.
                const double threshold = WordThreshold();
                for (auto p = Provisional.rbegin(); p != Provisional.rend(); ++p)
                    if (p->second < threshold && p->first < Text_.size() && Text_[p->first] == ' ')
                        Text_.erase(p->first, 1);
                Provisional.clear();
            }
        }
        if (gap < PauseDits * Est.Dit)
            Intervals_.push_back({word ? TKeyedKind::WordSpace : TKeyedKind::CharSpace, gap, Est.Dit});
    }
    SpaceAt = std::string::npos;
    Started = true;
    Down = true;
    DownAt = sample;
}

void TMorseDecoder::KeyUp(std::int64_t sample) {
    if (!Down) return;
    Down = false;
    UpAt = sample;
    const double mark = Seconds(sample - DownAt);
    Marks.push_back(mark);
    if (Est.Known && mark > SlowdownDahs * Est.Dah) {
        // Far longer than any dah so far: the learner has slowed right down. It is a dah at the
        // new speed, and the spaces of this character are judged by that at once.
        Est.Dah = mark;
        Est.Dit = mark / DahDits;
    }
}

double TMorseDecoder::CharEndThreshold(double unit) const {
    double threshold = CharEndUnits * unit;
    // Halfway between an element space and the learner's own character space, when that is long.
    if (Est.Known && RecentCharSpaces.size() >= RecentSpacesNeeded)
        threshold = std::max(threshold, (Est.Dit + LowerThird(RecentCharSpaces) * unit) / 2);
    return threshold;
}

double TMorseDecoder::WordThreshold() const {
    const double unit = Est.Unit();
    double threshold = WordEndUnits * unit;
    if (RecentCharSpaces.size() >= RecentSpacesNeeded)
        threshold = std::max(threshold, (LowerThird(RecentCharSpaces) + WordAboveCharUnits) * unit);
    return threshold;
}

void TMorseDecoder::Advance(std::int64_t sample) {
    if (Down || !Started) return;
    const double gap = Seconds(sample - UpAt);
    if (!Marks.empty()) {
        double reference = Est.Unit();
        if (!Est.Known) {
            // Nothing learnt yet: the shortest element or space of this character is the guess.
            reference = *std::min_element(Marks.begin(), Marks.end());
            for (const double g : Gaps) reference = std::min(reference, g);
        }
        if (gap >= CharEndThreshold(reference)) EndCharacter();
    }
    if (WordOpen && Marks.empty() && gap >= WordThreshold()) {
        SpaceAt = Text_.size();
        Text_ += ' ';
        WordOpen = false;
    }
}

void TMorseDecoder::Learn(bool dah, double seconds) {
    const double dit = Est.Dit;
    const double dahNow = Est.Dah;
    if (dah) {
        Est.Dah += Adapt * (seconds - dahNow);
        Est.Dit += AdaptOther * (seconds * dit / dahNow - dit);
    } else {
        Est.Dit += Adapt * (seconds - dit);
        Est.Dah += AdaptOther * (seconds * dahNow / dit - dahNow);
    }
}

bool TMorseDecoder::Jumped(double split) const {
    std::vector<double> shorter;
    std::vector<double> longer;
    for (const double m : Marks) (m < split ? shorter : longer).push_back(m);
    // Both kinds of mark and the spaces between them must have moved the same way.
    const double dit = Mean(shorter) / Est.Dit;
    const double dah = Mean(longer) / Est.Dah;
    const double space = Median(Gaps) / Est.Dit;
    return (dit > JumpFactor && dah > JumpFactor && space > JumpFactor) ||
           (dit * JumpFactor < 1 && dah * JumpFactor < 1 && space * JumpFactor < 1);
}

void TMorseDecoder::EndCharacter() {
    const double split = SplitOf(Marks);
    const double gapDit = Gaps.empty() ? 0 : Median(Gaps);
    double threshold = Est.DahThreshold();
    if (split > 0 && (!Est.Known || Jumped(split))) {
        threshold = split;
    } else if (split == 0 && gapDit > 0) {
        // All marks of one kind: the spaces inside the character say which when the estimates
        // are unknown, or when they and the marks both disagree with the estimates by a jump.
        const double mean = Mean(Marks);
        const bool dahsByEstimate = mean >= threshold;
        if (!Est.Known)
            threshold = mean >= 2 * gapDit ? 0 : mean * 2;
        else if (!dahsByEstimate && mean >= DahsAgainstSpaces * gapDit && gapDit * JumpFactor < Est.Dit &&
                 mean * JumpFactor < Est.Dah)
            threshold = 0;
        else if (dahsByEstimate && mean < DitsAgainstSpaces * gapDit && gapDit > JumpFactor * Est.Dit &&
                 mean > JumpFactor * Est.Dit)
            threshold = mean * 2;
    }
    const bool jumped = Est.Known && threshold != Est.DahThreshold();
    std::string pattern;
    std::vector<double> dits;
    std::vector<double> dahs;
    for (std::size_t i = 0; i < Marks.size(); ++i) {
        const bool dah = Marks[i] >= threshold;
        pattern += dah ? '3' : '1';
        (dah ? dahs : dits).push_back(Marks[i]);
    }
    if (!Est.Known || jumped) {
        // The first character, or the first after a jump in speed, sets the estimates outright.
        if (!dits.empty()) Est.Dit = Mean(dits);
        Est.Dah = dahs.empty() ? DahDits * Est.Dit : Mean(dahs);
        if (dits.empty()) Est.Dit = Est.Dah / DahDits;
        Est.Known = true;
    }
    // Before anything was known the character may have ended late (a first dah gave the only
    // guess): spaces inside it that are character spaces by the estimates now split it.
    const double unit = Est.Unit();
    std::string piece;
    for (std::size_t i = 0; i < Marks.size(); ++i) {
        const bool dah = pattern[i] == '3';
        Intervals_.push_back({dah ? TKeyedKind::Dah : TKeyedKind::Dit, Marks[i], Est.Dit});
        piece += pattern[i];
        if (i < Gaps.size()) {
            const bool split = Gaps[i] >= CharEndThreshold(unit);
            Intervals_.push_back({split ? TKeyedKind::CharSpace : TKeyedKind::ElementSpace, Gaps[i], Est.Dit});
            if (split) {
                Emit(piece);
                piece.clear();
            }
        }
        Learn(dah, Marks[i]);
    }
    Marks.clear();
    Gaps.clear();
    Emit(piece);
}

void TMorseDecoder::Emit(const std::string& pattern) {
    if (pattern.size() >= ErrorSignDits && pattern.find('3') == std::string::npos) {
        // The error sign: the word under way goes, or the one just ended.
        if (!WordOpen)
            while (!Text_.empty() && Text_.back() == ' ') Text_.pop_back();
        const std::size_t space = Text_.rfind(' ');
        Text_.erase(space == std::string::npos ? 0 : space + 1);
        Provisional.clear();
        WordOpen = false;
        return;
    }
    Text_ += CharacterOfPattern(pattern);
    ++Decoded;
    WordOpen = true;
}

}  // namespace kelvo
