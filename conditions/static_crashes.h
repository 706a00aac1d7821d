#pragma once
// Static (QRN): single clicks and bursts of crashes, each a Poisson process of its own, fed as
// impulses of random strength into a copy of the receiver's band-pass, which rings them into the
// ticks and crashes a narrow filter makes of lightning. A burst lasts a random time, its crashes
// dense at first and thinning out; the strongest peaks are bent towards a ceiling that the
// static never reaches, relative to the reference level (a steady mark's peak).
#include <cstdint>

#include "conditions/band_conditions.h"
#include "conditions/filters.h"
#include "conditions/random.h"

namespace kelvo {

class TStatic {
public:
    // `reference`: the peak level the strengths are relative to.
    TStatic(Static level, std::uint32_t seed, int sampRate, double toneHz, double bandwidthHz, double reference);

    // The static as heard: its impulses through its own band-pass, bent below the ceiling.
    double Sample() noexcept {
        const double impulse = Impulse();
        filter_.Quieten();
        return SoftLimit(filter_.Step(impulse), knee_, ceiling_);
    }

    // The impulses alone, scaled for the receiver's band-pass: a receiver that filters noise
    // anyway passes them through the same filter (it is linear) and saves a second one.
    double Impulse() noexcept {
        double impulse = 0;
        if (--toClick_ <= 0) {
            impulse += Signed(clickScale_ * std::exp(random_.Uniform(ClickLogLow, 0)));
            ++clicks_;
            toClick_ = Interval(clickMean_);
        }
        if (--toBurst_ <= 0) StartBurst();
        if (burstLeft_ > 0) {
            const double fade = static_cast<double>(burstLeft_) * burstInverse_;
            if (random_.Uniform() < crashesPerSample_ * fade) impulse += Signed(burstScale_ * fade * random_.Uniform(0.2, 1));
            --burstLeft_;
        }
        return impulse;
    }

    // Adds the next n impulses to out, as n calls of Impulse give them; the quiet stretches
    // between events are stepped over whole.
    void AddImpulses(double* out, int n) noexcept {
        for (int i = 0; i < n;) {
            if (burstLeft_ == 0) {
                std::int64_t quiet = toClick_ < toBurst_ ? toClick_ - 1 : toBurst_ - 1;
                if (quiet > n - i) quiet = n - i;
                if (quiet > 0) {
                    toClick_ -= quiet;
                    toBurst_ -= quiet;
                    i += static_cast<int>(quiet);
                    continue;
                }
            }
            out[i++] += Impulse();
        }
    }

    // Rings the impulses in a band-pass around another tone (state kept), as strong as before.
    void Retune(const BiquadPair& band);

    // The loudest the static can be, and where its bending starts.
    double Ceiling() const noexcept { return ceiling_; }
    double Knee() const noexcept { return knee_; }
    std::int64_t ClicksStarted() const noexcept { return clicks_; }
    std::int64_t BurstsStarted() const noexcept { return bursts_; }

private:
    static constexpr double ClickLogLow = -2.3;  // clicks from a tenth of full strength up
    double Signed(double v) noexcept { return (random_.Next() & 1) ? v : -v; }
    std::int64_t Interval(double meanSamples) noexcept;
    void StartBurst() noexcept;

    TConditionsRandom random_;
    BiquadPair filter_;
    double clickMean_ = 0, burstMean_ = 0;  // mean samples between events
    double clickStrength_ = 0, burstStrength_ = 0;  // at the filter's output
    double clickScale_ = 0, burstPeak_ = 0, burstScale_ = 0;
    double crashesPerSample_ = 0;
    double minBurst_ = 0, maxBurst_ = 0;  // samples
    double knee_ = 0, ceiling_ = 0;
    std::int64_t toClick_ = 0, toBurst_ = 0, burstLeft_ = 0, burstLength_ = 1;
    double burstInverse_ = 1;
    std::int64_t clicks_ = 0, bursts_ = 0;
};

}  // namespace kelvo
