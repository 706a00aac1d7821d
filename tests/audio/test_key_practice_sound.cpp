// The side tone through a real sound server: the Key Practice window keys "PARIS" with a straight
// key from key events sent at measured times; the null sink's monitor is recorded with parec and
// every mark's start and length must follow the key's movements within 2 ms, and the text must
// be decoded. The key events come from Qt here (offscreen), not from an X server.
//
// Runs only where a server was set up for it (KELVO_SOUND_SERVER=1, as scripts/test.sh does) and
// KELVO_KEY_SOUND=1 says the machine is quiet enough for the lowest latency.
#include "../gui/gui_fixture.h"
#include "audio/side_tone_stream.h"
#include "keyer/morse_decoder.h"
#include "keying/wave_table.h"
#include "sound_recording.h"
#include "ui/practice/key_practice_window.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

using namespace kelvo;
using namespace kelvo::test;

namespace {

constexpr double KeyToleranceMs = 2.0;
constexpr int DitMs = 80;  // 15 words per minute
constexpr double RiseMs = 5;

}  // namespace

class KeyPracticeSoundTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        if (qEnvironmentVariable("KELVO_SOUND_SERVER") != QLatin1String("1"))
            QSKIP("No sound server set up for this test: scripts/test.sh starts one "
                  "(KELVO_SOUND_SERVER=1 with PULSE_SERVER).");
        // The side tone runs at the device's lowest latency, which a heavily loaded machine cannot
        // keep fed: the marks then break up into pieces. Asked for where the machine is quiet.
        if (qEnvironmentVariable("KELVO_KEY_SOUND") != QLatin1String("1"))
            QSKIP("Set KELVO_KEY_SOUND=1 on a quiet machine to play the side tone through the server.");
        parec = QStandardPaths::findExecutable(QStringLiteral("parec"));
        QVERIFY2(!parec.isEmpty(), "parec is not installed");
        SetSideToneBackend(nullptr);  // PortAudio's default output
    }

    void theToneFollowsTheKeyAndIsDecoded() {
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
        QApplication::setActiveWindow(&window);
        window.KeyArea->setFocus();
        QCOMPARE(window.Stream()->Problem(), std::string());
        QTest::qWait(WarmUpMs);

        // PARIS: the press and release times as the window got them.
        std::vector<std::pair<std::int64_t, std::int64_t>> keyed;  // ns
        for (const char* character : {"1331", "13", "131", "11", "111"}) {
            for (const char* e = character; *e; ++e) {
                const std::int64_t down = SteadyNowNs();
                QTest::keyPress(window.KeyArea, Qt::Key_BracketLeft);
                QTest::qWait((*e - '0') * DitMs);
                const std::int64_t up = SteadyNowNs();
                QTest::keyRelease(window.KeyArea, Qt::Key_BracketLeft);
                keyed.push_back({down, up});
                QTest::qWait(DitMs);
            }
            QTest::qWait(2 * DitMs);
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
        if (marks.size() != keyed.size())
            for (const Mark& m : marks) qInfo("recorded mark %.1f .. %.1f ms", Ms(m.Begin), Ms(m.End));
        QCOMPARE(marks.size(), keyed.size());
        const double riseLoss = 2 * 1000.0 * (RiseMs / 1000) * LoudLevel / MarkAmplitude;  // below the loud level
        for (std::size_t k = 0; k < marks.size(); ++k) {
            const double keyMs = static_cast<double>(keyed[k].second - keyed[k].first) / 1e6;
            const double markMs = Ms(marks[k].End - marks[k].Begin) - RiseMs + riseLoss;
            qInfo("mark %zu: %.2f ms for %.2f keyed; begins %.2f ms after the first, keyed %.2f after", k + 1, markMs,
                  keyMs, Ms(marks[k].Begin - marks[0].Begin),
                  static_cast<double>(keyed[k].first - keyed[0].first) / 1e6);
            QVERIFY2(std::abs(markMs - keyMs) <= KeyToleranceMs,
                     qPrintable(QStringLiteral("mark %1 lasts %2 ms for %3 ms keyed").arg(k + 1).arg(markMs).arg(keyMs)));
            if (k == 0) continue;
            const double startsMs = static_cast<double>(keyed[k].first - keyed[0].first) / 1e6;
            const double beginsMs = Ms(marks[k].Begin - marks[0].Begin);
            QVERIFY2(std::abs(beginsMs - startsMs) <= KeyToleranceMs,
                     qPrintable(QStringLiteral("mark %1 begins %2 ms after the first, keyed %3 ms after")
                                    .arg(k + 1).arg(beginsMs).arg(startsMs)));
        }
        // On a busy machine the waits above may stretch; the window must decode what was really
        // keyed, as a decoder given the measured times does (and on a quiet machine that is PARIS).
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

private:
    QString parec;
};

KELVO_GUI_TEST_MAIN(KeyPracticeSoundTest)
#include "test_key_practice_sound.moc"
