#include "keyer/side_tone.h"

#include <algorithm>
#include <cmath>

#include "keying/tone_shaper.h"
#include "platform/convert.h"

namespace kelvo {

TSideTone::TSideTone(const TWaveTable& table, int sampleRate, double frequency, double riseTimeMs,
                     double amplitude)
    : Table(table), Increment(1024 * frequency / sampleRate), Amplitude(amplitude) {
    RampLength = sampleRate * RiseTimeFromMs(riseTimeMs);
    Step = FloatDivide(amplitude, RampLength);
    // The rise is at or above half the amplitude from sample ceil(L / 2) of the mark on; the fall
    // must then stay there for ceil(L / 2) samples after the key, also for an odd or fractional
    // ramp length L, so its first step is shorter by that fraction (a whole step for an even L).
    FirstFallStep = Step * (1 - (std::ceil(RampLength / 2) - RampLength / 2));
    if (!std::isfinite(Increment)) throw EMathError(InvalidOperationMessage);
}

std::int16_t TSideTone::Next(bool keyDown) noexcept {
    namespace detail = tone_shaper_detail;
    if (keyDown) {
        if (!Rising) {
            Rising = true;
            if (Level > 0 && Level < Amplitude) {
                // Still falling: carry on upwards from here.
                RiseIndex = std::ceil(Level / Step);
            } else {
                RiseIndex = 0;
                Phase = 0;
            }
        }
        // As ShapeNote: i x step below the ramp length; then the full amplitude is held, so that
        // the fall from it mirrors the rise and the half-amplitude length is the key's.
        if (Level < Amplitude) {
            Level = std::min(RiseIndex * Step, Amplitude);
            RiseIndex += 1;
        }
    } else {
        const bool released = Rising;
        Rising = false;
        if (!(Level > 0)) {
            Level = 0;
            return 0;
        }
        Level -= released ? FirstFallStep : Step;
    }
    const std::int16_t sample = detail::ToSample(Table[static_cast<int>(Phase)] * Level);
    Phase = detail::AdvancePhase(Phase, Increment);
    if (!keyDown && !(Level > 0)) Level = 0;
    return sample;
}

}  // namespace kelvo
