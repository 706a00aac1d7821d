#include "conditions/fist.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kelvo {

namespace {
constexpr double GaussianCut = 3;  // deviations: where the cut lies when the length allows
}  // namespace

double CutSpread(double before, double limit) {
    if (!(before > 0)) return 0;
    const double a = limit / before;
    const double density = std::exp(-a * a / 2) / std::sqrt(2 * std::numbers::pi);
    const double inside = std::erf(a / std::numbers::sqrt2);
    return before * std::sqrt(std::max(0.0, 1 - 2 * a * density / inside));
}

double SpreadBeforeCut(double after, double limit) {
    // The cut spread grows with the spread before it, towards limit / sqrt 3 (a uniform spread).
    double low = after, high = after;
    while (CutSpread(high, limit) < after && high < 1e6 * limit) high *= 2;
    for (int i = 0; i < 100; ++i) {
        const double mid = (low + high) / 2;
        (CutSpread(mid, limit) < after ? low : high) = mid;
    }
    return (low + high) / 2;
}

THandKey::THandKey(Fist fist, double jitterPercent, std::uint32_t seed)
    : random_(seed, Stream::Fist), fist_(fist), jitter_(jitterPercent / 100) {}

double THandKey::Stray(double limit, double spread) noexcept {
    Widened* slot = nullptr;
    for (Widened& w : widened_)
        if (w.Limit == limit && w.Spread == spread) slot = &w;
    if (!slot) {
        slot = &widened_[nextSlot_];
        nextSlot_ = (nextSlot_ + 1) % static_cast<int>(widened_.size());
        *slot = {limit, spread, SpreadBeforeCut(spread, limit)};
    }
    for (;;) {
        const double z = slot->Before * random_.Gaussian();
        if (std::fabs(z) <= limit) return z;
    }
}

double THandKey::Length(double duration, double amplitude, double ditTime) noexcept {
    if (!ChangesTiming() || !(duration > 0) || !(ditTime > 0)) return duration;
    const bool dit = amplitude != 0 && duration <= 1.5 * ditTime;
    if (fist_ == Fist::Bug && dit) return duration;
    const double spread = jitter_ * ditTime;
    // The widest cut that the spread allows, but never one that could make the length vanish.
    const double limit = std::min(LongestStray * duration, GaussianCut * spread * 1.05);
    return duration + Stray(limit, std::min(spread, 0.999 * limit / std::sqrt(3.0)));
}

}  // namespace kelvo
