#pragma once
// The level at each frequency of a stretch of sound, for tests that look at what a signal holds away
// from its tone: a 4-term Blackman-Harris window (its own leakage stays 92 dB below a line, far
// under the levels the tests compare) and a radix-2 FFT over the stretch zero-padded to a power
// of two.
#include <cmath>
#include <cstddef>
#include <numbers>
#include <vector>

namespace kelvo::test {

struct FrequencyLevels {
    std::vector<double> Magnitude;  // bins 0 .. size / 2
    double BinHz = 0;               // hertz per bin

    double HzOf(std::size_t bin) const { return static_cast<double>(bin) * BinHz; }
};

// In place, over separate real and imaginary parts of a power-of-two size. Plain arrays of
// doubles keep it quick in the sanitizers' unoptimised builds too.
inline void Fft(std::vector<double>& real, std::vector<double>& imag) {
    const std::size_t n = real.size();
    double* re = real.data();
    double* im = imag.data();
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) {
            const double r = re[i], m = im[i];
            re[i] = re[j];
            im[i] = im[j];
            re[j] = r;
            im[j] = m;
        }
    }
    // Each twiddle from its own angle: a running product would drift over long sizes.
    std::vector<double> cosines(n / 2), sines(n / 2);
    for (std::size_t k = 0; k < n / 2; ++k) {
        const double angle = -2 * std::numbers::pi * static_cast<double>(k) / static_cast<double>(n);
        cosines[k] = std::cos(angle);
        sines[k] = std::sin(angle);
    }
    const double* wr = cosines.data();
    const double* wi = sines.data();
    for (std::size_t half = 1; half < n; half <<= 1) {
        const std::size_t stride = n / (2 * half);
        for (std::size_t start = 0; start < n; start += 2 * half) {
            for (std::size_t k = 0; k < half; ++k) {
                const std::size_t a = start + k, b = a + half;
                const double c = wr[k * stride], d = wi[k * stride];
                const double br = re[b] * c - im[b] * d;
                const double bi = re[b] * d + im[b] * c;
                re[b] = re[a] - br;
                im[b] = im[a] - bi;
                re[a] += br;
                im[a] += bi;
            }
        }
    }
}

inline FrequencyLevels BlackmanHarrisLevels(const std::vector<double>& samples, int sampleRate) {
    constexpr double a0 = 0.35875, a1 = 0.48829, a2 = 0.14128, a3 = 0.01168;
    std::size_t size = 1;
    while (size < samples.size()) size <<= 1;
    std::vector<double> re(size), im(size);
    const double span = static_cast<double>(samples.size() - 1);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const double t = 2 * std::numbers::pi * static_cast<double>(i) / span;
        const double w = a0 - a1 * std::cos(t) + a2 * std::cos(2 * t) - a3 * std::cos(3 * t);
        re[i] = samples[i] * w;
    }
    Fft(re, im);
    FrequencyLevels s;
    s.BinHz = static_cast<double>(sampleRate) / static_cast<double>(size);
    s.Magnitude.resize(size / 2 + 1);
    for (std::size_t k = 0; k < s.Magnitude.size(); ++k) s.Magnitude[k] = std::hypot(re[k], im[k]);
    return s;
}

}  // namespace kelvo::test
