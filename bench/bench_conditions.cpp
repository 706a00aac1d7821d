// The cost of the band conditions: the receiver model per sample with nothing and with every
// condition on, and kelvo-render's speed with every condition on (render loop alone, and WAV
// written to a file in the temporary folder), for 2000 words at the window's start-up settings
// (about 5 hours of Morse). "audio_s_per_cpu_s" is seconds of sound made per second of CPU time:
// kelvo-render's real-time factor, one thread.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "conditions/receiver.h"
#include "keying/keyer.h"
#include "keying/wave_table.h"
#include "render/render.h"
#include "render/sound_file.h"

namespace {

constexpr int Words = 2000;

kelvo::BandConditions Every() {
    kelvo::BandConditions c;
    c.SnrDb = 0;
    c.Qsb = kelvo::Fading::Flutter;
    c.Qrn = kelvo::Static::Heavy;
    c.Qrm = kelvo::MaxOtherStations;
    c.Keying = kelvo::Fist::Straight;
    c.JitterPercent = 20;
    return c;
}

kelvo::BandConditions Chosen(std::int64_t every) { return every ? Every() : kelvo::BandConditions{}; }

std::string Text() {
    static const char* const vocabulary[] = {"the", "morse", "code", "cq", "de", "q1abc", "599", "73", "ok?", "5/9"};
    std::string text;
    std::uint32_t state = 12345;
    for (int w = 0; w < Words; ++w) {
        state = state * 1664525u + 1013904223u;
        text += vocabulary[(state >> 16) % 10];
        text += ' ';
    }
    return text;
}

// One second of keyed mark and one of silence through the receiver, per iteration.
void BM_ReceiverPerSample(benchmark::State& state) {
    kelvo::TCodeTable code;
    code.CodeTableInitialize();
    const kelvo::TWaveTable wave = kelvo::StartupWaveTable();
    const kelvo::ReceiverSetup setup = kelvo::MakeReceiverSetup(8000, 800, 5, 14, wave);
    kelvo::TReceiver receiver(Chosen(state.range(0)), 1, setup, code);
    std::vector<std::int16_t> keyed(16000, 0);
    for (int i = 0; i < 8000; ++i) keyed[i] = static_cast<std::int16_t>(20000 * wave[(i * 1024 / 10) % 1024]);
    for (auto _ : state) {
        std::int64_t sum = 0;
        for (const std::int16_t s : keyed) sum += receiver.Process(s);
        benchmark::DoNotOptimize(sum);
    }
    state.SetLabel(state.range(0) ? "every condition" : "none");
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(keyed.size()));
}

void BM_RenderWithConditions(benchmark::State& state) {
    const kelvo::TextRenderer renderer(kelvo::RenderSettings{}, Chosen(state.range(0)));
    const std::u32string text = kelvo::KeyedText(Text());
    const double seconds = static_cast<double>(renderer.SampleCount(text)) / 8000;
    for (auto _ : state) {
        std::int64_t sum = 0;
        renderer.Render(text, [&sum](std::int16_t s) { sum += s; });
        benchmark::DoNotOptimize(sum);
    }
    state.SetLabel(state.range(0) ? "every condition" : "none");
    state.counters["audio_s_per_cpu_s"] =
        benchmark::Counter(seconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_WavWithConditions(benchmark::State& state) {
    const kelvo::TextRenderer renderer(kelvo::RenderSettings{}, Chosen(state.range(0)));
    const std::u32string text = kelvo::KeyedText(Text());
    const double seconds = static_cast<double>(renderer.SampleCount(text)) / 8000;
    kelvo::EncoderSettings encoder;
    const std::string file = (std::filesystem::temp_directory_path() / "kelvo-bench-conditions.wav").string();
    for (auto _ : state) {
        kelvo::SoundOutput out(file);
        kelvo::WriteSound(renderer, text, out, encoder);
    }  // never committed: the temporary file goes
    state.SetLabel(state.range(0) ? "every condition" : "none");
    state.counters["audio_s_per_cpu_s"] =
        benchmark::Counter(seconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(BM_ReceiverPerSample)->Arg(0)->Arg(1);
BENCHMARK(BM_RenderWithConditions)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WavWithConditions)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
