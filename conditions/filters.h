#pragma once
// The small filters of the receiver model, and the soft limit that bounds what they pass on.
#include <array>
#include <cmath>

namespace kelvo {

// One second-order section, transposed direct form II.
struct Biquad {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double z1 = 0, z2 = 0;

    double Step(double x) noexcept {
        const double y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }
    void Reset() noexcept { z1 = z2 = 0; }
    // A filter left to ring down with no input decays into denormal numbers, which cost the CPU
    // a hundred times a normal multiply; far below any audible level its state is set to 0.
    void Quieten() noexcept {
        if (std::fabs(z1) < TinyState && std::fabs(z2) < TinyState) z1 = z2 = 0;
    }
    static constexpr double TinyState = 1e-30;
};

// One section of a ReceiverBandPass pair, stepped as BiquadPair::StepBandPass says.
inline double BandPassSection(Biquad& s, double x) noexcept {
    const double in = s.b0 * x;
    const double y = in + s.z1;
    s.z1 = s.z2 - s.a1 * y;
    s.z2 = -in - s.a2 * y;
    return y;
}

// Two sections in a row: the receiver's band-pass, or the fading's low-pass.
struct BiquadPair {
    std::array<Biquad, 2> Stages;
    double Step(double x) noexcept { return Stages[1].Step(Stages[0].Step(x)); }
    // Step for a pair from ReceiverBandPass, whose sections have b1 = 0 and b2 = -b0: the same
    // values as Step (0 x x adds nothing, and -b0 x x is b2 x x exactly) with two products fewer
    // per section and a shorter chain from one output to the next.
    double StepBandPass(double x) noexcept { return BandPassSection(Stages[1], BandPassSection(Stages[0], x)); }
    void Reset() noexcept {
        for (Biquad& s : Stages) s.Reset();
    }
    void Quieten() noexcept {
        for (Biquad& s : Stages) s.Quieten();
    }
};

// The receiver's filter: a fourth-order band-pass (two equal second-order sections) whose -3 dB
// edges are f1 and f2, f2 - f1 = bandwidth and f1 x f2 = tone^2, each edge pre-warped so that the
// digital filter has them exactly. The upper edge must lie below half the sample rate.
BiquadPair ReceiverBandPass(double toneHz, double bandwidthHz, int sampRate);

// A second-order Butterworth low-pass, for the fading's complex Gaussian process.
Biquad ButterworthLowPass(double cutoffHz, double sampRate);

// The filter's magnitude at a frequency.
double Magnitude(const BiquadPair& filter, double frequencyHz, double sampRate);
double Magnitude(const Biquad& filter, double frequencyHz, double sampRate);

// From the impulse response: the sum of its squares (white noise's power gain), the correlation
// of neighbouring outputs for white input (sum h[n] h[n+1] / sum h[n]^2), and its largest value.
struct ImpulseFigures {
    double PowerGain = 0;
    double LagOneCorrelation = 0;
    double Peak = 0;
};
template <class Filter>
ImpulseFigures MeasureImpulse(Filter filter) {
    filter.Reset();
    ImpulseFigures f;
    double previous = 0, cross = 0, quietRun = 0;
    // Until the response has died away for good: the tail's energy is then far below rounding.
    for (long n = 0; n < 20'000'000; ++n) {
        const double h = filter.Step(n == 0 ? 1.0 : 0.0);
        f.PowerGain += h * h;
        cross += h * previous;
        f.Peak = std::fmax(f.Peak, std::fabs(h));
        previous = h;
        quietRun = h * h < 1e-24 * f.PowerGain ? quietRun + 1 : 0;
        if (quietRun > 1000) break;
    }
    f.LagOneCorrelation = f.PowerGain > 0 ? cross / f.PowerGain : 0;
    return f;
}

// Passes |x| below `knee` unchanged and bends larger values smoothly towards `ceiling`, which
// they never reach: the bound that keeps the sum of everything inside 16 bits.
inline double SoftLimit(double x, double knee, double ceiling) noexcept {
    const double m = std::fabs(x);
    if (m <= knee) return x;
    const double room = ceiling - knee;
    const double bent = knee + room * std::tanh((m - knee) / room);
    return x < 0 ? -bent : bent;
}

}  // namespace kelvo
