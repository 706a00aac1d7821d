#include "conditions/receiver.h"

#include "keying/keyer.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace kelvo {

ReceiverSetup MakeReceiverSetup(int sampRate, double toneHz, double codeWpm, double charWpm, const TWaveTable& wave) {
    ReceiverSetup s;
    s.SampRate = sampRate;
    s.ToneHz = toneHz;
    // Characters go at the faster of the two speeds (Farnsworth timing only stretches the gaps).
    s.CharWpm = std::max(codeWpm, charWpm);
    s.MarkAmplitude = MarkAmplitude;
    s.Wave = &wave;
    return s;
}

MarkFigures MeasureMark(const TWaveTable& wave, double amplitude, double toneHz, int sampRate) {
    MarkFigures f;
    double peak = 0;
    for (const double v : wave) peak = std::max(peak, std::fabs(v));
    // Keyed samples are rounded, so the largest one may lie half a step above the exact peak.
    f.Peak = std::ceil(amplitude * peak);
    // The power of the samples a mark actually is: the shaper reads the table without
    // interpolation, so a waveform with harmonics near half the sample rate keys other values
    // than the table's own mean square. One second of steps, as the shaper takes them.
    double phase = 0, sum = 0;
    const double increment = WaveTableSize * toneHz / sampRate;
    for (int i = 0; i < sampRate; ++i) {
        const double v = wave[static_cast<int>(phase)];
        sum += v * v;
        phase = tone_shaper_detail::AdvancePhase(phase, increment);
    }
    f.Power = amplitude * amplitude * sum / sampRate;
    return f;
}

// The same sums in the same order as one sample at a time, each part drawing from its own stream:
// the block changes when the work is done, not the sound.
void TReceiver::Refill() noexcept {
    at_ = 0;
    if (fadingOn_) fading_.Fill(gain_.data(), BlockSize);
    if (noiseOn_) {
        // Local copies: the compiler cannot keep members in registers while it writes doubles
        // that might be them.
        TConditionsRandom random = noiseRandom_;
        const double scale = noiseScale_, knee = noiseKnee_, ceiling = noiseCeiling_;
        for (double& in : band_) in = random.BoundedGaussian() * scale;
        noiseRandom_ = random;
        if (staticOn_) static_->AddImpulses(band_.data(), BlockSize);
        BiquadPair filter = noiseFilter_;
        for (double& in : band_) in = SoftLimit(filter.StepBandPass(in), knee, ceiling);
        noiseFilter_ = filter;
    } else if (staticOn_) {
        for (double& v : band_) v = static_->Sample();
    }
    if (stationsOn_) stations_->Fill(others_.data(), BlockSize);
}

std::string BandwidthProblem(int bandwidthHz, double toneHz, int sampRate) {
    if (UpperBandEdgeHz(toneHz, bandwidthHz) < sampRate / 2.0) return {};
    const int widest = WidestBandwidthHz(toneHz, sampRate);
    const std::string rate = std::to_string(sampRate) + " samples per second";
    const std::string tone = std::to_string(static_cast<long>(std::lround(toneHz)));
    std::string text = "a " + std::to_string(bandwidthHz) + " Hz band-pass around the " + tone +
                       " Hz tone reaches past half the sample rate (" + std::to_string(sampRate / 2) + " Hz at " +
                       rate + "): ";
    if (widest >= MinBandwidthHz) return text + "at most " + std::to_string(widest) + " Hz fits";
    return text + "no bandwidth from " + std::to_string(MinBandwidthHz) + " Hz up fits; lower the tone";
}

TReceiver::TReceiver(const BandConditions& c, std::uint32_t seed, const ReceiverSetup& setup, const TCodeTable& code)
    : fading_(c.Qsb, seed, setup.SampRate), noiseRandom_(seed, Stream::Noise), fist_(c.Keying, c.JitterPercent, seed),
      setup_(setup), bandwidthHz_(c.BandwidthHz), snrDb_(c.SnrDb.value_or(0)), toneHz_(setup.ToneHz) {
    changesSound_ = c.ChangesSound();
    gain_.fill(1);  // the parts that are off stay so
    if (!changesSound_) return;
    if (!setup.Wave) throw std::invalid_argument("the receiver needs the keyed waveform");
    const std::string problem = BandwidthProblem(c.BandwidthHz, setup.ToneHz, setup.SampRate);
    if (!problem.empty()) throw std::invalid_argument(problem);

    const MarkFigures mark = MeasureMark(*setup.Wave, setup.MarkAmplitude, setup.ToneHz, setup.SampRate);
    // Static and other stations are as strong as they are against a mark; a silent waveform
    // still gets them at the mark's amplitude.
    const double reference = mark.Peak > 0 ? mark.Peak : setup.MarkAmplitude;
    const BiquadPair band = ReceiverBandPass(setup.ToneHz, c.BandwidthHz, setup.SampRate);

    fadingOn_ = c.Qsb != Fading::Off;
    noiseOn_ = c.SnrDb.has_value();
    staticOn_ = c.Qrn != Static::Off;
    if (staticOn_)
        static_ = std::make_unique<TStatic>(c.Qrn, seed, setup.SampRate, setup.ToneHz, c.BandwidthHz, reference);
    stationsOn_ = c.Qrm > 0;
    if (stationsOn_) {
        TStation::Setup s;
        s.SampRate = setup.SampRate;
        s.ToneHz = setup.ToneHz;
        s.WantedWpm = setup.CharWpm;
        s.Reference = reference;
        s.Filter = &band;
        stations_ = std::make_unique<TOtherStations>(c.Qrm, seed, s, code);
    }
    SetLevels(mark, band);
}

void TReceiver::SetLevels(const MarkFigures& mark, const BiquadPair& band) {
    double bound = mark.Peak * (fadingOn_ ? FadingCeiling : 1);
    if (noiseOn_) {
        // The new coefficients with the state the noise has reached.
        for (std::size_t k = 0; k < band.Stages.size(); ++k) {
            Biquad section = band.Stages[k];
            section.z1 = noiseFilter_.Stages[k].z1;
            section.z2 = noiseFilter_.Stages[k].z2;
            noiseFilter_.Stages[k] = section;
        }
        noiseDeviation_ = std::sqrt(mark.Power / std::pow(10, snrDb_ / 10));
        noiseScale_ = noiseDeviation_ / std::sqrt(MeasureImpulse(band).PowerGain);
        noiseKnee_ = NoiseKnee * noiseDeviation_;
        noiseCeiling_ = NoiseCeiling * noiseDeviation_;
        bound += noiseCeiling_;
    }
    if (staticOn_) {
        bound += static_->Ceiling();
        // With noise, the static goes through the noise's filter, and the limits add.
        if (noiseOn_) {
            noiseKnee_ += static_->Knee();
            noiseCeiling_ += static_->Ceiling();
        }
    }
    if (stationsOn_) bound += stations_->Peak();
    bound_ = bound;
    scale_ = bound > FullScale ? FullScale / bound : 1;
}

bool TReceiver::Retune(double toneHz) {
    if (toneHz == toneHz_) return true;
    if (!changesSound_) {
        toneHz_ = toneHz;
        return true;
    }
    if (!BandwidthProblem(bandwidthHz_, toneHz, setup_.SampRate).empty()) return false;
    toneHz_ = toneHz;
    const MarkFigures mark = MeasureMark(*setup_.Wave, setup_.MarkAmplitude, toneHz, setup_.SampRate);
    const BiquadPair band = ReceiverBandPass(toneHz, bandwidthHz_, setup_.SampRate);
    if (staticOn_) static_->Retune(band);
    if (stationsOn_) stations_->Retune(toneHz, band);
    SetLevels(mark, band);
    return true;
}

}  // namespace kelvo
