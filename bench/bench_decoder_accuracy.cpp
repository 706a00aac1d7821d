// Decoder accuracy on human-like keying: 10,000 characters in random five-character groups, keyed
// by ten learners of 1,000 characters each. Every element and space is off its ideal by a Gaussian
// share of a dit (the benchmark's argument, in percent); each learner has a dah ratio of 2.5 to 3.5
// dits, character spaces of 2.5 to 4.5 dits, and a speed that drifts by up to 25 % up or down over
// the text from a start of 10 to 30 words per minute. All of it is seeded.
//
// "cer_percent" is the adaptive decoder's character error rate (edit distance / characters sent,
// word spaces included); "plain_cer_percent" that of a plain decoder told each learner's true mean
// speed, with the textbook thresholds (dah above 2 dits, character end after 2, word after 5).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "keyer/keying_script.h"
#include "keyer/morse_decoder.h"
#include "keyer/text_alignment.h"

namespace {

using namespace kelvo;

constexpr int Rate = 8000;
constexpr int Learners = 10;
constexpr int CharsPerLearner = 1000;

struct Learner {
    std::string Text;
    TKeyingStyle Style;
    std::vector<TKeyEdge> Edges;
};

std::vector<Learner> MakeCorpus(double jitterShare) {
    const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.,?/";
    std::mt19937 random(2026);
    std::uniform_real_distribution<double> unit(0, 1);
    std::vector<Learner> corpus;
    for (int l = 0; l < Learners; ++l) {
        Learner learner;
        while (learner.Text.size() < CharsPerLearner) {
            if (!learner.Text.empty()) learner.Text += ' ';
            for (int i = 0; i < 5; ++i) learner.Text += alphabet[random() % alphabet.size()];
        }
        TKeyingStyle& s = learner.Style;
        s.StartWpm = 10 + 20 * unit(random);
        s.EndWpm = s.StartWpm * (l % 2 ? 1.25 : 0.75);
        s.DahDits = 2.5 + unit(random);
        s.CharSpaceDits = 2.5 + 2 * unit(random);
        s.WordSpaceDits = 7;
        s.JitterDits = jitterShare;
        s.Seed = 100 + l;
        learner.Edges = KeyText(learner.Text, s, Rate);
        corpus.push_back(std::move(learner));
    }
    return corpus;
}

int Errors(const std::string& sent, const std::string& decoded) {
    const TAlignment a = AlignTexts(sent, decoded);
    return a.Wrong + a.Missing + a.Extra;
}

std::string DecodeAdaptive(const std::vector<TKeyEdge>& edges) {
    TMorseDecoder decoder(Rate);
    for (const TKeyEdge& e : edges) e.Down ? decoder.KeyDown(e.Sample) : decoder.KeyUp(e.Sample);
    decoder.Advance(edges.back().Sample + 10 * Rate);
    return decoder.Text();
}

// The textbook decoder: thresholds from a speed it is told.
std::string DecodePlain(const std::vector<TKeyEdge>& edges, double wpm) {
    const double dit = Rate * 1.2 / wpm;
    std::string text;
    std::string pattern;
    for (std::size_t i = 0; i + 1 < edges.size(); i += 2) {
        if (i > 0) {
            const double gap = static_cast<double>(edges[i].Sample - edges[i - 1].Sample);
            if (gap >= 2 * dit) {
                text += CharacterOfPattern(pattern);
                pattern.clear();
                if (gap >= 5 * dit) text += ' ';
            }
        }
        pattern += static_cast<double>(edges[i + 1].Sample - edges[i].Sample) >= 2 * dit ? '3' : '1';
    }
    return text + CharacterOfPattern(pattern);
}

void BM_DecoderAccuracy(benchmark::State& state) {
    const std::vector<Learner> corpus = MakeCorpus(static_cast<double>(state.range(0)) / 100);
    std::size_t sent = 0;
    for (const Learner& l : corpus) sent += l.Text.size();
    int errors = 0;
    int plainErrors = 0;
    for (auto _ : state) {
        errors = 0;
        for (const Learner& l : corpus) errors += Errors(l.Text, DecodeAdaptive(l.Edges));
    }
    for (const Learner& l : corpus)
        plainErrors += Errors(l.Text, DecodePlain(l.Edges, (l.Style.StartWpm + l.Style.EndWpm) / 2));
    state.counters["chars"] = static_cast<double>(sent);
    state.counters["cer_percent"] = 100.0 * errors / static_cast<double>(sent);
    state.counters["plain_cer_percent"] = 100.0 * plainErrors / static_cast<double>(sent);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * sent));
}

BENCHMARK(BM_DecoderAccuracy)->Arg(10)->Arg(20)->Arg(30)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
