/*
 * Turns the paddle or straight-key contacts into one key-down state per sample. Contact stores the
 * raw state and takes it at once when the debounce window has passed; each Tick first takes any
 * raw change still pending, then, in paddle modes, runs a small phase machine. From Idle, Decide
 * picks an element from the held paddles and Memory, Mark counts its samples down, and Space
 * counts one dit. Now_ advances by one per Tick, or by Skip while Quiet. Every timing comparison
 * uses Now_.
 */
#include "keyer/paddle_keyer.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace kelvo {

namespace {

constexpr int Dit = 0;
constexpr int Dah = 1;
constexpr std::int64_t DahDits = 3;

std::int64_t SamplesOf(int sampleRate, double seconds) noexcept {
    return static_cast<std::int64_t>(std::llround(sampleRate * seconds));
}

}  // namespace

TKeyer::TKeyer(int sampleRate, TKeyMode mode, double wpm)
    : SampleRate(sampleRate), DebounceSamples(SamplesOf(sampleRate, DebounceSeconds)),
      HeldSamples(SamplesOf(sampleRate, HeldSeconds)), Mode_(mode) {
    if (sampleRate < 1000) throw std::invalid_argument("The keyer needs at least 1000 samples a second.");
    SetSpeed(wpm);
}

void TKeyer::SetSpeed(double wpm) noexcept {
    if (!(wpm >= MinKeyerSpeed)) wpm = MinKeyerSpeed;  // NaN too
    wpm = std::min(wpm, MaxKeyerSpeed);
    // At 48000 samples a second and 20 wpm a dit is 0.06 s, or 2880 samples. The floor of 1 keeps
    // Remaining from starting at 0, where Tick's decrement would never reach 0.
    DitSamples_ = std::max<std::int64_t>(1, SamplesOf(SampleRate, DitSeconds(wpm)));
}

void TKeyer::SetMode(TKeyMode mode) noexcept {
    Mode_ = mode;
    // Dropping remembered elements keeps an element noted under the old mode from being sent under
    // the new one.
    Memory = {};
}

void TKeyer::Contact(TPaddle paddle, bool closed) noexcept {
    const int p = static_cast<int>(paddle);
    ContactState& c = Contacts[p];
    c.Raw = closed;
    // Inside the debounce window only Raw changes; Tick takes the pending state once the window
    // has passed.
    if (c.Taken != closed && Now_ - c.TakenAt >= DebounceSamples) Take(p, closed);
}

void TKeyer::OpenAll() noexcept {
    Contact(TPaddle::Dit, false);
    Contact(TPaddle::Dah, false);
}

void TKeyer::Take(int paddle, bool closed) noexcept {
    ContactState& c = Contacts[paddle];
    c.Taken = closed;
    c.TakenAt = Now_;
    // An opening updates only TakenAt. ClosedAt and PressOrder keep the last closing for the held
    // test and the closing order.
    if (!closed) return;
    c.ClosedAt = Now_;
    c.PressOrder = Now_;
    // A closing during an element or its space is remembered; from a pause it starts at once.
    if (Phase_ != Phase::Idle) Memory[paddle] = true;
}

bool TKeyer::Effective(int paddle) const noexcept {
    const ContactState& c = Contacts[paddle];
    // After HeldSamples of closure the paddle stops counting even though Taken stays true.
    return c.Taken && Now_ - c.ClosedAt < HeldSamples;
}

bool TKeyer::KeyHeld() const noexcept {
    for (const ContactState& c : Contacts)
        if (c.Taken && Now_ - c.ClosedAt >= HeldSamples) return true;
    return false;
}

int TKeyer::Decide() noexcept {
    const bool held[2] = {Effective(Dit), Effective(Dah)};
    const bool dit = held[Dit] || Memory[Dit];
    const bool dah = held[Dah] || Memory[Dah];
    if (!dit && !dah) {
        Element = -1;  // a pause: the next squeeze starts afresh
        return -1;
    }
    if (dit != dah) return dit ? Dit : Dah;
    // Both wanted.
    if (Mode_ == TKeyMode::Ultimatic && held[Dit] && held[Dah])
        return Contacts[Dah].PressOrder > Contacts[Dit].PressOrder ? Dah : Dit;
    // Element is the element just sent, so a squeeze alternates dit, dah, dit.
    if (Element >= 0) return 1 - Element;  // alternate
    // From a pause: the paddle closed first, the dit when both closed at once.
    return Contacts[Dah].PressOrder < Contacts[Dit].PressOrder ? Dah : Dit;
}

bool TKeyer::Quiet() const noexcept {
    if (Phase_ != Phase::Idle || Memory[Dit] || Memory[Dah]) return false;
    for (const ContactState& c : Contacts)
        if (c.Raw || c.Taken) return false;
    return true;
}

void TKeyer::Skip(std::int64_t count) noexcept {
    Now_ += count;
    // With Element reset, the next squeeze is decided as from a pause.
    Element = -1;
}

bool TKeyer::Tick() noexcept {
    for (int p = 0; p < 2; ++p) {
        ContactState& c = Contacts[p];
        if (c.Raw != c.Taken && Now_ - c.TakenAt >= DebounceSamples) Take(p, c.Raw);
    }
    bool down = false;
    if (Mode_ == TKeyMode::StraightKey) {
        down = Effective(Dit);
        Phase_ = Phase::Idle;
    } else {
        if (Phase_ == Phase::Idle) {
            const int next = Decide();
            if (next >= 0) {
                Element = next;
                Memory[next] = false;
                Phase_ = Phase::Mark;
                // A dah is three dits, for example 3 × 2880 = 8640 samples.
                Remaining = next == Dah ? DahDits * DitSamples_ : DitSamples_;
                // The space length is fixed when the element starts, so a SetSpeed during the
                // element changes only the next one.
                SpaceSamples = DitSamples_;
            }
        }
        if (Phase_ == Phase::Mark) {
            down = true;
            // Iambic B: the opposite paddle held at any moment of the element is sent after it.
            if (Mode_ == TKeyMode::IambicB && Effective(1 - Element)) Memory[1 - Element] = true;
            if (--Remaining == 0) {
                Phase_ = Phase::Space;
                Remaining = SpaceSamples;
            }
        } else if (Phase_ == Phase::Space) {
            // The next Tick's Decide can start an element at once, so the gap between elements is
            // exactly this one space.
            if (--Remaining == 0) Phase_ = Phase::Idle;
        }
    }
    // Now_ moves on only after the state is computed, so a Contact made before this Tick belongs
    // to the sample it reports.
    ++Now_;
    return down;
}

}  // namespace kelvo
