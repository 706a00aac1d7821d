/*
 * Compares the shown and keyed texts after normalizing both. It fills a table of edit distances
 * between every pair of prefixes, then walks back from the full lengths. At each step it takes a
 * right or wrong pair where the diagonal step accounts for the cost, else a missing character,
 * else an extra one. It counts each kind as it goes and reverses the list into text order.
 */
#include "keyer/text_alignment.h"

#include <algorithm>
#include <cctype>

namespace kelvo {

std::string NormalizeForAlignment(std::string_view text) {
    std::string out;
    bool blank = false;
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (std::isspace(u)) {
            // Blank is set only after something was written, so leading blanks are dropped. A
            // trailing run writes nothing because the space is added only before a following
            // character.
            blank = !out.empty();
            continue;
        }
        if (blank) out += ' ';
        blank = false;
        out += static_cast<char>(std::toupper(u));
    }
    return out;
}

double TAlignment::Accuracy() const {
    const int all = Right + Wrong + Missing + Extra;
    // For example, 3 right and 1 wrong give 75.
    return all == 0 ? 100.0 : 100.0 * Right / all;
}

TAlignment AlignTexts(std::string_view shownText, std::string_view keyedText) {
    const std::string a = NormalizeForAlignment(shownText);
    const std::string b = NormalizeForAlignment(keyedText);
    const std::size_t n = a.size();
    const std::size_t m = b.size();
    // Edit distances of every pair of prefixes; texts here are a few hundred characters.
    std::vector<int> d((n + 1) * (m + 1));
    auto at = [&](std::size_t i, std::size_t j) -> int& { return d[i * (m + 1) + j]; };
    for (std::size_t i = 0; i <= n; ++i) at(i, 0) = static_cast<int>(i);
    for (std::size_t j = 0; j <= m; ++j) at(0, j) = static_cast<int>(j);
    for (std::size_t i = 1; i <= n; ++i)
        for (std::size_t j = 1; j <= m; ++j)
            at(i, j) = std::min({at(i - 1, j - 1) + (a[i - 1] == b[j - 1] ? 0 : 1), at(i - 1, j) + 1,
                                 at(i, j - 1) + 1});
    TAlignment result;
    std::size_t i = n;
    std::size_t j = m;
    while (i > 0 || j > 0) {
        // Trying the diagonal first settles ties as one wrong character rather than a missing one
        // plus an extra one.
        if (i > 0 && j > 0 && at(i, j) == at(i - 1, j - 1) + (a[i - 1] == b[j - 1] ? 0 : 1)) {
            const bool right = a[i - 1] == b[j - 1];
            result.Chars.push_back({right ? TAlignKind::Right : TAlignKind::Wrong, a[i - 1], b[j - 1]});
            ++(right ? result.Right : result.Wrong);
            --i;
            --j;
        } else if (i > 0 && at(i, j) == at(i - 1, j) + 1) {
            result.Chars.push_back({TAlignKind::Missing, a[i - 1], 0});
            ++result.Missing;
            --i;
        } else {
            result.Chars.push_back({TAlignKind::Extra, 0, b[j - 1]});
            ++result.Extra;
            --j;
        }
    }
    std::reverse(result.Chars.begin(), result.Chars.end());
    return result;
}

}  // namespace kelvo
