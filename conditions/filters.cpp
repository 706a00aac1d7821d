#include "conditions/filters.h"

#include <complex>
#include <numbers>

namespace kelvo {

namespace {

// The cascade of two equal second-order band-passes is 3 dB down where each section is
// 1.5 dB down: there |(w0^2 - w^2) / (B w)| = sqrt(sqrt 2 - 1).
const double SectionWidening = 1 / std::sqrt(std::sqrt(2.0) - 1);

std::complex<double> Response(const Biquad& s, double frequencyHz, double sampRate) {
    const std::complex<double> z1 = std::polar(1.0, -2 * std::numbers::pi * frequencyHz / sampRate);
    const std::complex<double> z2 = z1 * z1;
    return (s.b0 + s.b1 * z1 + s.b2 * z2) / (1.0 + s.a1 * z1 + s.a2 * z2);
}

}  // namespace

BiquadPair ReceiverBandPass(double toneHz, double bandwidthHz, int sampRate) {
    const double f2 = (bandwidthHz + std::sqrt(bandwidthHz * bandwidthHz + 4 * toneHz * toneHz)) / 2;
    const double f1 = toneHz * toneHz / f2;
    const double w1 = std::tan(std::numbers::pi * f1 / sampRate);
    const double w2 = std::tan(std::numbers::pi * f2 / sampRate);
    const double centre2 = w1 * w2;
    const double width = (w2 - w1) * SectionWidening;
    // H(s) = width s / (s^2 + width s + centre2) through s = (1 - 1/z) / (1 + 1/z).
    const double a0 = 1 + width + centre2;
    Biquad s;
    s.b0 = width / a0;
    s.b1 = 0;
    s.b2 = -width / a0;
    s.a1 = 2 * (centre2 - 1) / a0;
    s.a2 = (1 - width + centre2) / a0;
    BiquadPair pair;
    pair.Stages = {s, s};
    return pair;
}

Biquad ButterworthLowPass(double cutoffHz, double sampRate) {
    const double w = std::tan(std::numbers::pi * cutoffHz / sampRate);
    const double q = std::numbers::sqrt2;  // 1 / Q of a Butterworth section
    const double a0 = 1 + q * w + w * w;
    Biquad s;
    s.b0 = w * w / a0;
    s.b1 = 2 * s.b0;
    s.b2 = s.b0;
    s.a1 = 2 * (w * w - 1) / a0;
    s.a2 = (1 - q * w + w * w) / a0;
    return s;
}

double Magnitude(const Biquad& filter, double frequencyHz, double sampRate) {
    return std::abs(Response(filter, frequencyHz, sampRate));
}

double Magnitude(const BiquadPair& filter, double frequencyHz, double sampRate) {
    return Magnitude(filter.Stages[0], frequencyHz, sampRate) * Magnitude(filter.Stages[1], frequencyHz, sampRate);
}

}  // namespace kelvo
