#pragma once
// Hand keying: the lengths a human fist gives the marks and spaces the keyer asks for. "Keyer"
// keeps every length; "Bug" (a semi-automatic key) makes its dits exactly and its dahs and all
// spaces by hand; "Straight" key makes everything by hand. A hand-made length strays from the
// keyer's by a Gaussian amount whose standard deviation is the jitter (in % of a dit), cut off
// symmetrically so that nothing gets shorter than a fifth of its length; the cut leaves the mean
// where it was, and the spread before the cut is widened so that the spread after it is the one set.
//
// Called once per element, not per sample.
#include <array>
#include <cstdint>

#include "conditions/band_conditions.h"
#include "conditions/random.h"

namespace kelvo {

// A hand-made length never strays by more than this share of itself.
inline constexpr double LongestStray = 0.8;

class THandKey {
public:
    THandKey(Fist fist, double jitterPercent, std::uint32_t seed);

    // The length to key for a note the keyer asks for: `amplitude` 0 is a space; a mark no longer
    // than 1.5 dits is a dit.
    double Length(double duration, double amplitude, double ditTime) noexcept;

    bool ChangesTiming() const noexcept { return fist_ != Fist::Keyer && jitter_ > 0; }

private:
    double Stray(double limit, double spread) noexcept;

    TConditionsRandom random_;
    Fist fist_;
    double jitter_;  // share of a dit
    // The spreads before the cut, for the few (limit, spread) pairs a send uses.
    struct Widened {
        double Limit = -1, Spread = -1, Before = 0;
    };
    std::array<Widened, 8> widened_{};
    int nextSlot_ = 0;
};

// The standard deviation of a Gaussian of deviation `before` cut at +-limit.
double CutSpread(double before, double limit);
// The deviation before a cut at +-limit that leaves `after`; `after` must lie below limit / sqrt 3.
double SpreadBeforeCut(double after, double limit);

}  // namespace kelvo
