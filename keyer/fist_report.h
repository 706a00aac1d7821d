#pragma once
// The fist report: how evenly the learner keys, from the decoder's classified intervals. Every
// length is measured in the learner's own dit at that moment (the decoder's dit estimate), so a
// speed that drifts does not read as uneven timing. The ideal is 3 dits for a dah and 1, 3 and 7
// for the element, character and word spaces. The one sentence names the largest fault.
// Qt-free, pure.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "keyer/morse_decoder.h"

namespace kelvo {

// One figure: mean and spread (standard deviation), in dits.
struct TFistFigure {
    int Count = 0;
    double Mean = 0;
    double Spread = 0;
};

enum class TFistPart { Dah, ElementSpace, CharSpace, WordSpace };
inline constexpr int FistPartCount = 4;
inline constexpr std::array<double, FistPartCount> FistIdealDits{3, 1, 3, 7};
// How the parts are named in the report's text.
inline constexpr std::array<std::string_view, FistPartCount> FistPartNames{
    "Dah length", "Element space", "Character space", "Word space"};
// A mean off its ideal by more than this share, or a spread above this share of the ideal, is a
// fault worth naming.
inline constexpr double FistMeanTolerance = 0.15;
inline constexpr double FistSpreadTolerance = 0.25;

struct TFistReport {
    double Wpm = 0;
    TFistFigure Dit;  // in dits by definition near 1; its spread is the dits' evenness
    std::array<TFistFigure, FistPartCount> Parts{};
    // Every mark and space in dits, for the chart.
    std::vector<double> MarkDits;
    std::vector<double> SpaceDits;
    std::string Fault;  // the sentence on the largest fault
};

TFistReport MakeFistReport(const std::vector<TKeyedInterval>& intervals, double wpm);
// The figures as text, one line each, for reading and screen readers.
std::string FistReportText(const TFistReport& report);

}  // namespace kelvo
