/*
 * Turns the decoder's classified intervals into per-kind timing figures and one sentence on the
 * largest fault. MakeFistReport measures each interval in its own dit estimate, groups the
 * intervals by kind and reduces each group through Figure; FaultSentence then reads those figures.
 * FistReportText only formats a report that MakeFistReport has already filled.
 */
#include "keyer/fist_report.h"

#include <cmath>
#include <cstdio>

namespace kelvo {

namespace {

constexpr const char* NothingKeyed = "Nothing keyed yet.";
constexpr const char* EvenTiming = "Your timing is even: every length is close to the ideal.";
// Plural names inside the fault sentence, in TFistPart's order.
constexpr std::array<const char*, FistPartCount> FaultNames{"dahs", "element spaces", "character spaces",
                                                            "word spaces"};

// Output longer than 199 characters is cut short by snprintf.
std::string Format(const char* format, auto... values) {
    char text[200];
    std::snprintf(text, sizeof text, format, values...);
    return text;
}

// Mean and population standard deviation, dividing by Count rather than Count - 1: {2, 4} gives
// Mean 3 and Spread 1. An empty input returns all zeros.
TFistFigure Figure(const std::vector<double>& values) {
    TFistFigure f;
    f.Count = static_cast<int>(values.size());
    if (values.empty()) return f;
    double sum = 0;
    for (const double v : values) sum += v;
    f.Mean = sum / f.Count;
    double squares = 0;
    for (const double v : values) squares += (v - f.Mean) * (v - f.Mean);
    f.Spread = std::sqrt(squares / f.Count);
    return f;
}

// "3" for a whole ideal, else one decimal.
std::string Ideal(double ideal) { return Format("%g", ideal); }

// A mean off its ideal always outranks unevenness. Dahs averaging 2.4 dits are off by |2.4 / 3 -
// 1| = 0.2 > 0.15, so the result is "Your dahs are short: 2.4 dits; aim for 3." Spread is ranked
// only when no mean exceeds its tolerance.
std::string FaultSentence(const TFistReport& r) {
    int worst = -1;
    // Starting at the tolerance means a part must exceed it strictly to be chosen.
    double worstOff = FistMeanTolerance;
    for (int i = 0; i < FistPartCount; ++i) {
        if (r.Parts[i].Count == 0) continue;
        const double off = std::fabs(r.Parts[i].Mean / FistIdealDits[i] - 1);
        if (off > worstOff) {
            worstOff = off;
            worst = i;
        }
    }
    if (worst >= 0) {
        const TFistFigure& f = r.Parts[worst];
        const bool shortOnes = f.Mean < FistIdealDits[worst];
        return Format("Your %s are %s: %.1f dits; aim for %s.", FaultNames[worst], shortOnes ? "short" : "long",
                      f.Mean, Ideal(FistIdealDits[worst]).c_str());
    }
    double worstSpread = FistSpreadTolerance;
    for (int i = 0; i < FistPartCount; ++i) {
        // One value has no spread, so only parts with at least two are judged.
        if (r.Parts[i].Count < 2) continue;
        const double spread = r.Parts[i].Spread / FistIdealDits[i];
        if (spread > worstSpread) {
            worstSpread = spread;
            worst = i;
        }
    }
    // worst is still -1 here because the first pass found nothing, so it now names the widest
    // spread.
    if (worst >= 0)
        return Format("Your %s are uneven: they vary by %.1f dits around %.1f.", FaultNames[worst],
                      r.Parts[worst].Spread, r.Parts[worst].Mean);
    return EvenTiming;
}

}  // namespace

TFistReport MakeFistReport(const std::vector<TKeyedInterval>& intervals, double wpm) {
    TFistReport r;
    r.Wpm = wpm;
    std::vector<double> dits;
    std::array<std::vector<double>, FistPartCount> parts;
    for (const TKeyedInterval& k : intervals) {
        // A dit estimate that is not positive, or is NaN, cannot scale the interval, so the
        // interval is dropped.
        if (!(k.DitSeconds > 0)) continue;
        const double inDits = k.Seconds / k.DitSeconds;
        switch (k.Kind) {
            case TKeyedKind::Dit: dits.push_back(inDits); break;
            case TKeyedKind::Dah: parts[0].push_back(inDits); break;
            case TKeyedKind::ElementSpace: parts[1].push_back(inDits); break;
            case TKeyedKind::CharSpace: parts[2].push_back(inDits); break;
            case TKeyedKind::WordSpace: parts[3].push_back(inDits); break;
        }
        // Dits feed MarkDits and r.Dit but never Parts, which begins at dahs.
        const bool mark = k.Kind == TKeyedKind::Dit || k.Kind == TKeyedKind::Dah;
        (mark ? r.MarkDits : r.SpaceDits).push_back(inDits);
    }
    r.Dit = Figure(dits);
    for (int i = 0; i < FistPartCount; ++i) r.Parts[i] = Figure(parts[i]);
    // Spaces alone count as nothing keyed.
    r.Fault = r.MarkDits.empty() ? NothingKeyed : FaultSentence(r);
    return r;
}

std::string FistReportText(const TFistReport& r) {
    if (r.MarkDits.empty()) return NothingKeyed;
    std::string text = Format("Your speed: %.0f words per minute.\n", r.Wpm);
    // Dit lengths are the unit itself, so only their spread and count are reported.
    text += Format("Dit length: 1 dit by definition, spread %.2f (%d dits).\n", r.Dit.Spread, r.Dit.Count);
    for (int i = 0; i < FistPartCount; ++i) {
        const TFistFigure& f = r.Parts[i];
        const std::string name(FistPartNames[i]);
        if (f.Count == 0)
            text += Format("%s: none keyed; ideal %s.\n", name.c_str(), Ideal(FistIdealDits[i]).c_str());
        else
            text += Format("%s: %.1f dits, spread %.2f (%d keyed); ideal %s.\n", name.c_str(), f.Mean, f.Spread,
                           f.Count, Ideal(FistIdealDits[i]).c_str());
    }
    text += r.Fault;
    return text;
}

}  // namespace kelvo
