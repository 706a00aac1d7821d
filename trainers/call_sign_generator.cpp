/*
 * Reads the prefix table and draws random call signs, weighted by each prefix's share.
 * ParsePrefixTable checks each row and names the bad line; the generator keeps running sums of the
 * shares, so RowAt maps a uniform fraction to a row by binary search. Next takes random values in
 * a fixed order: row, digit, suffix length, each letter, the extra, then a foreign row. The same
 * random sequence therefore always gives the same call.
 */
#include "trainers/call_sign_generator.h"

#include "platform/text_file.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <sstream>

namespace kelvo {

namespace {

bool IsUpperOrDigit(char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

[[noreturn]] void BadLine(std::size_t number, const std::string& why) {
    throw ECallSignTable("Line " + std::to_string(number) + " of the call-sign table " + why + ".");
}

// An index in 0..count-1 from a fraction in [0, 1).
int Pick(double u, int count) { return std::min(count - 1, static_cast<int>(u * count)); }

}  // namespace

std::vector<TPrefixRow> ParsePrefixTable(const std::vector<std::string>& lines) {
    std::vector<TPrefixRow> rows;
    for (std::size_t n = 0; n < lines.size(); ++n) {
        const std::string& line = lines[n];
        const auto first = line.find_first_not_of(" \t");
        // Reported line numbers count these skipped lines too, so they match the file.
        if (first == std::string::npos || line[first] == '#') continue;
        std::istringstream in(line);
        TPrefixRow row;
        std::string share;
        if (!(in >> row.Prefix >> row.Digits >> share)) BadLine(n + 1, "needs a prefix, its digits and a share");
        // The country is left empty when nothing follows the share.
        std::getline(in >> std::ws, row.Country);
        if (!std::all_of(row.Prefix.begin(), row.Prefix.end(), IsUpperOrDigit))
            BadLine(n + 1, "has a prefix that is not upper-case letters and digits");
        if (!std::all_of(row.Digits.begin(), row.Digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
            BadLine(n + 1, "has digits that are not 0 to 9");
        const auto [end, error] = std::from_chars(share.data(), share.data() + share.size(), row.Share);
        // The whole token must parse, so "1.5%" is refused, as are zero, negative, NaN and
        // infinite shares.
        if (error != std::errc() || end != share.data() + share.size() || !(row.Share > 0) || !std::isfinite(row.Share))
            BadLine(n + 1, "has a share that is not a number above 0");
        rows.push_back(std::move(row));
    }
    if (rows.empty()) throw ECallSignTable("The call-sign table has no prefixes.");
    return rows;
}

std::vector<TPrefixRow> ReadPrefixTable(const std::filesystem::path& path) {
    return ParsePrefixTable(ReadTextLines(path));
}

TCallSignGenerator::TCallSignGenerator(std::vector<TPrefixRow> table) : table_(std::move(table)) {
    if (table_.empty()) throw ECallSignTable("The call-sign table has no prefixes.");
    double sum = 0;
    for (const TPrefixRow& row : table_) {
        sum += row.Share;
        cumulative_.push_back(sum);
    }
}

int TCallSignGenerator::RowAt(double u) const {
    // Shares 50, 30 and 20 give sums 50, 80 and 100. With u = 0.6 the target is 60, and the first
    // sum above it is 80, so row 1. The clamp keeps a target equal to the total on the last row.
    const double target = u * cumulative_.back();
    const auto it = std::upper_bound(cumulative_.begin(), cumulative_.end(), target);
    return static_cast<int>(std::min<std::ptrdiff_t>(it - cumulative_.begin(), std::ssize(cumulative_) - 1));
}

TGeneratedCall TCallSignGenerator::Next(TRandomSource& random) const {
    TGeneratedCall g;
    g.Row = RowAt(random.Random());
    const TPrefixRow& row = table_[g.Row];
    std::string call = row.Prefix;
    call += row.Digits[Pick(random.Random(), static_cast<int>(row.Digits.size()))];
    const double s = random.Random() * 100;
    // Below 5 gives one letter, below 35 gives two, and anything else (65 %) gives three.
    const int letters = s < OneLetterSuffixShare ? 1 : s < OneLetterSuffixShare + TwoLetterSuffixShare ? 2 : 3;
    for (int i = 0; i < letters; ++i) call += static_cast<char>('A' + Pick(random.Random(), 26));

    const double extra = random.Random() * 100;
    if (extra < PortableShare) {
        call += "/P";
    } else if (extra < PortableShare + MobileShare) {
        call += "/M";
    } else if (extra < PortableShare + MobileShare + ForeignPrefixShare) {
        // A prefix with only one number carries it ("HB9/"), as operators write it.
        const TPrefixRow& foreign = table_[RowAt(random.Random())];
        std::string prefix = foreign.Prefix;
        if (foreign.Digits.size() == 1) prefix += foreign.Digits;
        call = prefix + "/" + call;
    }
    g.Call = std::move(call);
    return g;
}

}  // namespace kelvo
