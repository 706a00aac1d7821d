#pragma once
// Key-down and key-up times for a text keyed by hand, for tests and the decoder bench: each
// element and space may be off its ideal by a Gaussian share of a dit, the dah ratio and the
// spaces may be a learner's own, and the speed may drift evenly from a start to an end speed
// over the text. Seeded, so the same style gives the same times.
// Qt-free, pure.
#include <cstdint>
#include <string_view>
#include <vector>

namespace kelvo {

struct TKeyEdge {
    std::int64_t Sample;
    bool Down;
    bool operator==(const TKeyEdge&) const = default;
};

struct TKeyingStyle {
    double StartWpm = 20;
    double EndWpm = 0;  // 0: the start speed throughout
    double DahDits = 3;
    double ElementSpaceDits = 1;
    double CharSpaceDits = 3;
    double WordSpaceDits = 7;
    // Standard deviation of every element and space, in dits; lengths never go below 0.2 dit.
    double JitterDits = 0;
    unsigned Seed = 1;
};

// Characters without a code are left out; "@" keys the error sign (eight dits); a run of blanks is one word space. The first element
// goes down at `start`.
std::vector<TKeyEdge> KeyText(std::string_view text, const TKeyingStyle& style, int sampleRate,
                              std::int64_t start = 0);

}  // namespace kelvo
