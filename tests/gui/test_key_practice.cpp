// The Key Practice window (Advanced, "Key Practice") driven with key events: the side tone the
// capture device records is the keyer's to the sample, the keying is decoded, "Send the text"
// counts right, wrong, missing and extra characters, and each exercise goes on record.
#include "key_practice_fixture.h"

#include "audio/side_tone_capture.h"
#include "keyer/keying_script.h"
#include "keyer/paddle_keyer.h"
#include "keyer/side_tone.h"
#include "keying/keyer.h"
#include "teaching/session_record.h"
#include "ui/main/form1.h"
#include "ui/practice/key_practice_window.h"
#include "ui/practice/sending_chart.h"
#include "ui/side/progress_window.h"

#include <QAction>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTextEdit>

#include <memory>

using namespace kelvo;

namespace {

constexpr int Rate = test::SideToneRate;
constexpr int Dit = 480;  // samples at 20 words per minute

}  // namespace

class KeyPracticeTest : public QObject, public test::KeyPracticeFixture {
    Q_OBJECT
private slots:
    void init() { StartFixture(); }
    void cleanup() { QCOMPARE(EndFixture(), QStringList()); }

    void theMenuItemFollowsProgressAndOpensTheWindow() {
        const QList<QAction*> items = form->Advanced1->actions();
        QCOMPARE(items.indexOf(test::MenuItem(*form, "KeyPractice1")), items.indexOf(form->Progress1) + 1);
        QCOMPARE(test::MenuItem(*form, "KeyPractice1")->text(), QStringLiteral("Key Practice"));
        TKeyPracticeForm* w = OpenKeyPractice();
        QCOMPARE(w->windowTitle(), QStringLiteral("Key Practice"));
        QVERIFY(w->isVisible());
        QVERIFY(!w->isModal());
        QVERIFY(side->DeviceOpen());
        for (const char* name : {"Key mode", "Keyer speed", "Swap paddles", "Key", "Decoded text", "Clear",
                                 "Exercise", "Done", "Fist report", "Your speed"}) {
            auto* control = w->findChild<QWidget*>(QString::fromUtf8(name));
            QVERIFY2(control != nullptr, name);
            QVERIFY2(!control->accessibleName().isEmpty(), name);
        }
        // Closing stops the sound at once.
        w->close();
        QVERIFY(!side->DeviceOpen());
    }

    // A straight-key mark is the side tone of exactly the key's time, shaped from its first sample.
    void theSideToneFollowsTheStraightKeyToTheSample() {
        TKeyPracticeForm* w = OpenKeyPractice();
        w->KeyModeBox->setCurrentIndex(static_cast<int>(TKeyMode::StraightKey));
        PumpSideTone(w, 100);
        QTest::keyPress(w->KeyArea, Qt::Key_BracketLeft);
        PumpSideTone(w, 1234);
        QTest::keyRelease(w->KeyArea, Qt::Key_BracketLeft);
        PumpSideTone(w, 1000);
        QCOMPARE(side->Samples(), ExpectedTone(w, [](int i) { return i >= 100 && i < 1334; }, 2334));
    }

    // Iambic B from the keyboard: a squeeze held for 2000 samples and released in a dah gives
    // dit, dah, dit, dah and the extra dit, each exact to the sample; "Swap paddles" swaps them.
    void theKeyerRunsTheSqueezeSampleExact() {
        for (const bool swapped : {false, true}) {
            side->ClearSamples();
            TKeyPracticeForm* w = OpenKeyPractice();
            w->KeyModeBox->setCurrentIndex(static_cast<int>(TKeyMode::IambicB));
            w->SwapPaddlesBox->setChecked(swapped);
            PumpSideTone(w, 10);
            QTest::keyPress(w->KeyArea, swapped ? Qt::Key_BracketRight : Qt::Key_BracketLeft);
            PumpSideTone(w, 100);
            QTest::keyPress(w->KeyArea, swapped ? Qt::Key_BracketLeft : Qt::Key_BracketRight);
            PumpSideTone(w, 4100);
            QTest::keyRelease(w->KeyArea, Qt::Key_BracketLeft);
            QTest::keyRelease(w->KeyArea, Qt::Key_BracketRight);
            PumpSideTone(w, 6000);
            TKeyer keyer(Rate, TKeyMode::IambicB, 20);
            std::vector<bool> down;
            for (int i = 0; i < 10210; ++i) {
                if (i == 10) keyer.Contact(TPaddle::Dit, true);
                if (i == 110) keyer.Contact(TPaddle::Dah, true);
                if (i == 4210) keyer.OpenAll();
                down.push_back(keyer.Tick());
            }
            // Dit at 10, dah from 2*Dit+10, dit, dah, and B's extra dit.
            QCOMPARE(Marks(down), (std::vector<std::pair<int, int>>{{10, Dit},
                                                                    {10 + 2 * Dit, 3 * Dit},
                                                                    {10 + 6 * Dit, Dit},
                                                                    {10 + 8 * Dit, 3 * Dit},
                                                                    {10 + 12 * Dit, Dit}}));
            const std::vector<std::int16_t> recorded = side->Samples();
            QCOMPARE(recorded, ExpectedTone(w, [&](int i) { return down[static_cast<std::size_t>(i)]; }, 10210));
            w->close();
        }
    }

    // Auto-repeat does nothing, Tab moves on, and losing the focus opens a closed contact.
    void keysAndFocus() {
        TKeyPracticeForm* w = OpenKeyPractice();
        w->KeyModeBox->setCurrentIndex(static_cast<int>(TKeyMode::StraightKey));
        QTest::keyPress(w->KeyArea, Qt::Key_BracketLeft);
        PumpSideTone(w, 500);
        QKeyEvent repeatRelease(QEvent::KeyRelease, Qt::Key_BracketLeft, Qt::NoModifier, QStringLiteral("["), true);
        QApplication::sendEvent(w->KeyArea, &repeatRelease);
        QKeyEvent repeatPress(QEvent::KeyPress, Qt::Key_BracketLeft, Qt::NoModifier, QStringLiteral("["), true);
        QApplication::sendEvent(w->KeyArea, &repeatPress);
        PumpSideTone(w, 500);
        QEvent deactivate(QEvent::WindowDeactivate);
        QApplication::sendEvent(w, &deactivate);
        PumpSideTone(w, 1000);
        QCOMPARE(side->Samples(), ExpectedTone(w, [](int i) { return i < 1000; }, 2000));

        w->KeyModeBox->setFocus();
        QTest::keyClick(w->KeyModeBox, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w->KeyerSpeedBox));
    }

    // "Send the text": the main window's text, keyed with one letter wrong and one left out; after
    // two seconds of silence the comparison is shown and the exercise goes on record.
    void sendTheTextIsComparedAndRecorded() {
        TForm1::SetMemoText(form->Memo1, QStringLiteral("paris test"));
        TKeyPracticeForm* w = OpenKeyPractice();
        w->KeyModeBox->setCurrentIndex(static_cast<int>(TKeyMode::StraightKey));
        w->ExerciseBox->setCurrentIndex(1);
        QCOMPARE(w->ShownText(), std::string("PARIS TEST"));
        TKeyingStyle style;
        style.StartWpm = 18;
        KeyEdges(w, KeyText("PARIS TXT", style, Rate, side->Samples().size() + 100));
        QCOMPARE(w->DecodedText->toPlainText(), QStringLiteral("PARIS TXT"));
        QVERIFY(w->AlignmentLabel->text().isEmpty());
        PumpSideTone(w, 2 * Rate + 10);
        QCOMPARE(w->AlignmentLabel->text(),
                 QStringLiteral("Right: 8   Wrong: 1   Missing: 1   Extra: 0   Accuracy: 80.0 %"));
        QCOMPARE(w->YourSpeedLabel->text(), QStringLiteral("Your speed: 18 wpm"));
        QVERIFY(w->FistText->toPlainText().startsWith(QStringLiteral("Your speed: 18 words per minute.")));

        const TSessionHistory history = ReadSessionHistory(workDir->file("Kelvohistory.txt").toStdString());
        QCOMPARE(history.Activities.size(), std::size_t{1});
        const TActivityRecord& r = history.Activities[0];
        QCOMPARE(r.Kind, std::string("key"));
        QCOMPARE(*r.Find("exercise"), std::string("text"));
        QCOMPARE(*r.Find("mode"), std::string("Straight key"));
        QCOMPARE(*r.Find("chars"), std::string("8"));
        QCOMPARE(*r.Find("accuracy"), std::string("80.0"));
        QCOMPARE(*r.Find("wrong"), std::string("1"));
        QCOMPARE(*r.Find("missing"), std::string("1"));
        QCOMPARE(*r.Number("wpm"), 18.0);
        QVERIFY(r.Find("dah") != nullptr);

        // The Progress window's "Sending" chart shows it, in words as well.
        form->Progress1->trigger();
        QCOMPARE(form->ProgressForm->SendingChart->Text->text(),
                 QStringLiteral("Sending: 1 exercise on record. Last: 18.0 wpm, accuracy 80.0 %."));
        QCOMPARE(form->ProgressForm->SendingChart->Chart->chart()->series().size(), 2);
        form->ProgressForm->close();
        QApplication::setActiveWindow(w);

        // Free keying, the error sign and Clear.
        w->ExerciseBox->setCurrentIndex(0);
        KeyEdges(w, KeyText("CQ CQ@ DE", style, Rate, side->Samples().size() + 100));
        PumpSideTone(w, Rate);
        QCOMPARE(w->DecodedText->toPlainText(), QStringLiteral("CQ DE "));
        QTest::mouseClick(w->ClearButton, Qt::LeftButton);
        QCOMPARE(w->DecodedText->toPlainText(), QString());
    }

    // A key held for more than ten seconds: the tone fades, the window says so, and releasing
    // carries on.
    void aHeldKeyIsSaidAndReleasingCarriesOn() {
        TKeyPracticeForm* w = OpenKeyPractice();
        w->KeyModeBox->setCurrentIndex(static_cast<int>(TKeyMode::StraightKey));
        QTest::keyPress(w->KeyArea, Qt::Key_BracketLeft);
        PumpSideTone(w, 10 * Rate - 1);
        QVERIFY(w->SideToneLine->isHidden());
        PumpSideTone(w, Rate);
        QVERIFY(!w->SideToneLine->isHidden());
        QCOMPARE(w->SideToneLine->text(),
                 QStringLiteral("The key is held down: the tone has stopped. Release it to carry on."));
        QCOMPARE(side->Samples().back(), std::int16_t{0});
        QTest::keyRelease(w->KeyArea, Qt::Key_BracketLeft);
        PumpSideTone(w, 100);
        QVERIFY(w->SideToneLine->isHidden());
        side->ClearSamples();
        QTest::keyPress(w->KeyArea, Qt::Key_BracketLeft);
        PumpSideTone(w, 1000);
        QTest::keyRelease(w->KeyArea, Qt::Key_BracketLeft);
        PumpSideTone(w, 100);
        QCOMPARE(side->Samples(), ExpectedTone(w, [](int i) { return i < 1000; }, 1100));
    }

    // The mouse keys on the "Key" area: left button dit, right button dah.
    void theMouseKeys() {
        TKeyPracticeForm* w = OpenKeyPractice();
        w->KeyModeBox->setCurrentIndex(static_cast<int>(TKeyMode::IambicA));
        QTest::mousePress(w->KeyArea, Qt::RightButton);
        PumpSideTone(w, 10);
        QTest::mouseRelease(w->KeyArea, Qt::RightButton);
        PumpSideTone(w, 2 * Dit);
        QTest::mousePress(w->KeyArea, Qt::LeftButton);
        PumpSideTone(w, 10);
        QTest::mouseRelease(w->KeyArea, Qt::LeftButton);
        PumpSideTone(w, 3 * Rate);
        QCOMPARE(w->DecodedText->toPlainText(), QStringLiteral("N "));
    }

    // No device for a second stream: the window says so in its own line and decodes silently.
    void aRefusedDeviceIsSaidAndKeyingStillDecodes() {
        side->FailOpen("Device unavailable");
        TKeyPracticeForm* w = OpenKeyPractice();
        QVERIFY(!w->SideToneLine->isHidden());
        QCOMPARE(w->SideToneLine->text(), QStringLiteral("No side tone: Device unavailable. Keying is still decoded."));
        w->KeyModeBox->setCurrentIndex(static_cast<int>(TKeyMode::IambicB));
        QTest::keyPress(w->KeyArea, Qt::Key_BracketRight);
        QTest::keyRelease(w->KeyArea, Qt::Key_BracketRight);
        // The silent clock runs in real time: wait for the letter, however busy the machine.
        QTRY_COMPARE_WITH_TIMEOUT(w->DecodedText->toPlainText(), QStringLiteral("T "), 60000);
    }

private:
    // Presses and releases "[" at the edges' samples, counted from the recording's start.
    void KeyEdges(TKeyPracticeForm* w, const std::vector<TKeyEdge>& edges) {
        for (const TKeyEdge& e : edges) {
            const auto now = static_cast<std::int64_t>(side->Samples().size());
            if (e.Sample > now) PumpSideTone(w, static_cast<int>(e.Sample - now));
            if (e.Down)
                QTest::keyPress(w->KeyArea, Qt::Key_BracketLeft);
            else
                QTest::keyRelease(w->KeyArea, Qt::Key_BracketLeft);
        }
        PumpSideTone(w, 3 * Dit);
    }

    template <class Down>
    std::vector<std::int16_t> ExpectedTone(TKeyPracticeForm*, Down down, int count) {
        TSideTone tone(form->WaveTable, Rate, form->ToneFreq, 5, MarkAmplitude);
        std::vector<std::int16_t> out;
        for (int i = 0; i < count; ++i) out.push_back(tone.Next(down(i)));
        return out;
    }

    static std::vector<std::pair<int, int>> Marks(const std::vector<bool>& down) {
        std::vector<std::pair<int, int>> marks;
        for (std::size_t i = 0; i < down.size(); ++i) {
            if (down[i] && (i == 0 || !down[i - 1])) marks.push_back({static_cast<int>(i), 0});
            if (down[i]) ++marks.back().second;
        }
        return marks;
    }
};

KELVO_GUI_TEST_MAIN(KeyPracticeTest)
#include "test_key_practice.moc"
