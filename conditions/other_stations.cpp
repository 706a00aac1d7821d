/*
 * Builds and runs the other stations. StationCodes copies each character's code from the table
 * once; TStation::Tune draws a station's offset, speed, strength and call, and Advance then walks
 * its message one element at a time, setting left_ to the samples until the next change and
 * resting for a random while between messages. TOtherStations owns the shared random stream, codes
 * and sine table, and tunes up to three stations. Fill sums them in runs that each end where some
 * station is due to move on, so the stations draw from the stream at the same samples as with
 * Sample.
 */
#include "conditions/other_stations.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string_view>

namespace kelvo {

namespace {

// A 5 ms ramp: at 8000 samples per second rampStep_ is 1/40, so a mark reaches full level in 40
// samples.
constexpr double RiseSeconds = 0.005;
// Rests last 0.5 s plus an exponential draw of mean 2.5 s, so 3 s on average; the first rest is
// uniform over 0 to 4 s.
constexpr double ShortestRest = 0.5, MeanRest = 3, FirstRestLongest = 4;  // seconds
constexpr double SlowestWpm = 8, FastestWpm = 35;
// At a wanted speed of 20 wpm a station draws from 14 to 28 wpm; at 5 wpm both bounds are 8, so it
// sends at exactly 8.
constexpr double SlowerThanWanted = 0.7, FasterThanWanted = 1.4;
// A is the station's own call, B the one it works.
constexpr const char* Messages[] = {
    "CQ CQ DE A A K", "QRL?", "B DE A 5NN TU", "A", "B 599 73", "TU A", "CQ TEST A", "B DE A R TNX 73 SK",
};

}  // namespace

StationCodes::StationCodes(const TCodeTable& table) {
    // Starting at '!' leaves space and control characters at Length 0. Codes longer than Longest
    // also stay at 0, so Advance skips those characters.
    for (int c = '!'; c < static_cast<int>(Of.size()); ++c) {
        const char ch = static_cast<char>(c);
        const std::string code = table.LookupCode(std::string_view(&ch, 1));
        if (code.size() > static_cast<std::size_t>(Longest)) continue;
        std::copy(code.begin(), code.end(), Of[c].Elements.begin());
        Of[c].Length = static_cast<int>(code.size());
    }
}

// At most 2 + 1 + 3 = 6 characters, so the array always ends in a zero, which stops Append.
std::array<char, 8> RandomCall(TConditionsRandom& random) noexcept {
    std::array<char, 8> call{};
    int n = 0;
    const auto letter = [&] { call[n++] = static_cast<char>('A' + random.Below(26)); };
    const int prefix = 1 + random.Below(2), suffix = 1 + random.Below(3);
    for (int i = 0; i < prefix; ++i) letter();
    call[n++] = static_cast<char>('0' + random.Below(10));
    for (int i = 0; i < suffix; ++i) letter();
    return call;
}

void TStation::Tune(const Setup& setup, const StationCodes& codes, TConditionsRandom& random) {
    codes_ = &codes;
    sampRate_ = setup.SampRate;
    sine_ = setup.Sine;
    // The low bit picks the side; the distance is 30 to 300 Hz.
    offset_ = (random.Next() & 1 ? 1 : -1) * random.Uniform(OtherStationClosestHz, OtherStationOffsetHz);
    const double low = std::max(SlowestWpm, SlowerThanWanted * setup.WantedWpm);
    const double high = std::max(low, std::min(FastestWpm, FasterThanWanted * setup.WantedWpm));
    wpm_ = random.Uniform(low, high);
    // A dit lasts 1.2 / wpm seconds: 480 samples at 20 wpm and 8000 per second, and never fewer
    // than 1.
    dit_ = std::max<std::int64_t>(1, std::lround(1.2 / wpm_ * setup.SampRate));
    // The gain of -18 to 0 dB is 0.126 to 1 times the reference.
    strength_ = setup.Reference * std::pow(10, random.Uniform(OtherStationWeakestDb, OtherStationStrongestDb) / 20);
    pitch_ = setup.ToneHz;
    Place(setup.ToneHz, setup.Filter);
    rampStep_ = 1 / (RiseSeconds * setup.SampRate);
    call_ = RandomCall(random);
    resting_ = true;
    left_ = std::max<std::int64_t>(1, std::lround(random.Uniform(0, FirstRestLongest) * sampRate_));
}

void TStation::Place(double toneHz, const BiquadPair* filter) noexcept {
    // Keep the pitch a tone that can be heard and represented: turn to the other side if not.
    const double lowest = 50, highest = sampRate_ / 2.0 - 50;
    // For example, a 100 Hz tone with offset -300 gives -200 Hz, so the offset flips to +300 and
    // the pitch becomes 400 Hz.
    if (toneHz + offset_ < lowest || toneHz + offset_ > highest) offset_ = -offset_;
    pitch_ = toneHz + offset_;
    // The phase is a 32-bit fraction of a cycle whose top 10 bits index the 1024-entry sine; 800
    // Hz at 8000 gives 0.1 x 2^32.
    increment_ = static_cast<std::uint32_t>(std::lround(pitch_ / sampRate_ * 4294967296.0));
    double strength = strength_;
    // The strength is scaled by the filter's gain at the pitch relative to its gain at the wanted
    // tone.
    if (filter) strength *= Magnitude(*filter, pitch_, sampRate_) / Magnitude(*filter, toneHz, sampRate_);
    amplitude_ = strength;
}

void TStation::Retune(double toneHz, const BiquadPair& filter) noexcept { Place(toneHz, &filter); }

void TStation::Append(const char* text) noexcept {
    // Text past LongestMessage (48) is dropped.
    for (; *text && length_ < LongestMessage; ++text) message_[length_++] = *text;
}

void TStation::AppendCall(const std::array<char, 8>& call) noexcept { Append(call.data()); }

void TStation::NewMessage(TConditionsRandom& random) noexcept {
    ++messages_;
    length_ = at_ = element_ = 0;
    inGap_ = false;
    other_ = RandomCall(random);
    const std::string_view pattern = Messages[random.Below(static_cast<int>(std::size(Messages)))];
    for (const char c : pattern) {
        if (c == 'A') AppendCall(call_);
        else if (c == 'B') AppendCall(other_);
        else {
            const char one[2] = {c, 0};
            Append(one);
        }
    }
}

void TStation::Advance(TConditionsRandom& random) noexcept {
    keyDown_ = false;
    if (resting_) {
        resting_ = false;
        NewMessage(random);
    }
    for (;;) {
        if (at_ >= length_) {
            resting_ = true;
            left_ = std::lround((ShortestRest + random.Exponential(MeanRest - ShortestRest)) * sampRate_);
            return;
        }
        const char c = message_[at_];
        if (c == ' ') {
            ++at_;
            left_ = 4 * dit_;  // with the character gap before it, a word gap of 7
            return;
        }
        // Masking with 127 keeps characters above 127 inside the 128-entry table.
        const StationCodes::Code& code = codes_->Of[static_cast<unsigned char>(c) & 127];
        if (code.Length == 0) {
            ++at_;
            continue;
        }
        // Each element takes two steps: key down for its length ('1' or '3' dits), then a gap.
        if (!inGap_) {
            keyDown_ = true;
            inGap_ = true;
            left_ = (code.Elements[element_] - '0') * dit_;
            return;
        }
        inGap_ = false;
        // For 'A' ("13"): down 1, gap 1, down 3, then a character gap of 3 dits.
        if (++element_ >= code.Length) {
            element_ = 0;
            ++at_;
            left_ = 3 * dit_;
        } else {
            left_ = dit_;
        }
        return;
    }
}

TOtherStations::TOtherStations(int count, std::uint32_t seed, const TStation::Setup& setup, const TCodeTable& table)
    : random_(seed, Stream::Stations), codes_(table), count_(std::clamp(count, 0, 3)) {
    for (std::size_t i = 0; i < sine_.size(); ++i) sine_[i] = std::sin(2 * std::numbers::pi * i / sine_.size());
    TStation::Setup shared = setup;
    shared.Sine = &sine_;
    // The stations draw from random_ in turn, so each station's values depend on the ones tuned
    // before it.
    for (int i = 0; i < count_; ++i) stations_[i].Tune(shared, codes_, random_);
}

void TOtherStations::Fill(double* out, int n) noexcept {
    std::fill(out, out + n, 0.0);
    for (int i = 0; i < n;) {
        std::int64_t run = n - i;
        for (int s = 0; s < count_; ++s) {
            stations_[s].AdvanceIfDue(random_);
            // A station whose Left is 0 or less does not limit the run.
            if (stations_[s].Left() > 0) run = std::min(run, stations_[s].Left());
        }
        for (int s = 0; s < count_; ++s) stations_[s].Add(out + i, run);
        // A station that reaches 0 at the end of a run advances at the top of the next pass, in
        // index order, as it would with Sample.
        i += static_cast<int>(run);
    }
}

void TOtherStations::Retune(double toneHz, const BiquadPair& filter) noexcept {
    for (int i = 0; i < count_; ++i) stations_[i].Retune(toneHz, filter);
}

double TOtherStations::Peak() const noexcept {
    double sum = 0;
    // The sum is the worst case, with every station keyed and all their peaks in phase.
    for (int i = 0; i < count_; ++i) sum += stations_[i].Peak();
    return sum;
}

}  // namespace kelvo
