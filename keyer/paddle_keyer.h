#pragma once
// The keyer: turns the contacts of a straight key or a pair of paddles into the key-down state of
// every sample. It is clocked by samples, not by a clock: the caller hands it each contact change
// at the sample where it happened (`Contact`) and then asks for the key state of one sample after
// the other (`Tick`), so every element and space is exact to the sample whatever thread runs it.
//
// Modes:
// - Straight key: the key is down while the dit contact (the straight key) is closed.
// - Iambic A and B: a held paddle repeats its element; both held alternate dits and dahs, the
//   first element being the paddle closed first (the dit when both close at once). They differ
//   only when a squeeze is released: A ends with the element under way; B adds the opposite
//   element when that paddle was closed at any moment of the element under way.
// - Ultimatic: while both paddles are held, the one closed last repeats its element.
// Element memory (every paddle mode): a paddle closed during an element or the space after it
// sends its element next, even when it was opened again before the space ended; the opposite
// element goes first.
//
// Timing is PARIS: a dit lasts 1.2 / wpm seconds, a dah three dits, and one dit of space follows
// every element. A speed change applies from the next element.
//
// Contacts are debounced: a change is taken at once, then the contact is not looked at again for
// `DebounceSeconds`; if it then differs, the new state is taken at that sample.
//
// A contact closed for `HeldSeconds` counts as open from then on (a key held down by a book, a
// paddle stuck) until it opens; `KeyHeld` says so meanwhile.
//
// Threads: none of its own; one thread at a time. Nothing allocates, locks or throws after
// construction, so the audio callback may run it.
#include <array>
#include <cstdint>
#include <string_view>

namespace kelvo {

enum class TKeyMode { StraightKey, IambicA, IambicB, Ultimatic };
inline constexpr int KeyModeCount = 4;
// The "Key mode" box's texts, in the enum's order.
inline constexpr std::array<std::string_view, KeyModeCount> KeyModeNames{
    "Straight key", "Iambic A", "Iambic B", "Ultimatic"};

enum class TPaddle { Dit = 0, Dah = 1 };

inline constexpr double MinKeyerSpeed = 5;   // words per minute
inline constexpr double MaxKeyerSpeed = 60;
inline constexpr double DebounceSeconds = 0.005;
inline constexpr double HeldSeconds = 10;
// Seconds of one dit at `wpm` words per minute (the 50-dit word PARIS).
constexpr double DitSeconds(double wpm) noexcept { return 1.2 / wpm; }

class TKeyer {
public:
    // Throws std::invalid_argument for a sample rate below 1000.
    TKeyer(int sampleRate, TKeyMode mode, double wpm);

    // Clamped to 5..60 words per minute.
    void SetSpeed(double wpm) noexcept;
    void SetMode(TKeyMode mode) noexcept;
    TKeyMode Mode() const noexcept { return Mode_; }
    // Samples of one dit at the speed set now.
    std::int64_t DitSamples() const noexcept { return DitSamples_; }

    // A contact changed at the current sample (the one the next Tick reports).
    void Contact(TPaddle paddle, bool closed) noexcept;
    // Opens both contacts now, as when the window loses the keyboard.
    void OpenAll() noexcept;
    // The key state of the current sample; then moves on to the next sample.
    bool Tick() noexcept;

    std::int64_t Now() const noexcept { return Now_; }
    // True when nothing can happen until the next contact change: no element or space under way,
    // nothing remembered, both contacts open and settled. Skip may then stand for Tick.
    bool Quiet() const noexcept;
    // `count` samples of silence at once; only while Quiet.
    void Skip(std::int64_t count) noexcept;
    // True while a contact has been closed for HeldSeconds or more.
    bool KeyHeld() const noexcept;

private:
    struct ContactState {
        bool Raw = false;        // as last reported
        bool Taken = false;      // debounced
        std::int64_t TakenAt = INT64_MIN / 2;
        std::int64_t ClosedAt = 0;
        std::int64_t PressOrder = 0;  // when it last closed, for "closed first / last"
    };

    void Take(int paddle, bool closed) noexcept;
    bool Effective(int paddle) const noexcept;
    // The element to start now, or -1.
    int Decide() noexcept;

    enum class Phase { Idle, Mark, Space };

    const int SampleRate;
    const std::int64_t DebounceSamples;
    const std::int64_t HeldSamples;
    TKeyMode Mode_;
    std::int64_t DitSamples_ = 0;
    std::int64_t Now_ = 0;
    std::array<ContactState, 2> Contacts{};
    std::array<bool, 2> Memory{};
    Phase Phase_ = Phase::Idle;
    int Element = -1;  // the element under way or last sent, -1 after a pause
    std::int64_t Remaining = 0;
    std::int64_t SpaceSamples = 0;
};

}  // namespace kelvo
