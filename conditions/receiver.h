#pragma once
// The receiver model: what happens to a keyed signal between the sender's key and the learner's
// ear. Built once per send (or per drill turn) from the band conditions and a seed; then every
// keyed sample goes through Process, which fades it, adds the noise of the receiver's band-pass,
// static and other stations, and scales the sum so that the strongest peak any of them can reach
// together fits in 16 bits (each part has a known ceiling), never louder than the keyed signal
// alone. The fist changes the lengths the keyer asks for before they are shaped.
//
// One thread. Process allocates nothing, takes no lock and does no I/O; the same conditions, seed
// and keyed samples give the same samples.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "conditions/band_conditions.h"
#include "conditions/fading.h"
#include "conditions/filters.h"
#include "conditions/fist.h"
#include "conditions/other_stations.h"
#include "conditions/random.h"
#include "conditions/static_crashes.h"
#include "keying/code_table.h"
#include "keying/tone_shaper.h"
#include "keying/wave_table.h"

namespace kelvo {

// Noise is Gaussian up to NoiseKnee deviations (all but 6 in 100,000 samples) and bent below
// NoiseCeiling beyond.
inline constexpr double NoiseKnee = 4, NoiseCeiling = 5;
inline constexpr double FullScale = 32767;

// What the receiver needs to know of the keyed signal.
struct ReceiverSetup {
    int SampRate = 8000;
    double ToneHz = 800;
    double CharWpm = 14;        // the other stations' speeds are drawn around it
    double MarkAmplitude = 20000;
    const TWaveTable* Wave = nullptr;  // required: a steady mark's power and peak come from it
};

// The setup for a send keyed at these speeds (words per minute) and this tone: the window and
// kelvo-render both build it here, so that they hear the same band.
ReceiverSetup MakeReceiverSetup(int sampRate, double toneHz, double codeWpm, double charWpm, const TWaveTable& wave);

// A steady mark's mean square as keyed at the tone and rate, and its largest magnitude (whole
// sample values).
struct MarkFigures {
    double Power = 0;
    double Peak = 0;
};
MarkFigures MeasureMark(const TWaveTable& wave, double amplitude, double toneHz, int sampRate);

class TReceiver {
public:
    // Throws std::invalid_argument when the band-pass would reach half the sample rate.
    TReceiver(const BandConditions& conditions, std::uint32_t seed, const ReceiverSetup& setup, const TCodeTable& code);
    TReceiver(const TReceiver&) = delete;
    TReceiver& operator=(const TReceiver&) = delete;

    std::int16_t Process(std::int16_t keyed) noexcept {
        if (!changesSound_) return keyed;
        if (at_ == BlockSize) Refill();
        const std::int16_t heard = Heard(keyed, at_);
        ++at_;
        return heard;
    }

    // Process for n samples in a row, out[i] for keyed[i].
    void Process(const std::int16_t* keyed, std::int16_t* out, std::size_t n) noexcept {
        if (!changesSound_) {
            std::copy(keyed, keyed + n, out);
            return;
        }
        for (std::size_t i = 0; i < n;) {
            if (at_ == BlockSize) Refill();
            const int at = at_;
            const std::size_t run = std::min<std::size_t>(n - i, static_cast<std::size_t>(BlockSize - at));
            for (std::size_t k = 0; k < run; ++k) out[i + k] = Heard(keyed[i + k], at + static_cast<int>(k));
            at_ = at + static_cast<int>(run);
            i += run;
        }
    }

    // Moves the receiver to a new tone, as turning the dial would: the band-pass that shapes the
    // noise and static centres on it, the other stations keep their offsets from it, and the
    // levels are worked out afresh. Fading, static and stations go on where they were. Takes
    // effect within BlockSize samples (made before the change). Returns false, and stays where
    // it is, when the band-pass would reach half the sample rate around the new tone.
    bool Retune(double toneHz);
    // The tone the receiver is tuned to.
    double ToneHz() const noexcept { return toneHz_; }

    // The length a note gets from the fist.
    double KeyedLength(double duration, double amplitude, double ditTime) noexcept {
        return fist_.Length(duration, amplitude, ditTime);
    }

    // The factor every sample is multiplied by, and the sum of the ceilings it was set from.
    double Scale() const noexcept { return scale_; }
    double PeakBound() const noexcept { return bound_; }
    double NoiseDeviation() const noexcept { return noiseDeviation_; }
    const TFading& Fader() const noexcept { return fading_; }
    const TOtherStations* Stations() const noexcept { return stations_.get(); }
    const TStatic* StaticCrashes() const noexcept { return static_.get(); }

    // Nothing of the band depends on what is keyed, so it is made a block ahead: each part runs
    // its own loop over the block, which keeps its state in registers, and Process only adds.
    static constexpr int BlockSize = 256;

private:
    // A part that is off stands in the block as a gain of 1 or an addition of 0, which changes no
    // value (at most the sign of a zero, which rounds to the same sample), so one sum serves all.
    std::int16_t Heard(std::int16_t keyed, int at) const noexcept {
        return tone_shaper_detail::ToSample((keyed * gain_[at] + band_[at] + others_[at]) * scale_);
    }
    void Refill() noexcept;
    // The noise's filter and level, and the scale, for a mark of these figures and this band.
    void SetLevels(const MarkFigures& mark, const BiquadPair& band);

    bool changesSound_ = false;
    bool fadingOn_ = false, noiseOn_ = false, staticOn_ = false, stationsOn_ = false;
    TFading fading_;
    TConditionsRandom noiseRandom_;
    BiquadPair noiseFilter_;
    double noiseScale_ = 0, noiseDeviation_ = 0, noiseKnee_ = 0, noiseCeiling_ = 0;
    std::unique_ptr<TStatic> static_;
    std::unique_ptr<TOtherStations> stations_;
    THandKey fist_;
    ReceiverSetup setup_;
    int bandwidthHz_ = 0;
    double snrDb_ = 0, toneHz_ = 0;
    double scale_ = 1, bound_ = 0;
    // The fading gain, the noise and static as the band-pass lets them through, and the other
    // stations, for the samples at_ .. BlockSize - 1.
    int at_ = BlockSize;
    std::array<double, BlockSize> gain_{}, band_{}, others_{};
};

// The message for a bandwidth whose band-pass around the tone reaches half the sample rate, or
// empty when it fits.
std::string BandwidthProblem(int bandwidthHz, double toneHz, int sampRate);

}  // namespace kelvo
