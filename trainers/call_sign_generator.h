#pragma once
// Kelvo's call-sign generator: calls that look and sound like those heard on the air. A call is a
// country's prefix, one of the digits that prefix takes, and one to three suffix letters; now and
// then a portable "/P" or mobile "/M" follows, or another country's prefix and "/" goes before
// ("F/DL1ABC"). Prefixes are drawn in proportion to their share in the table Kelvo ships.
//
// The table, "callsign_prefixes.txt" beside the practice texts, one prefix a line:
//   <prefix> <digits> <share> <country ...>
//   - prefix: letters and digits before the call's number ("DL", "9A", "K");
//   - digits: the numbers that prefix is followed by, e.g. "0123456789" or "9";
//   - share: how much of the bands' traffic it carries, in percent (relative weights; they need
//     not add up to 100);
//   - country: the rest of the line, for the reader.
//   Lines starting with "#" and blank lines are passed over; fields are separated by spaces or tabs.
#include "platform/random_source.h"

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace kelvo {

inline constexpr const char* CallSignTableFileName = "callsign_prefixes.txt";

// How often a suffix has one, two or three letters, in percent.
inline constexpr double OneLetterSuffixShare = 5;
inline constexpr double TwoLetterSuffixShare = 30;
// How often a call carries "/P", "/M" or a foreign prefix ("DL/"), in percent; never two of them.
inline constexpr double PortableShare = 3;
inline constexpr double MobileShare = 2;
inline constexpr double ForeignPrefixShare = 3;

struct TPrefixRow {
    std::string Prefix;
    std::string Digits;
    double Share = 0;
    std::string Country;
};

// A table line that cannot be read; the message names the line.
class ECallSignTable : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The rows of a table's lines. Throws ECallSignTable for a malformed line or a table without rows.
std::vector<TPrefixRow> ParsePrefixTable(const std::vector<std::string>& lines);
// The table from a file; EFileError when it cannot be read.
std::vector<TPrefixRow> ReadPrefixTable(const std::filesystem::path& path);

struct TGeneratedCall {
    std::string Call;
    int Row = 0;  // the table row of its own prefix
};

class TCallSignGenerator {
public:
    explicit TCallSignGenerator(std::vector<TPrefixRow> table);

    // One call, drawn from `random`.
    TGeneratedCall Next(TRandomSource& random) const;
    const std::vector<TPrefixRow>& Table() const { return table_; }

private:
    // The row whose share the fraction u in [0, 1) falls into.
    int RowAt(double u) const;

    std::vector<TPrefixRow> table_;
    std::vector<double> cumulative_;  // running sums of the shares
};

}  // namespace kelvo
