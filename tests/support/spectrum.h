#pragma once
// The magnitude spectrum of a stretch of sound, for tests that look at what a signal holds away
// from its tone: a 4-term Blackman-Harris window (its own leakage stays 92 dB below a line, far
// under the levels the tests compare) and a radix-2 FFT over the stretch zero-padded to a power
// of two.
#include <cmath>
#include <complex>
#include <cstddef>
#include <numbers>
#include <utility>
#include <vector>

namespace kelvo::test {

struct Spectrum {
    std::vector<double> Magnitude;  // bins 0 .. size / 2
    double BinHz = 0;               // hertz per bin

    double HzOf(std::size_t bin) const { return static_cast<double>(bin) * BinHz; }
};

inline void Fft(std::vector<std::complex<double>>& x) {
    const std::size_t n = x.size();
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(x[i], x[j]);
    }
    // Each twiddle from its own angle: a running product would drift over long sizes.
    std::vector<std::complex<double>> twiddle(n / 2);
    for (std::size_t k = 0; k < n / 2; ++k)
        twiddle[k] = std::polar(1.0, -2 * std::numbers::pi * static_cast<double>(k) / static_cast<double>(n));
    for (std::size_t len = 2; len <= n; len <<= 1) {
        const std::size_t stride = n / len;
        for (std::size_t start = 0; start < n; start += len) {
            for (std::size_t k = 0; k < len / 2; ++k) {
                const std::complex<double> a = x[start + k];
                const std::complex<double> b = x[start + k + len / 2] * twiddle[k * stride];
                x[start + k] = a + b;
                x[start + k + len / 2] = a - b;
            }
        }
    }
}

inline Spectrum BlackmanHarrisSpectrum(const std::vector<double>& samples, int sampleRate) {
    constexpr double a0 = 0.35875, a1 = 0.48829, a2 = 0.14128, a3 = 0.01168;
    std::size_t size = 1;
    while (size < samples.size()) size <<= 1;
    std::vector<std::complex<double>> x(size);
    const double span = static_cast<double>(samples.size() - 1);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const double t = 2 * std::numbers::pi * static_cast<double>(i) / span;
        const double w = a0 - a1 * std::cos(t) + a2 * std::cos(2 * t) - a3 * std::cos(3 * t);
        x[i] = samples[i] * w;
    }
    Fft(x);
    Spectrum s;
    s.BinHz = static_cast<double>(sampleRate) / static_cast<double>(size);
    s.Magnitude.resize(size / 2 + 1);
    for (std::size_t k = 0; k < s.Magnitude.size(); ++k) s.Magnitude[k] = std::abs(x[k]);
    return s;
}

}  // namespace kelvo::test
