/*
 * Produces a down edge and an up edge for each element of a text, placing elements and spaces at
 * the style's lengths in dits plus seeded Gaussian jitter. Time runs as a real sample count from
 * start, and the speed is re-derived for every character.
 */
#include "keyer/keying_script.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <random>
#include <string>

#include "keyer/morse_decoder.h"
#include "keyer/paddle_keyer.h"
#include "keying/code_table.h"

namespace kelvo {

namespace {
// Floor on every jittered length, so a large negative draw never makes an element or space zero or
// negative.
constexpr double ShortestDits = 0.2;
}

std::vector<TKeyEdge> KeyText(std::string_view text, const TKeyingStyle& style, int sampleRate,
                              std::int64_t start) {
    TCodeTable codes;
    codes.CodeTableInitialize();
    std::mt19937 random(style.Seed);
    std::normal_distribution<double> jitter(0, 1);
    const double endWpm = style.EndWpm > 0 ? style.EndWpm : style.StartWpm;

    std::vector<TKeyEdge> edges;
    double t = static_cast<double>(start);  // in samples, kept real so rounding does not add up
    bool pendingWord = false;
    bool first = true;
    // With 10 characters going from 20 to 30 wpm, character 9 is keyed at 29, so EndWpm itself is
    // never reached.
    const double count = std::max<double>(1, static_cast<double>(text.size()));
    for (std::size_t index = 0; index < text.size(); ++index) {
        const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(text[index])));
        const double wpm = style.StartWpm + (endWpm - style.StartWpm) * static_cast<double>(index) / count;
        const double dit = sampleRate * DitSeconds(wpm);
        auto length = [&](double dits) {
            return std::max(ShortestDits, dits + style.JitterDits * jitter(random)) * dit;
        };
        if (std::isspace(static_cast<unsigned char>(c))) {
            // Blanks before the first keyed character add no space, and a run of blanks only sets
            // the flag again.
            pendingWord = !first;
            continue;
        }
        const std::string pattern = c == '@' ? std::string(ErrorSignDits, '1') : codes.LookupCode(std::string(1, c));
        // A character without a code keeps any pending word space for the next one.
        if (pattern.empty()) continue;
        if (!first) t += length(pendingWord ? style.WordSpaceDits : style.CharSpaceDits);
        pendingWord = false;
        first = false;
        for (std::size_t e = 0; e < pattern.size(); ++e) {
            if (e > 0) t += length(style.ElementSpaceDits);
            edges.push_back({std::llround(t), true});
            // The table's '3' marks a dah; any other element lasts one dit.
            t += length(pattern[e] == '3' ? style.DahDits : 1);
            edges.push_back({std::llround(t), false});
        }
    }
    return edges;
}

}  // namespace kelvo
