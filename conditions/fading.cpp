#include "conditions/fading.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kelvo {

double FadeRate(const Biquad& lowPass, double updateRate) {
    const ImpulseFigures f = MeasureImpulse(lowPass);
    return std::sqrt(2 * (1 - f.LagOneCorrelation) / std::numbers::pi) * updateRate / std::numbers::e;
}

TFading::TFading(Fading kind, std::uint32_t seed, int sampRate) : random_(seed, Stream::Fading) {
    on_ = kind != Fading::Off;
    if (!on_) return;
    samplesPerUpdate_ = std::max(1, static_cast<int>(std::lround(sampRate / FadingUpdatesPerSecond)));
    const double updateRate = static_cast<double>(sampRate) / samplesPerUpdate_;
    const RateRange range = FadingRates(kind);
    // Spread evenly on a log scale: a send is as likely slow within its kind as quick.
    rate_ = range.Low * std::pow(range.High / range.Low, random_.Uniform());
    // The crossing rate grows almost in proportion to the cutoff; a few corrections make it exact.
    cutoff_ = rate_;
    for (int i = 0; i < 6; ++i)
        cutoff_ = std::min(updateRate / 4, cutoff_ * rate_ / FadeRate(ButterworthLowPass(cutoff_, updateRate), updateRate));
    inPhase_ = quadrature_ = ButterworthLowPass(cutoff_, updateRate);
    const ImpulseFigures f = MeasureImpulse(inPhase_);
    scale_ = 1 / std::sqrt(2 * f.PowerGain);
    // Start in the middle of the process rather than from rest: run it for ten of its time
    // constants first.
    const long warmUp = static_cast<long>(10 * updateRate / (2 * std::numbers::pi * cutoff_)) + 1;
    for (long i = 0; i < warmUp; ++i) NextRawGain();
    target_ = SoftLimit(NextRawGain(), RayleighKnee, FadingCeiling);
    gain_ = target_;
}

double TFading::NextRawGain() noexcept {
    const double i = inPhase_.Step(random_.BoundedGaussian());
    const double q = quadrature_.Step(random_.BoundedGaussian());
    return scale_ * std::sqrt(i * i + q * q);
}

void TFading::Update() noexcept {
    countdown_ = samplesPerUpdate_;
    if (!on_) {
        step_ = 0;
        return;
    }
    gain_ = target_;
    target_ = SoftLimit(NextRawGain(), RayleighKnee, FadingCeiling);
    step_ = (target_ - gain_) / samplesPerUpdate_;
}

}  // namespace kelvo
