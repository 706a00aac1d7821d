#include "conditions/static_crashes.h"

#include <algorithm>
#include <cmath>

namespace kelvo {

namespace {

constexpr double CrashesPerSecond = 250;  // inside a burst, at its start
constexpr double UnlikelyInterval = 1e15;  // samples: an event that never comes

struct StaticLevel {
    double ClickStrength, BurstStrength;  // x reference, at the filter's output
    double ShortestBurst, LongestBurst;   // seconds
    double Knee, Ceiling;                 // x reference
};

StaticLevel LevelOf(Static level) {
    if (level == Static::Heavy) return {1.2, 0.9, 0.2, 1.5, 1.6, 2.2};
    return {0.6, 0.5, 0.1, 0.6, 0.9, 1.3};
}

}  // namespace

TStatic::TStatic(Static level, std::uint32_t seed, int sampRate, double toneHz, double bandwidthHz, double reference)
    : random_(seed, Stream::Static), filter_(ReceiverBandPass(toneHz, bandwidthHz, sampRate)) {
    const StaticRates rates = StaticRatesOf(level);
    const StaticLevel l = LevelOf(level);
    clickMean_ = rates.ClicksPerSecond > 0 ? sampRate / rates.ClicksPerSecond : UnlikelyInterval;
    burstMean_ = rates.BurstsPerSecond > 0 ? sampRate / rates.BurstsPerSecond : UnlikelyInterval;
    // An impulse of 1 rings to MeasureImpulse's peak; strengths are set at the filter's output.
    const double ring = MeasureImpulse(filter_).Peak;
    clickStrength_ = l.ClickStrength * reference;
    burstStrength_ = l.BurstStrength * reference;
    clickScale_ = clickStrength_ / ring;
    burstPeak_ = burstStrength_ / ring;
    crashesPerSample_ = CrashesPerSecond / sampRate;
    minBurst_ = l.ShortestBurst * sampRate;
    maxBurst_ = l.LongestBurst * sampRate;
    knee_ = l.Knee * reference;
    ceiling_ = l.Ceiling * reference;
    if (level == Static::Off) ceiling_ = knee_ = 0;
    toClick_ = Interval(clickMean_);
    toBurst_ = Interval(burstMean_);
}

void TStatic::Retune(const BiquadPair& band) {
    for (std::size_t k = 0; k < band.Stages.size(); ++k) {
        Biquad section = band.Stages[k];
        section.z1 = filter_.Stages[k].z1;
        section.z2 = filter_.Stages[k].z2;
        filter_.Stages[k] = section;
    }
    const double ring = MeasureImpulse(band).Peak;
    const double burstShare = burstPeak_ > 0 ? burstScale_ / burstPeak_ : 0;  // the burst now sounding
    clickScale_ = clickStrength_ / ring;
    burstPeak_ = burstStrength_ / ring;
    burstScale_ = burstPeak_ * burstShare;
}

std::int64_t TStatic::Interval(double meanSamples) noexcept {
    const double samples = std::ceil(random_.Exponential(meanSamples));
    return static_cast<std::int64_t>(std::min(samples, UnlikelyInterval));
}

// A burst that starts while another still sounds takes its place: lightning does not queue.
void TStatic::StartBurst() noexcept {
    ++bursts_;
    burstLength_ = std::max<std::int64_t>(1, static_cast<std::int64_t>(random_.Uniform(minBurst_, maxBurst_)));
    burstLeft_ = burstLength_;
    burstInverse_ = 1.0 / static_cast<double>(burstLength_);
    burstScale_ = burstPeak_ * std::exp(random_.Uniform(-1.2, 0));
    toBurst_ = Interval(burstMean_);
}

}  // namespace kelvo
