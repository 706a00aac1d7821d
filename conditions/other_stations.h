#pragma once
// Other stations (QRM): up to three signals at their own pitches (offset from the wanted tone by
// up to OtherStationOffsetHz either way), speeds and strengths, each sending what stations send
// (CQ, call signs, "QRL?", reports) and falling silent between messages for a random while. Their
// strength is what the receiver's filter lets through at their pitch.
//
// Everything a station needs is built with it: the code of every character it can send, a sine
// table, room for its longest message. Per sample it only counts, looks up and multiplies.
#include <array>
#include <cstdint>

#include "conditions/filters.h"
#include "conditions/random.h"
#include "keying/code_table.h"

namespace kelvo {

inline constexpr double OtherStationOffsetHz = 300;
// Two stations closer than this to the wanted tone would sit on top of it, unreadable by anyone.
inline constexpr double OtherStationClosestHz = 30;
// Strengths against the wanted signal, decibels.
inline constexpr double OtherStationWeakestDb = -18, OtherStationStrongestDb = 0;

// The code of every character the stations send, "1" a dit and "3" a dah.
struct StationCodes {
    static constexpr int Longest = 8;
    struct Code {
        std::array<char, Longest> Elements{};
        int Length = 0;
    };
    std::array<Code, 128> Of{};
    explicit StationCodes(const TCodeTable& table);
};

class TStation {
public:
    static constexpr int LongestMessage = 48;

    struct Setup {
        int SampRate = 8000;
        double ToneHz = 800;
        double WantedWpm = 20;
        double Reference = 1;  // a steady mark's peak
        const BiquadPair* Filter = nullptr;
        const std::array<double, 1024>* Sine = nullptr;  // one cycle, shared by the stations
    };
    // Silent until tuned.
    void Tune(const Setup& setup, const StationCodes& codes, TConditionsRandom& random);

    double Sample(TConditionsRandom& random) noexcept {
        if (left_ == 0) Advance(random);
        --left_;
        if (keyDown_) {
            level_ = level_ + rampStep_ < 1 ? level_ + rampStep_ : 1;
        } else if (level_ > 0) {
            level_ = level_ - rampStep_ > 0 ? level_ - rampStep_ : 0;
        }
        if (level_ == 0) return 0;
        phase_ += increment_;  // wraps round at 2^32
        return amplitude_ * level_ * (*sine_)[phase_ >> 22];
    }

    // Adds the next `run` samples to out, as Sample would give them, for a run in which the
    // station does not advance (run <= Left()).
    void Add(double* out, std::int64_t run) noexcept {
        left_ -= run;
        // Locals, which stay in registers while the doubles of `out` are written.
        const double step = rampStep_, amplitude = amplitude_;
        const std::array<double, 1024>& sine = *sine_;
        const std::uint32_t increment = increment_;
        double level = level_;
        std::uint32_t phase = phase_;
        for (std::int64_t k = 0; k < run; ++k) {
            if (keyDown_) {
                level = level + step < 1 ? level + step : 1;
            } else if (level > 0) {
                level = level - step > 0 ? level - step : 0;
            } else {
                break;  // key up and silent: so it stays until the station advances
            }
            if (level == 0) continue;
            phase += increment;  // wraps round at 2^32
            out[k] += amplitude * level * sine[phase >> 22];
        }
        level_ = level;
        phase_ = phase;
    }
    // Samples until the station moves on to its next mark, space or message; 0 when it moves on
    // at the next sample, below 0 when it never will (not tuned).
    std::int64_t Left() const noexcept { return left_; }
    void AdvanceIfDue(TConditionsRandom& random) noexcept {
        if (left_ == 0) Advance(random);
    }

    // Keeps its offset from a wanted tone that moved, and its strength as the filter around
    // that tone lets it through.
    void Retune(double toneHz, const BiquadPair& filter) noexcept;

    double PitchHz() const noexcept { return pitch_; }
    double Wpm() const noexcept { return wpm_; }
    // The loudest it can be.
    double Peak() const noexcept { return amplitude_; }
    std::int64_t MessagesStarted() const noexcept { return messages_; }

private:
    // The next mark or space, or a new message, or a rest.
    void Advance(TConditionsRandom& random) noexcept;
    void NewMessage(TConditionsRandom& random) noexcept;
    // Sets the pitch from the offset and the strength from the filter, around a wanted tone.
    void Place(double toneHz, const BiquadPair* filter) noexcept;
    void Append(const char* text) noexcept;
    void AppendCall(const std::array<char, 8>& call) noexcept;

    const StationCodes* codes_ = nullptr;
    const std::array<double, 1024>* sine_ = nullptr;
    std::array<char, LongestMessage> message_{};
    std::array<char, 8> call_{}, other_{};
    int length_ = 0, at_ = 0, element_ = 0;
    bool inGap_ = false;
    bool keyDown_ = false;
    bool resting_ = true;
    std::int64_t left_ = -1, dit_ = 1;  // an untuned station never advances
    double rampStep_ = 0, level_ = 0, amplitude_ = 0;
    double pitch_ = 0, wpm_ = 0;
    double offset_ = 0, strength_ = 0;  // from the wanted tone; before the filter
    std::uint32_t phase_ = 0, increment_ = 0;
    int sampRate_ = 8000;
    std::int64_t messages_ = 0;
};

class TOtherStations {
public:
    TOtherStations(int count, std::uint32_t seed, const TStation::Setup& setup, const TCodeTable& table);
    TOtherStations(const TOtherStations&) = delete;
    TOtherStations& operator=(const TOtherStations&) = delete;

    double Sample() noexcept {
        double sum = 0;
        for (int i = 0; i < count_; ++i) sum += stations_[i].Sample(random_);
        return sum;
    }
    // The next n samples of their sum, as n calls of Sample give them: the stations draw from
    // the shared stream in the same order, each at the sample where it moves on.
    void Fill(double* out, int n) noexcept;
    // Every station keeps its offset from the wanted tone, which moved.
    void Retune(double toneHz, const BiquadPair& filter) noexcept;
    int Count() const noexcept { return count_; }
    const TStation& Station(int i) const { return stations_.at(i); }
    // The loudest they can be together.
    double Peak() const noexcept;

private:
    TConditionsRandom random_;
    StationCodes codes_;
    std::array<double, 1024> sine_{};
    int count_ = 0;
    std::array<TStation, 3> stations_;
};

// A call sign of the usual shape: one or two letters, a digit, one to three letters.
std::array<char, 8> RandomCall(TConditionsRandom& random) noexcept;

}  // namespace kelvo
