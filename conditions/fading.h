#pragma once
// Fading (QSB): complex Gaussian noise, low-pass filtered to the fading bandwidth, its magnitude
// the signal's gain (Rayleigh distributed, mean square 1). The gain is worked out about every
// millisecond and interpolated in between, so that it never steps. A send draws its own rate
// from the chosen kind's range; the filter's cutoff is set so that the gain falls through its
// mean level (1) that many times per second on average (Rice's formula for the envelope).
//
// Above RayleighKnee the gain is bent smoothly towards FadingCeiling: the loudest swell is then
// known in advance (the gain passes the knee 0.2 % of the time).
#include <cstdint>

#include "conditions/band_conditions.h"
#include "conditions/filters.h"
#include "conditions/random.h"

namespace kelvo {

inline constexpr double RayleighKnee = 2.5;
inline constexpr double FadingCeiling = 3.5;
inline constexpr double FadingUpdatesPerSecond = 1000;

class TFading {
public:
    // Off is a steady gain of 1.
    TFading(Fading kind, std::uint32_t seed, int sampRate);

    double Gain() noexcept {
        if (countdown_ == 0) Update();
        --countdown_;
        const double g = gain_;
        gain_ += step_;
        return g;
    }

    // The next n gains, as n calls of Gain give them.
    void Fill(double* out, int n) noexcept {
        for (int i = 0; i < n;) {
            if (countdown_ == 0) Update();
            const int run = countdown_ < n - i ? countdown_ : n - i;
            double g = gain_;
            const double step = step_;
            for (int k = 0; k < run; ++k) {
                out[i + k] = g;
                g += step;
            }
            gain_ = g;
            countdown_ -= run;
            i += run;
        }
    }

    // The rate this send drew, in fades per second, and the filter cutoff that gives it.
    double Rate() const noexcept { return rate_; }
    double CutoffHz() const noexcept { return cutoff_; }
    int SamplesPerUpdate() const noexcept { return samplesPerUpdate_; }
    // The gain at the next update point, before the limit: for the statistics of the process.
    double NextRawGain() noexcept;

private:
    void Update() noexcept;

    TConditionsRandom random_;
    Biquad inPhase_, quadrature_;
    double scale_ = 1;  // makes the mean square of the raw gain 1
    double rate_ = 0, cutoff_ = 0;
    int samplesPerUpdate_ = 1;
    int countdown_ = 0;
    double gain_ = 1, step_ = 0, target_ = 1;
    bool on_ = false;
};

// Rice's envelope level-crossing rate at the mean-square level for white noise through
// `lowPass` at `updateRate`: sqrt(2 (1 - r1) / pi) x updateRate / e, r1 the lag-one correlation.
double FadeRate(const Biquad& lowPass, double updateRate);

}  // namespace kelvo
