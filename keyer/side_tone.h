#pragma once
// The side tone: one sample at a time from the key state, shaped as Kelvo's own marks are (see
// keying/tone_shaper.h). From silence a mark starts at phase 0 and level 0 and rises by
// amplitude / (rate x rise time) per sample, sample for sample as ShapeNote's rise; it then holds
// the full amplitude while the key is down (ShapeNote holds one step below it); when the key comes
// up the level falls by the same step per sample from where it was. So the fall mirrors the rise,
// and a mark that reaches the full amplitude is at or above half of it for exactly as many samples
// as the key was down (for a ramp of an odd or fractional number of samples, as at 44.1 kHz, the
// fall's first step is shortened by the fraction that keeps this count). A key that goes down
// again while the tone is still falling rises from the level reached, on the same phase: no step,
// no click.
//
// Threads: none of its own; one thread at a time. Next allocates, locks and throws nothing.
#include <cstdint>

#include "keying/wave_table.h"

namespace kelvo {

class TSideTone {
public:
    // Throws EMathError for a rise time of 0 and for a non-finite frequency, as ShapeNote does.
    TSideTone(const TWaveTable& table, int sampleRate, double frequency, double riseTimeMs,
              double amplitude);

    std::int16_t Next(bool keyDown) noexcept;
    // True while any tone sounds (rising, holding or falling).
    bool Sounding() const noexcept { return Level > 0 || Rising; }

private:
    TWaveTable Table;
    double Increment;
    double Amplitude;
    double Step;
    double FirstFallStep;  // the fall's first step: see the constructor
    double RampLength;  // samples, a real number
    double Phase = 0;
    double Level = 0;
    double RiseIndex = 0;
    bool Rising = false;  // key down: rising or holding
};

}  // namespace kelvo
