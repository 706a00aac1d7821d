#include "render/render.h"

#include "platform/text_file.h"

#include <map>
#include <tuple>

namespace kelvo {

namespace {

constexpr char32_t CarriageReturn = U'\r';
constexpr char32_t LineFeed = U'\n';
// The window's text box keeps its lines apart with this character, so one in the text is a line
// end there too; every other character (a no-break space, a line separator) stands as it is.
constexpr char32_t ParagraphSeparator = U'\u2029';
// Qt's text document marks the start and end of a frame with these two and ends a line at each
// when plain text is put into the box.
constexpr char32_t FrameStart = U'\uFDD0';
constexpr char32_t FrameEnd = U'\uFDD1';

}  // namespace

std::u32string KeyedText(std::string_view utf8) {
    std::u32string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const char32_t c = NextCodePoint(utf8, i);
        if (c == CarriageReturn || c == LineFeed || c == ParagraphSeparator || c == FrameStart || c == FrameEnd) {
            // The text box knows one line end, CR LF; a CR LF pair in the text is one of them.
            if (c == CarriageReturn && i < utf8.size() && utf8[i] == '\n') ++i;
            out += CarriageReturn;
            out += LineFeed;
        } else {
            out += c;
        }
    }
    return out;
}

TextRenderer::TextRenderer(const RenderSettings& settings, const BandConditions& conditions)
    : Settings(settings), Conditions(conditions), Timing(ComputeTiming(settings.CodeSpeed, settings.CharSpeed)),
      ToneFreq(settings.ToneFreq) {
    Code.CodeTableInitialize();
    // The window starts with this waveform and rebuilds it only when the tone controls change.
    WaveTable = settings.Harmonics == 1 && !settings.SquareWave ? StartupWaveTable()
                                                                : BuildWaveTable(settings.Harmonics, settings.SquareWave);
}

std::unique_ptr<TReceiver> TextRenderer::MakeReceiver() const {
    return std::make_unique<TReceiver>(
        Conditions, Conditions.Seed,
        MakeReceiverSetup(Settings.SampRate, ToneFreq, Settings.CodeSpeed, Settings.CharSpeed, WaveTable), Code);
}

std::int64_t TextRenderer::SampleCount(std::u32string_view text) const {
    // A send has a handful of distinct notes: marks of 1 and 3 dits and four kinds of silence. A
    // note's length depends only on its nominal sample count and amplitude (its fall on the level
    // reached), so even a hand-keyed send, whose lengths all differ a little, has few of them
    // next to its number of notes; they are looked up by key rather than one by one.
    using NoteKey = std::tuple<double, double, std::int64_t>;  // frequency, amplitude, nominal
    std::map<NoteKey, std::int64_t> known;
    std::int64_t total = 0;
    double RampStep = 0;
    const auto count = [&](double frequency, double duration, double amplitude) {
        const std::int64_t nominal = tone_shaper_detail::SampleCount(Settings.SampRate, duration);
        const NoteKey key{frequency, amplitude, nominal};
        if (const auto found = known.find(key); found != known.end()) {
            total += found->second;
            return;
        }
        std::int64_t samples = 0;
        ShapeNote(WaveTable, Settings.SampRate, Settings.RiseMs, frequency, duration, amplitude, RampStep,
                  [&](std::int16_t) { ++samples; });
        known.emplace(key, samples);
        total += samples;
    };
    const auto noPause = [] {};
    PlayLeadIn(Timing, ToneFreq, count);
    if (Conditions.ChangesTiming()) {
        // The same hand as the send itself: the same seed draws the same lengths.
        THandKey hand(Conditions.Keying, Conditions.JitterPercent, Conditions.Seed);
        const auto byHand = [&](double frequency, double duration, double amplitude) {
            count(frequency, hand.Length(duration, amplitude, Timing.DitTime), amplitude);
        };
        for (const char32_t c : text) KeyCharacter(c, Code, Timing, ToneFreq, byHand, noPause);
    } else {
        for (const char32_t c : text) KeyCharacter(c, Code, Timing, ToneFreq, count, noPause);
    }
    return total;
}

}  // namespace kelvo
