// The echo exercise in the Key Practice window, driven through the side tone's capture device: a
// scripted learner keys Kelvo's items back with the keyboard, the window plays the items and cues
// where the rules say, shows each item only after the answer, stops cleanly, and puts the
// exercise on record for the Progress window's "Sending" chart.
#include "key_practice_fixture.h"

#include "audio/side_tone_capture.h"
#include "keyer/echo_exercise.h"
#include "keyer/echo_items.h"
#include "keyer/keying_script.h"
#include "keyer/paddle_keyer.h"
#include "keyer/side_tone.h"
#include "keying/keyer.h"
#include "platform/text_file.h"
#include "teaching/session_record.h"
#include "trainers/call_sign_generator.h"
#include "ui/main/form1.h"
#include "ui/practice/echo_panel.h"
#include "ui/practice/key_practice_window.h"
#include "ui/practice/sending_chart.h"
#include "ui/side/progress_window.h"

#include <QAction>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include <algorithm>
#include <cmath>
#include <memory>
#include <regex>

using namespace kelvo;

namespace {

constexpr int Rate = test::SideToneRate;
constexpr int Step = 160;  // frames pumped between two polls: 20 ms, as the window's timer
using Phase = TEchoExercise::TPhase;

}  // namespace

class EchoTest : public QObject, public test::KeyPracticeFixture {
    Q_OBJECT
private slots:
    void init() {
        StartFixture();
        form->CodeSpeed = 18;
        form->CharSpeed = 18;
        form->Drill.DrillOrder = DrillOrderText;
        form->Drill.CharsInUse = 5;
        // The call-sign generator's table, where the program finds it: beside the practice texts.
        const QString data = QString::fromLocal8Bit(qgetenv("KELVO_SOURCE_DIR")) + QStringLiteral("/data/");
        QVERIFY(QFile::copy(data + QString::fromUtf8(CallSignTableFileName), workDir->file(QString::fromUtf8(CallSignTableFileName))));
    }
    void cleanup() { QCOMPARE(EndFixture(), QStringList()); }

    void everyControlIsNamedWithItsDefault() {
        TKeyPracticeForm* w = OpenEcho();
        QVERIFY(w->Echo->isVisible());
        for (const char* name : {"Echo source", "Group size", "Think time", "Repeats", "Adaptive speed",
                                 "Echo speed max", "Start echo", "Stop echo", "Echo item", "Echo status"}) {
            auto* control = w->findChild<QWidget*>(QString::fromUtf8(name));
            QVERIFY2(control != nullptr, name);
            QVERIFY2(!control->accessibleName().isEmpty(), name);
        }
        QCOMPARE(w->ExerciseBox->itemText(2), QStringLiteral("Echo"));
        QCOMPARE(w->Echo->ThinkTimeBox->value(), 0.0);
        QCOMPARE(w->Echo->ThinkTimeBox->maximum(), 20.0);
        QCOMPARE(w->Echo->RepeatsBox->value(), 1);
        QCOMPARE(w->Echo->RepeatsBox->maximum(), 3);
        QVERIFY(w->Echo->AdaptiveBox->isChecked());
        QCOMPARE(w->Echo->EchoSpeedMaxBox->value(), 30);
        QCOMPARE(w->Echo->EchoSourceBox->count(), EchoSourceCount);
        // Tab goes from the exercise's controls on to the rest of the window.
        w->Echo->StopEchoButton->setEnabled(true);
        w->Echo->EchoSpeedMaxBox->setFocus();
        QTest::keyClick(w->Echo->EchoSpeedMaxBox, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w->Echo->StartEchoButton));
        w->Echo->StopEchoButton->setEnabled(false);
        QVERIFY(!w->Echo->Running());
    }

    // Ten items of call signs: what the learner heard, keyed and saw, the side tone recorded to
    // the sample for the first item, and the record left.
    void aTenItemExercise() {
        TKeyPracticeForm* w = OpenEcho();
        w->Echo->EchoSourceBox->setCurrentIndex(static_cast<int>(TEchoSource::CallSigns));
        w->Echo->Random().SetSeed(22);
        QTest::mouseClick(w->Echo->StartEchoButton, Qt::LeftButton);
        QVERIFY(w->Echo->Running());
        QVERIFY(!w->Echo->StartEchoButton->isEnabled());
        const TEchoExercise& echo = *w->Echo->Exercise();

        // The learner's script: what to key back for each hearing ('=' the item itself, '-' nothing,
        // '@' the error sign and then the item, anything else keyed as it is).
        const std::vector<std::vector<std::string>> script{
            {"="}, {"="}, {"W1AX", "="}, {"="}, {"-", "="}, {"="}, {"@"}, {"="}, {"K1ABC", "K1ABC"}, {"="}};
        const std::vector<std::vector<TEchoOutcome>> outcomes{
            {TEchoOutcome::Right}, {TEchoOutcome::Right}, {TEchoOutcome::Wrong, TEchoOutcome::Right},
            {TEchoOutcome::Right}, {TEchoOutcome::None, TEchoOutcome::Right}, {TEchoOutcome::Right},
            {TEchoOutcome::Erased, TEchoOutcome::Right}, {TEchoOutcome::Right},
            {TEchoOutcome::Wrong, TEchoOutcome::Wrong}, {TEchoOutcome::Right}};
        for (std::size_t n = 0; n < script.size(); ++n) {
            for (std::size_t hearing = 0; hearing < script[n].size(); ++hearing) {
                const qsizetype shownBefore = labels.size();
                QVERIFY(WaitFor(w, Phase::Waiting));
                const std::string item = echo.Item();
                // Never given away before the answer.
                QVERIFY(!w->Echo->EchoItemLabel->text().contains(QString::fromStdString(item)) || hearing > 0);
                QVERIFY(w->Echo->EchoStatusLine->text().endsWith(QStringLiteral("Key it back.")));
                Log(QStringLiteral("Item %1%2: heard %3 at %4 wpm")
                        .arg(n + 1)
                        .arg(hearing > 0 ? QStringLiteral(" again") : QString())
                        .arg(QString::fromStdString(item))
                        .arg(std::lround(echo.Counts().Wpm)));
                if (n == 0 && hearing == 0) CheckItemSound(item);
                std::string keyed = script[n][hearing] == "=" ? item : script[n][hearing];
                if (keyed == "@") {
                    // Half the item, the error sign, then the whole item: erased without penalty.
                    Key(w, item.substr(0, 2) + "@", echo.Counts().Wpm);
                    Pump(w, 12 * Step);
                    keyed = item;
                    Log(QStringLiteral("  keyed %1 then the error sign; shown: %2")
                            .arg(QString::fromStdString(item.substr(0, 2)), w->Echo->EchoItemLabel->text()));
                    QVERIFY(echo.Phase() == Phase::Waiting);
                }
                if (keyed != "-") Key(w, keyed, echo.Counts().Wpm, script[n][hearing] == "@" ? 0.05 : 0.3);
                QVERIFY(WaitFor(w, Phase::Cue));
                if (n == 0) CheckRisingCue(w);
                Log(QStringLiteral("  keyed %1; heard the %2 cue; shown: %3")
                        .arg(keyed == "-" ? QStringLiteral("nothing") : QString::fromStdString(keyed),
                             labels.back().startsWith(QStringLiteral("\u2713")) ? QStringLiteral("rising")
                                                                                 : QStringLiteral("falling"),
                             labels.back()));
                Log(QStringLiteral("  status: %1").arg(w->Echo->EchoStatusLine->text()));
                QVERIFY(labels.size() > shownBefore);
            }
            const std::vector<TEchoOutcome>& expected = outcomes[n];
            QCOMPARE(static_cast<int>(LastOutcomes(expected.size()).size()), static_cast<int>(expected.size()));
            QVERIFY2(LastOutcomes(expected.size()) == expected, qPrintable(log.join(QLatin1Char('\n'))));
        }
        QVERIFY(WaitFor(w, Phase::Playing));  // the eleventh item starts: stop while Kelvo sends it
        QTest::mouseClick(w->Echo->StopEchoButton, Qt::LeftButton);
        Log(QStringLiteral("Stopped: %1").arg(w->Echo->EchoStatusLine->text()));
        QVERIFY(!w->Echo->Running());
        // Right first: items 1, 2, 4, 6, 7 (erased, no penalty), 8, 10; after a repeat: 3 and 5.
        QCOMPARE(w->Echo->EchoStatusLine->text(),
                 QStringLiteral("Echo ended: 11 items, 7 right first time, 2 right after a repeat; speed reached %1 wpm.")
                     .arg(std::lround(18 + 7 - 4)));
        // Kelvo falls silent at once: only the fall of the mark under way is left.
        const auto stopAt = static_cast<std::int64_t>(side->Samples().size());
        Pump(w, Rate);
        const auto& s = side->Samples();
        QVERIFY(std::all_of(s.begin() + stopAt + Rate / 10, s.end(), [](std::int16_t v) { return v == 0; }));

        const TSessionHistory history = ReadSessionHistory(workDir->file("Kelvohistory.txt").toStdString());
        QCOMPARE(history.Activities.size(), std::size_t{1});
        const TActivityRecord& r = history.Activities[0];
        Log(QStringLiteral("Record: %1").arg(QString::fromStdString(FormatActivityRecord(r))));
        QCOMPARE(r.Kind, std::string("echo"));
        QCOMPARE(*r.Find("source"), std::string("calls"));
        QCOMPARE(*r.Find("items"), std::string("11"));
        QCOMPARE(*r.Find("right"), std::string("9"));
        QCOMPARE(*r.Find("right_first"), std::string("7"));
        QCOMPARE(*r.Find("wpm_start"), std::string("18"));
        QCOMPARE(*r.Find("wpm"), std::string("21"));
        QCOMPARE(*r.Find("wpm_max"), std::string("22"));

        form->Progress1->trigger();
        QCOMPARE(form->ProgressForm->SendingChart->Text->text(),
                 QStringLiteral("Echo: 1 exercise on record. Last: 9 of 11 items right, speed reached 21 wpm."));
        QCOMPARE(form->ProgressForm->SendingChart->Chart->chart()->series().size(), 4);
        form->ProgressForm->close();
        for (const QString& line : log) qInfo().noquote() << line;
    }

    // Each source gives its items; a file of no usable lines says so.
    void itemsFromEachSource() {
        // Kelvo's own lists, where the program finds them: beside the practice texts.
        const QString data = QString::fromLocal8Bit(qgetenv("KELVO_SOURCE_DIR")) + QStringLiteral("/data/");
        for (const char* name : {EchoWordsFileName, EchoAbbreviationsFileName})
            QVERIFY(QFile::copy(data + QString::fromUtf8(name), workDir->file(QString::fromUtf8(name))));
        QFile list(workDir->file("mine.txt"));
        QVERIFY(list.open(QIODevice::WriteOnly));
        list.write("# my calls\r\nDJ5EK\r\n\r\nol1ab\r\n");
        list.close();
        TKeyPracticeForm* w = OpenEcho();
        w->Echo->EchoFileEdit->setText(workDir->file("mine.txt"));
        w->Echo->GroupSizeBox->setValue(3);
        for (int source = 0; source < EchoSourceCount; ++source) {
            w->Echo->EchoSourceBox->setCurrentIndex(source);
            QTest::mouseClick(w->Echo->StartEchoButton, Qt::LeftButton);
            QVERIFY(WaitFor(w, Phase::Waiting));
            const std::string item = w->Echo->Exercise()->Item();
            switch (static_cast<TEchoSource>(source)) {
                case TEchoSource::DrillChars:
                    QCOMPARE(item.size(), std::size_t{3});
                    // The first five of the drill's order: the characters in use.
                    for (const char c : item) QVERIFY(std::string("Q7ZG0").find(c) != std::string::npos);
                    break;
                case TEchoSource::CommonWords:
                case TEchoSource::Abbreviations: {
                    const std::string name = source == 1 ? EchoWordsFileName : EchoAbbreviationsFileName;
                    const auto list = EchoItemsOfLines(ReadTextLines(workDir->file(QString::fromStdString(name)).toStdString()), name);
                    QVERIFY(std::find(list.begin(), list.end(), item) != list.end());
                    break;
                }
                case TEchoSource::CallSigns:
                    // A call as the generator makes them: a prefix with a figure, a suffix of letters.
                    QVERIFY2(std::regex_match(item, std::regex("([A-Z0-9]+/)?[A-Z0-9]*[0-9][A-Z]{1,3}(/[PM])?")), item.c_str());
                    break;
                case TEchoSource::TextFile: QVERIFY(item == "DJ5EK" || item == "OL1AB"); break;
            }
            QTest::mouseClick(w->Echo->StopEchoButton, Qt::LeftButton);
        }
        QFile empty(workDir->file("empty.txt"));
        QVERIFY(empty.open(QIODevice::WriteOnly));
        empty.write("# nothing here\n\n\xc3\xa9t\xc3\xa9\n");
        empty.close();
        w->Echo->EchoSourceBox->setCurrentIndex(static_cast<int>(TEchoSource::TextFile));
        w->Echo->EchoFileEdit->setText(workDir->file("empty.txt"));
        QTest::mouseClick(w->Echo->StartEchoButton, Qt::LeftButton);
        QVERIFY(!w->Echo->Running());
        QCOMPARE(errors->Messages,
                 QStringList{workDir->file("empty.txt") +
                             QStringLiteral(" has no usable line: each item must be a line of letters, figures or Morse signs.")});
        errors->Messages.clear();
    }

    // Changing the exercise or closing the window mid-round stops the round: silence, a record.
    void stopsCleanlyMidRound() {
        for (const bool close : {false, true}) {
            TKeyPracticeForm* w = OpenEcho();
            w->Echo->EchoSourceBox->setCurrentIndex(static_cast<int>(TEchoSource::CallSigns));
            QTest::mouseClick(w->Echo->StartEchoButton, Qt::LeftButton);
            Pump(w, Rate / 5);
            QVERIFY(w->Echo->Exercise()->Phase() == Phase::Playing);
            if (close)
                w->close();
            else
                w->ExerciseBox->setCurrentIndex(0);
            QVERIFY(!w->Echo->Running());
            QVERIFY(!w->Echo->isVisible());
            if (!close) {
                const auto stopAt = static_cast<std::int64_t>(side->Samples().size());
                Pump(w, Rate);
                const auto& s = side->Samples();
                QVERIFY(std::all_of(s.begin() + stopAt + Rate / 10, s.end(), [](std::int16_t v) { return v == 0; }));
            }
            const TSessionHistory history = ReadSessionHistory(workDir->file("Kelvohistory.txt").toStdString());
            QCOMPARE(history.Activities.size(), std::size_t{close ? 2u : 1u});
            QCOMPARE(*history.Activities.back().Find("items"), std::string("1"));
            QCOMPARE(*history.Activities.back().Find("right"), std::string("0"));
        }
    }

private:
    TKeyPracticeForm* OpenEcho() {
        TKeyPracticeForm* w = OpenKeyPractice();
        w->KeyModeBox->setCurrentIndex(static_cast<int>(TKeyMode::StraightKey));
        w->ExerciseBox->setCurrentIndex(2);
        w->KeyArea->setFocus();
        return w;
    }

    // Records every text the item label shows on the way.
    void Pump(TKeyPracticeForm* w, int frames) {
        PumpSideTone(w, frames);
        const QString shown = w->Echo->EchoItemLabel->text();
        if (!shown.isEmpty() && (labels.isEmpty() || labels.back() != shown)) labels.push_back(shown);
    }

    // Pumps until the exercise is in `phase`.
    [[nodiscard]] bool WaitFor(TKeyPracticeForm* w, Phase phase) {
        if (w->Echo->Exercise() == nullptr) {
            qWarning().noquote() << errors->Messages.join(QLatin1Char('\n'));
            return false;
        }
        for (int i = 0; i < 20000 && w->Echo->Exercise()->Phase() != phase; ++i) Pump(w, Step);
        return w->Echo->Exercise()->Phase() == phase;
    }

    // Keys `text` with "[" on the straight key at `wpm`, starting `lead` seconds from now.
    void Key(TKeyPracticeForm* w, const std::string& text, double wpm, double lead = 0.3) {
        TKeyingStyle style;
        style.StartWpm = wpm;
        const auto start = static_cast<std::int64_t>(side->Samples().size()) + std::llround(lead * Rate);
        for (const TKeyEdge& e : KeyText(text, style, Rate, start)) {
            const auto now = static_cast<std::int64_t>(side->Samples().size());
            if (e.Sample > now) Pump(w, static_cast<int>(e.Sample - now));
            // To whichever control has the keyboard, as a learner's adapter does.
            QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : w->KeyArea;
            if (e.Down)
                QTest::keyPress(target, Qt::Key_BracketLeft);
            else
                QTest::keyRelease(target, Qt::Key_BracketLeft);
        }
    }

    // The recording over the first item is Kelvo's marks at the side tone's pitch, to the sample.
    void CheckItemSound(const std::string& item) {
        const double wpm = 18;
        const std::int64_t start = std::llround(CueDelaySeconds * Rate);
        const std::vector<TEchoSound> marks = EchoItemSounds(item, wpm, wpm, Rate, start);
        const auto end = static_cast<int>(marks.back().Start + marks.back().Length);
        TSideTone tone(form->WaveTable, Rate, form->ToneFreq, 5, MarkAmplitude);
        std::vector<std::int16_t> expected;
        for (int i = 0; i < end; ++i) {
            bool on = false;
            for (const TEchoSound& m : marks) on = on || (i >= m.Start && i < m.Start + m.Length);
            expected.push_back(tone.Next(on));
        }
        const auto& s = side->Samples();
        QVERIFY(static_cast<int>(s.size()) >= end);
        QVERIFY(std::vector<std::int16_t>(s.begin(), s.begin() + end) == expected);
        Log(QStringLiteral("  (the side tone recorded the %1 marks of %2 exactly, from sample %3)")
                .arg(marks.size())
                .arg(QString::fromStdString(item))
                .arg(start));
    }

    // The rising cue after the first answer: the low note, then the high one, to the sample.
    void CheckRisingCue(TKeyPracticeForm* w) {
        const std::int64_t end = w->Echo->Exercise()->ItemEnd();  // of the cue, in the Cue phase
        const std::vector<TEchoSound> cue =
            EchoCueSounds(true, Rate, end - 2 * std::llround(CueNoteSeconds * Rate) - std::llround(CueGapSeconds * Rate));
        while (static_cast<std::int64_t>(side->Samples().size()) < end) Pump(w, Step);
        TSideTone low(form->WaveTable, Rate, form->ToneFreq * CueLowRatio, 5, MarkAmplitude);
        TSideTone high(form->WaveTable, Rate, form->ToneFreq * CueHighRatio, 5, MarkAmplitude);
        std::vector<std::int16_t> expected;
        for (std::int64_t i = cue[0].Start; i < end; ++i)
            expected.push_back(static_cast<std::int16_t>(low.Next(i < cue[0].Start + cue[0].Length) +
                                                         high.Next(i >= cue[1].Start)));
        const auto& s = side->Samples();
        QVERIFY(std::vector<std::int16_t>(s.begin() + cue[0].Start, s.begin() + end) == expected);
        QVERIFY(std::all_of(s.begin() + cue[0].Start - Rate / 20, s.begin() + cue[0].Start,
                            [](std::int16_t v) { return v == 0; }));
        Log(QStringLiteral("  (the rising cue recorded exactly: %1 Hz then %2 Hz)")
                .arg(form->ToneFreq * CueLowRatio)
                .arg(form->ToneFreq * CueHighRatio));
    }

    std::vector<TEchoOutcome> LastOutcomes(std::size_t count) {
        std::vector<TEchoOutcome> out;
        for (const QString& l : labels) {
            if (l.startsWith(QStringLiteral("\u2713"))) out.push_back(TEchoOutcome::Right);
            else if (l.startsWith(QStringLiteral("Erased"))) out.push_back(TEchoOutcome::Erased);
            else if (l.contains(QStringLiteral(": no answer"))) out.push_back(TEchoOutcome::None);
            else if (l.contains(QStringLiteral(": too late"))) out.push_back(TEchoOutcome::Late);
            else out.push_back(TEchoOutcome::Wrong);
        }
        if (out.size() > count) out.erase(out.begin(), out.end() - static_cast<std::ptrdiff_t>(count));
        return out;
    }

    void Log(const QString& line) { log.push_back(line); }

    QStringList labels;  // every text the "Echo item" label showed, in turn
    QStringList log;
};

QTEST_MAIN(EchoTest)
#include "test_echo.moc"
