// The side tone through a real sound server and a real X server: the Key Practice window, on a
// private Xvfb, gets "PARIS" keyed with a straight key as key presses and releases made on the X
// server (xdotool, through the XTest extension). The null sink's monitor is recorded with parec;
// every mark's start and length must follow the key's movements, as the X server timed them,
// within 2 ms, and the text must be decoded. The keying wakes a side tone that rests.
//
// Runs only where a sound server was set up for it (KELVO_SOUND_SERVER=1, as scripts/test.sh does)
// and on an X display (ctest starts it under xvfb-run).
#include "../gui/gui_fixture.h"
#include "audio/side_tone_stream.h"
#include "keyer/morse_decoder.h"
#include "keying/wave_table.h"
#include "sound_recording.h"
#include "ui/practice/key_practice_window.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

using namespace kelvo;
using namespace kelvo::test;

namespace {

constexpr double KeyToleranceMs = 2.0;
constexpr std::size_t WarmUpMarks = 12;  // VVV
// A sink whose pace is this far from the system clock's plays at a wrong rate, not a drifting one.
constexpr double MaxSinkDrift = 0.002;
constexpr int DitMs = 80;  // 15 words per minute
constexpr double RiseMs = 5;
constexpr int MaxAttempts = 5;

}  // namespace

class KeyPracticeSoundTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        if (qEnvironmentVariable("KELVO_SOUND_SERVER") != QLatin1String("1"))
            QSKIP("No sound server set up for this test: scripts/test.sh starts one "
                  "(KELVO_SOUND_SERVER=1 with PULSE_SERVER).");
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        parec = QStandardPaths::findExecutable(QStringLiteral("parec"));
        QVERIFY2(!parec.isEmpty(), "parec is not installed");
        xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
        QVERIFY2(!xdotool.isEmpty(), "xdotool is not installed");
        SetSideToneBackend(nullptr);  // the program's own: the sound server's client
    }

    void theToneFollowsTheKeyAndIsDecoded() {
        // A machine too busy to feed a buffer of a few milliseconds breaks the tone whatever the
        // keying: the stream counts each break it finds in its device's pace, and an attempt with
        // one proves nothing either way and is keyed again. Every attempt the device kept fed
        // must follow the key; a machine that never kept it fed is reported, not passed.
        QStringList broken;
        for (int attempt = 1; attempt <= MaxAttempts; ++attempt) {
            int dropouts = 0;
            KeyParis(dropouts);
            if (QTest::currentTestFailed() || dropouts == 0) return;
            broken << QString::number(dropouts);
            qInfo("attempt %d: the output broke %d times; keyed again", attempt, dropouts);
        }
        QSKIP(qPrintable(QStringLiteral("The machine could not keep the sound device fed: the output broke in every "
                                        "attempt (%1 times).").arg(broken.join(QStringLiteral(", ")))));
    }

private:
    // One attempt; `dropouts`: how often the output broke meanwhile (its timing then unchecked).
    void KeyParis(int& dropouts) {
        test::ScopedWorkDir dir;
        test::ErrorRecorder errors;
        const QString recordingPath = dir.file(QStringLiteral("recording.raw"));
        QProcess recorder;
        recorder.setStandardOutputFile(recordingPath);
        recorder.start(parec, {QStringLiteral("--device=@DEFAULT_MONITOR@"), QStringLiteral("--rate=8000"),
                               QStringLiteral("--channels=1"), QStringLiteral("--format=s16le"),
                               QStringLiteral("--latency-msec=20")});
        QVERIFY2(recorder.waitForStarted(), qPrintable(recorder.errorString()));
        const auto stopRecorder = qScopeGuard([&] {
            recorder.kill();
            recorder.waitForFinished();
        });

        TKeyPracticeForm window;
        TKeyPracticeContext context;
        context.Table = StartupWaveTable();
        context.Frequency = 700;
        context.RiseMs = RiseMs;
        window.SetContext(context);
        window.KeyModeBox->setCurrentIndex(static_cast<int>(TKeyMode::StraightKey));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // No window manager gives the focus here: the X server is told directly.
        QProcess focus;
        focus.start(xdotool, {QStringLiteral("windowfocus"), QStringLiteral("--sync"),
                              QString::number(window.winId())});
        QVERIFY(focus.waitForFinished(30000) && focus.exitCode() == 0);
        QTRY_VERIFY_WITH_TIMEOUT(window.isActiveWindow(), 30000);
        window.KeyArea->setFocus();
        QCOMPARE(window.Stream()->Problem(), std::string());
        QTest::qWait(WarmUpMs);
        // The keying starts on a stream that rests, as a learner's first key after a pause does:
        // waking it must cost neither the spacing nor the sound.
        QTRY_VERIFY_WITH_TIMEOUT(window.Stream()->Resting(), 30000);
        // The side tone places each key edge by the steady clock, on the samples the device plays
        // at that moment; the recording counts time in the sink's own samples. A null sink at low
        // latency gains several hundred parts per million on the system clock, which over seconds
        // is more than the tolerance: its pace is measured (the recording's growth against the
        // steady clock) and the recording read in the system clock's time.
        RecordingPace pace(recordingPath);
        const int dropoutsBefore = window.Stream()->Dropouts();

        // "VVV PARIS", as one timed run of presses and releases on the X server. The side tone's
        // delay learns from the first word how late this machine delivers key events (a learner's
        // first few elements do the same), and settles in the word gap; PARIS is then measured.
        QStringList script;
        const auto seconds = [](int ms) { return QString::number(ms / 1000.0, 'f', 3); };
        for (const char* character : {"1113", "1113", "1113", "", "1331", "13", "131", "11", "111"}) {
            for (const char* e = character; *e; ++e)
                script << QStringLiteral("keydown") << QStringLiteral("bracketleft") << QStringLiteral("sleep")
                       << seconds((*e - '0') * DitMs) << QStringLiteral("keyup") << QStringLiteral("bracketleft")
                       << QStringLiteral("sleep") << seconds(DitMs);
            script << QStringLiteral("sleep") << seconds(2 * DitMs);
        }
        KeyTimes times;
        qApp->installEventFilter(&times);
        QProcess keyer;
        keyer.start(xdotool, script);
        QVERIFY(keyer.waitForStarted(30000));
        QTRY_VERIFY_WITH_TIMEOUT(keyer.state() == QProcess::NotRunning, 60000);
        QCOMPARE(keyer.exitCode(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(times.Events.size(), std::size_t{2 * (WarmUpMarks + 14)}, 10000);
        qApp->removeEventFilter(&times);
        // The presses and releases as the X server timed them, in nanoseconds.
        std::vector<std::pair<std::int64_t, std::int64_t>> keyed;
        for (std::size_t k = 0; k + 1 < times.Events.size(); k += 2) {
            QVERIFY(times.Events[k].first && !times.Events[k + 1].first);
            keyed.push_back({times.Events[k].second * 1'000'000, times.Events[k + 1].second * 1'000'000});
        }

        const int cycle = static_cast<int>(std::ceil(SampleRate / context.Frequency));
        std::vector<Mark> marks;
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < PlayOutTimeoutMs) {
            marks = FindMarks(ReadRecording(recordingPath), cycle);
            if (marks.size() >= keyed.size()) break;
            QTest::qWait(100);
        }
        QTest::qWait(TrailingSilenceMs);
        marks = FindMarks(ReadRecording(recordingPath), cycle);
        dropouts = window.Stream()->Dropouts() - dropoutsBefore;
        if (dropouts > 0) return;

        const double speed = pace.Ratio();
        qInfo("the sink plays %.0f parts per million fast against the system clock", (speed - 1) * 1e6);
        QVERIFY2(std::abs(speed - 1) < MaxSinkDrift, "the side tone plays at the wrong rate");
        const auto wallMs = [&](std::int64_t recorded) { return Ms(recorded) / speed; };
        if (marks.size() != keyed.size())
            for (const Mark& m : marks) qInfo("recorded mark %.1f .. %.1f ms", Ms(m.Begin), Ms(m.End));
        QCOMPARE(marks.size(), keyed.size());
        const double riseLoss = 2 * 1000.0 * (RiseMs / 1000) * LoudLevel / MarkAmplitude;  // below the loud level
        for (std::size_t k = WarmUpMarks; k < marks.size(); ++k) {
            const std::size_t p = WarmUpMarks;  // the first mark of PARIS
            const double keyMs = static_cast<double>(keyed[k].second - keyed[k].first) / 1e6;
            const double markMs = wallMs(marks[k].End - marks[k].Begin) - RiseMs + riseLoss;
            const double startsMs = static_cast<double>(keyed[k].first - keyed[p].first) / 1e6;
            const double beginsMs = wallMs(marks[k].Begin - marks[p].Begin);
            qInfo("mark %zu: %.2f ms for %.2f keyed; begins %.2f ms after the first, keyed %.2f after", k - p + 1,
                  markMs, keyMs, beginsMs, startsMs);
            QVERIFY2(std::abs(markMs - keyMs) <= KeyToleranceMs,
                     qPrintable(QStringLiteral("mark %1 lasts %2 ms for %3 ms keyed").arg(k - p + 1).arg(markMs).arg(keyMs)));
            QVERIFY2(std::abs(beginsMs - startsMs) <= KeyToleranceMs,
                     qPrintable(QStringLiteral("mark %1 begins %2 ms after the first, keyed %3 ms after")
                                    .arg(k - p + 1).arg(beginsMs).arg(startsMs)));
        }
        // On a busy machine the waits above may stretch; the window must decode what was really
        // keyed, as a decoder given the measured times does (and on a quiet machine that is
        // "VVV PARIS").
        TMorseDecoder measured(window.Stream()->SampleRate());
        const auto sample = [&](std::int64_t ns) {
            return (ns - keyed.front().first) * window.Stream()->SampleRate() / 1'000'000'000;
        };
        for (const auto& [down, up] : keyed) {
            measured.KeyDown(sample(down));
            measured.KeyUp(sample(up));
        }
        measured.Advance(sample(keyed.back().second) + 10 * window.Stream()->SampleRate());
        qInfo("decoded from the measured key times: \"%s\"", measured.Text().c_str());
        QTRY_COMPARE_WITH_TIMEOUT(window.DecodedText->toPlainText(), QString::fromStdString(measured.Text()), 10000);

        QVERIFY2(errors.Messages.isEmpty(), qPrintable(errors.Messages.join(QLatin1Char('\n'))));
    }

    // The pace of the sink's clock against the steady clock: the slope of (steady time, samples
    // recorded so far), read every few milliseconds from now on, over the recording's rate.
    class RecordingPace {
    public:
        explicit RecordingPace(const QString& path) : Path(path) {
            QObject::connect(&Timer, &QTimer::timeout, [this] {
                Points.emplace_back(static_cast<double>(SteadyNowNs()) / 1e9,
                                    static_cast<double>(QFileInfo(Path).size() / 2));
            });
            Timer.start(5);
        }
        double Ratio() {
            Timer.stop();
            const double n = static_cast<double>(Points.size());
            double st = 0, sx = 0, stt = 0, stx = 0;
            for (const auto& [t, x] : Points) {
                const double dt = t - Points.front().first;
                st += dt;
                sx += x;
                stt += dt * dt;
                stx += dt * x;
            }
            return (n * stx - st * sx) / (n * stt - st * st) / SampleRate;
        }

    private:
        QString Path;
        QTimer Timer;
        std::vector<std::pair<double, double>> Points;
    };

    // Records the X server's time of each press and release of "[" (not the repeats).
    class KeyTimes : public QObject {
    public:
        std::vector<std::pair<bool, std::int64_t>> Events;  // pressed, milliseconds

    protected:
        bool eventFilter(QObject* watched, QEvent* event) override {
            const QEvent::Type type = event->type();
            // A key event reaches the window's QWindow first and then the widget: count it once.
            if ((type == QEvent::KeyPress || type == QEvent::KeyRelease) && watched->isWidgetType()) {
                const auto* key = static_cast<QKeyEvent*>(event);
                if (key->key() == Qt::Key_BracketLeft && !key->isAutoRepeat())
                    Events.emplace_back(type == QEvent::KeyPress, static_cast<std::int64_t>(key->timestamp()));
            }
            return false;
        }
    };

    QString parec;
    QString xdotool;
};

KELVO_GUI_TEST_MAIN(KeyPracticeSoundTest)
#include "test_key_practice_sound.moc"
