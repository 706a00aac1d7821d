#pragma once
// The receiver model's random numbers: xoshiro256** seeded through splitmix64, written out so
// that one seed gives the same sounds with every compiler and library. Each part of the model
// (noise, fading, static, other stations, the fist) draws from its own stream, so changing one
// setting or the text keyed leaves the others' draws as they were.
#include <cmath>
#include <cstdint>
#include <numbers>

namespace kelvo {

enum class Stream : std::uint64_t { Noise = 1, Fading, Static, Stations, Fist };

class TConditionsRandom {
public:
    TConditionsRandom(std::uint32_t seed, Stream stream) noexcept {
        std::uint64_t x = (static_cast<std::uint64_t>(seed) << 8) ^ static_cast<std::uint64_t>(stream);
        for (auto& s : state_) s = SplitMix(x);
    }

    std::uint64_t Next() noexcept {
        const std::uint64_t result = Rotl(state_[1] * 5, 7) * 9;
        const std::uint64_t t = state_[1] << 17;
        state_[2] ^= state_[0];
        state_[3] ^= state_[1];
        state_[1] ^= state_[2];
        state_[0] ^= state_[3];
        state_[2] ^= t;
        state_[3] = Rotl(state_[3], 45);
        return result;
    }

    // 0 <= u < 1 with 53 bits.
    double Uniform() noexcept { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }
    double Uniform(double low, double high) noexcept { return low + (high - low) * Uniform(); }
    // 0 .. n - 1.
    int Below(int n) noexcept { return static_cast<int>(Uniform() * n); }

    // Zero mean, unit variance, and never beyond +-BoundedGaussianLimit: the sum of four uniforms
    // (16 bits each, from one draw). Through any filter it is as Gaussian as the filter's memory
    // is long, and a bound on it bounds what comes out.
    double BoundedGaussian() noexcept {
        const std::uint64_t r = Next();
        // The four 16-bit parts added two at a time in the two 32-bit halves, then the halves.
        constexpr std::uint64_t Low16 = 0x0000FFFF0000FFFFULL;
        const std::uint64_t pairs = (r & Low16) + ((r >> 16) & Low16);
        const double sum = static_cast<double>((pairs & 0xFFFFFFFF) + (pairs >> 32));
        // Each part is uniform on 0..65535, mean 32767.5, variance (65536^2 - 1) / 12.
        return (sum - 4 * 32767.5) * BoundedGaussianScale;
    }

    // A true Gaussian (Box-Muller), for the few draws per element or per event.
    double Gaussian() noexcept {
        const double u1 = 1 - Uniform();  // in (0, 1]
        const double u2 = Uniform();
        return std::sqrt(-2 * std::log(u1)) * std::cos(2 * std::numbers::pi * u2);
    }

    // Exponentially distributed with the given mean.
    double Exponential(double mean) noexcept { return -mean * std::log(1 - Uniform()); }

    static constexpr double BoundedGaussianScale = 1 / 37837.22723720648;  // 1 / sqrt(4 (65536^2 - 1) / 12)
    static constexpr double BoundedGaussianLimit = 4 * 32767.5 * BoundedGaussianScale;

private:
    static std::uint64_t Rotl(std::uint64_t x, int k) noexcept { return (x << k) | (x >> (64 - k)); }
    static std::uint64_t SplitMix(std::uint64_t& x) noexcept {
        std::uint64_t z = (x += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    std::uint64_t state_[4];
};

}  // namespace kelvo
