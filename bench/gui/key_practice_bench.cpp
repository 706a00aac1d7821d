// Key practice through the real sound device: key-to-sound latency and CPU share.
//
// 1. Latency: `events` key presses (default 1,000; "[" as a straight key, 40 ms down, 40 ms up)
//    are delivered to the open Key Practice window as key events. For each, the time from the event
//    reaching the window to the start of the audio callback that writes the first tone sample into
//    the device buffer; median and 99th percentile, beside the output latency the stream reports
//    (the time from the buffer to the speaker, as the device sees it). Then the same for the first
//    key after each of ten rests of the side tone.
// 2. CPU share of one core of the whole process (all threads) with the window open and idle (the
//    seconds before the side tone rests, then `seconds` at rest), and while keying dits at 20 words
//    per minute for `seconds` (default 20).
//
// Run with a sound server or device:
//   QT_QPA_PLATFORM=offscreen build/bench/bench_key_practice [seconds [events]]
#include "audio/side_tone_stream.h"
#include "keying/wave_table.h"
#include "platform/controls.h"
#include "ui/practice/key_practice_window.h"

#include <QApplication>
#include <QComboBox>
#include <QEventLoop>
#include <QKeyEvent>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <thread>
#include <vector>

using namespace kelvo;

namespace {

double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void Key(QWidget* target, bool down) {
    QKeyEvent event(down ? QEvent::KeyPress : QEvent::KeyRelease, Qt::Key_BracketLeft, Qt::NoModifier,
                    QStringLiteral("["));
    QApplication::sendEvent(target, &event);
}

// Runs the event loop for `ms` milliseconds.
void Run(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

// Until the key-down after `before` has been rendered. Looks every 0.1 ms rather than spinning: on a
// two-core machine a spinning thread takes a core from the sound server's threads and the stream's.
void WaitForSound(TKeyPracticeForm& window, std::int64_t before) {
    while (window.Stream()->LastDownBufferNs() == before) std::this_thread::sleep_for(std::chrono::microseconds(100));
}

double Share(const std::function<void()>& during) {
    const double cpu = CpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    during();
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return 100.0 * (CpuSeconds() - cpu) / wall;
}

}  // namespace

int main(int argc, char** argv) {
    TApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    const int events = argc > 2 ? std::max(1, std::atoi(argv[2])) : 1000;
    TKeyPracticeForm window;
    TKeyPracticeContext context;
    context.Table = StartupWaveTable();
    context.Frequency = 700;
    context.RiseMs = 5;
    window.SetContext(context);
    window.KeyModeBox->setCurrentIndex(static_cast<int>(TKeyMode::StraightKey));
    window.show();
    QApplication::setActiveWindow(&window);
    window.KeyArea->setFocus();
    // Some servers hold a new stream's first buffers for a moment (PulseAudio's null sink up to
    // 2 s); keys pressed then would be late for reasons of the start alone.
    for (int waited = 0; window.Stream()->Now() < window.Stream()->SampleRate() && waited < 10000; waited += 50)
        Run(50);
    Run(1000);
    if (!window.Stream()->Problem().empty()) {
        std::printf("no side tone: %s\n", window.Stream()->Problem().c_str());
        return 1;
    }

    std::vector<double> latencies;
    int silentEvents = 0;  // keyed while the device was lost and not yet back
    int stretchedEvents = 0;  // keyed while a late event had stretched the key's delay
    const std::int64_t leastDelay = window.Stream()->DelayFrames();
    for (int i = 0; i < events; ++i) {
        const std::int64_t before = window.Stream()->LastDownBufferNs();
        const std::int64_t t0 = SteadyNowNs();
        Key(window.KeyArea, true);
        WaitForSound(window, before);
        latencies.push_back(static_cast<double>(window.Stream()->LastDownBufferNs() - t0) / 1e6);
        if (!window.Stream()->Problem().empty()) ++silentEvents;
        if (window.Stream()->DelayFrames() > leastDelay) ++stretchedEvents;
        if (std::getenv("KEYER_DEBUG") && window.Stream()->DelayFrames() > leastDelay)
            std::printf("event %d: delay %lld frames, latency %.1f ms\n", i,
                        static_cast<long long>(window.Stream()->DelayFrames()), latencies.back());
        if (std::getenv("KEYER_DEBUG") && latencies.back() > 10)
            std::printf("event %d: %.1f ms; the stream's dropouts so far: %d\n", i, latencies.back(),
                        window.Stream()->Dropouts());
        Run(40);
        Key(window.KeyArea, false);
        Run(40);
    }
    std::sort(latencies.begin(), latencies.end());
    const double median = latencies[latencies.size() / 2];
    const double p99 = latencies[latencies.size() * 99 / 100];
    const double output = window.Stream()->OutputLatency() * 1000;
    if (silentEvents > 0) std::printf("%d events found the device lost (silent clock)\n", silentEvents);
    std::printf("least key delay %.2f ms; %d of %d events keyed while a late one had stretched it\n",
                1000.0 * static_cast<double>(leastDelay) / window.Stream()->SampleRate(), stretchedEvents, events);
    std::printf("key event to first tone sample in the device buffer: median %.2f ms, 99th percentile %.2f ms "
                "(%d events, %d samples a second)\n",
                median, p99, events, window.Stream()->SampleRate());
    std::printf("stream's reported output latency: %.2f ms; in all: median %.2f ms, 99th percentile %.2f ms\n",
                output, median + output, p99 + output);

    // The first key after the side tone has rested: the device wakes before it sounds.
    std::vector<double> wakes;
    for (int i = 0; i < std::min(events, 10); ++i) {
        for (int waited = 0; !window.Stream()->Resting() && waited < 10000; waited += 50) Run(50);
        const std::int64_t before = window.Stream()->LastDownBufferNs();
        const std::int64_t t0 = SteadyNowNs();
        Key(window.KeyArea, true);
        WaitForSound(window, before);
        wakes.push_back(static_cast<double>(window.Stream()->LastDownBufferNs() - t0) / 1e6);
        Run(40);
        Key(window.KeyArea, false);
    }
    std::sort(wakes.begin(), wakes.end());
    std::printf("first key after a rest (%zu rests): median %.2f ms, worst %.2f ms\n", wakes.size(),
                wakes[wakes.size() / 2], wakes.back());

    // Idle: first the seconds before the side tone rests, then at rest.
    const double beforeRest = Share([&] { Run(static_cast<int>(1000 * SideToneIdleSeconds)); });
    for (int waited = 0; !window.Stream()->Resting() && waited < 10000; waited += 50) Run(50);
    const double idle = Share([&] { Run(seconds * 1000); });
    // Dits at 20 wpm: 60 ms down, 60 ms up.
    const double keying = Share([&] {
        for (int i = 0; i < seconds * 1000 / 120; ++i) {
            Key(window.KeyArea, true);
            Run(60);
            Key(window.KeyArea, false);
            Run(60);
        }
    });
    std::printf("CPU share of one core, window open: idle %.2f %% (the %.0f s before the side tone rests: %.2f %%), "
                "keying dits at 20 wpm %.2f %% (%d s each)\n",
                idle, SideToneIdleSeconds, beforeRest, keying, seconds);
    std::printf("decoded: %s\n", window.Decoder().Text().substr(0, 40).c_str());
    return 0;
}
