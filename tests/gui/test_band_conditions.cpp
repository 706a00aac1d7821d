// The Band Conditions window: its menu item, its settings file, its names for screen readers, and
// sends through it: unticked the window changes nothing; ticked, Send Text makes exactly what
// kelvo-render's core makes for the same conditions and seed, and each send takes the next seed.
#include "gui_fixture.h"
#include "ui/main/form1.h"
#include "ui/practice/call_signs_window.h"
#include "ui/practice/conditions_window.h"

#include "conditions/conditions_file.h"
#include "render/render.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

using namespace kelvo;

namespace {

const char* const Text = "CQ DE Q1ABC K";

// Every condition, as the window's controls set them.
BandConditions Busy(std::uint32_t seed) {
    BandConditions c;
    c.SnrDb = 2;
    c.BandwidthHz = 400;
    c.Qsb = Fading::Fast;
    c.Qrn = Static::Light;
    c.Qrm = 2;
    c.Keying = Fist::Straight;
    c.JitterPercent = 15;
    c.Seed = seed;
    return c;
}

std::vector<std::int16_t> Rendered(const BandConditions& conditions) {
    RenderSettings s;
    s.CodeSpeed = s.CharSpeed = 20;
    std::vector<std::int16_t> out;
    TextRenderer(s, conditions).Render(KeyedText(Text), [&](std::int16_t v) { out.push_back(v); });
    return out;
}

}  // namespace

class BandConditionsTest : public QObject, public test::WindowFixture {
    Q_OBJECT

    TConditionsForm* Open() {
        test::MenuItem(*form, "BandConditions1")->trigger();
        return test::PracticeWindow<TConditionsForm>(*form);
    }

    // Sends the text and returns the samples that reached the device, `expected` of them and
    // the flush's silence after them.
    std::vector<std::int16_t> Send(std::size_t expected, std::size_t alreadyQueued = 0) {
        TForm1::SetMemoText(form->Memo1, QString::fromUtf8(Text));
        form->Sendbutton->click();
        std::vector<std::int16_t> all = test::SamplesWhenQueued(*capture, alreadyQueued + expected);
        return {all.begin() + static_cast<std::ptrdiff_t>(alreadyQueued), all.end()};
    }

    static void ExpectStartsWith(const std::vector<std::int16_t>& sent, const std::vector<std::int16_t>& rendered) {
        QVERIFY(sent.size() >= rendered.size());
        const auto [differs, _] = std::mismatch(rendered.begin(), rendered.end(), sent.begin());
        QVERIFY2(differs == rendered.end(),
                 qPrintable(QStringLiteral("first difference at sample %1").arg(differs - rendered.begin())));
        QVERIFY(std::all_of(sent.begin() + static_cast<std::ptrdiff_t>(rendered.size()), sent.end(),
                            [](std::int16_t s) { return s == 0; }));
    }

private slots:
    void init() {
        StartFixture();
        test::KeyAt20Wpm(*form);
    }
    void cleanup() { QCOMPARE(EndFixture(), QStringList()); }

    void theItemFollowsProgressAndOpensAWindowOfItsOwn() {
        const QList<QAction*> items = form->Advanced1->actions();
        QAction* item = test::MenuItem(*form, "BandConditions1");
        QCOMPARE(items.indexOf(item), items.indexOf(test::MenuItem(*form, "KeyPractice1")) + 1);
        QCOMPARE(item->text(), QStringLiteral("Band Conditions"));
        QVERIFY(!test::PracticeWindow<TConditionsForm>(*form));
        TConditionsForm* window = Open();
        QVERIFY(window && window->isVisible());
        QVERIFY(!window->isModal());
        QCOMPARE(window->windowTitle(), QStringLiteral("Band Conditions"));
        Open();
        QCOMPARE(test::PracticeWindow<TConditionsForm>(*form), window);  // one window, shown again
    }

    // Nothing is read or written at start-up, the file is written at a change and read when the
    // window is next made, and the box is never kept.
    void settingsAreKeptInAFileOfTheirOwnAndTheBoxIsOffAtEveryStart() {
        QVERIFY(!QFile::exists(workDir->file(QString::fromLatin1(ConditionsFileName))));
        TConditionsForm* window = Open();
        QVERIFY(!QFile::exists(workDir->file(QString::fromLatin1(ConditionsFileName))));
        QVERIFY(!window->UseConditionsBox->isChecked());
        QCOMPARE(window->Conditions(), BandConditions{});
        window->SetConditions(Busy(12345));
        window->UseConditionsBox->setChecked(true);
        QCOMPARE(test::FileBytes(workDir->file(QString::fromLatin1(ConditionsFileName))),
                 QByteArray("SignalToNoise=2\r\nBandwidth=400\r\nFading=fast\r\nStatic=light\r\nOtherStations=2\r\n"
                            "Fist=straight\r\nJitter=15\r\nSeed=12345\r\n"));
        form = std::make_unique<TForm1>();
        window = Open();
        QCOMPARE(window->Conditions(), Busy(12345));
        QVERIFY(!window->UseConditionsBox->isChecked());
    }

    void everyControlHasANameForScreenReaders() {
        TConditionsForm* window = Open();
        const QList<QWidget*> controls = {window->UseConditionsBox, window->SnrSpin,   window->BandwidthSpin,
                                          window->QsbCombo,         window->QrnCombo,  window->QrmSpin,
                                          window->FistCombo,        window->JitterSpin, window->SeedSpin,
                                          window->ListenButton};
        for (QWidget* w : controls) {
            QVERIFY2(!w->accessibleName().isEmpty(), qPrintable(w->objectName()));
            QCOMPARE(window->findChild<QWidget*>(w->objectName()), w);
        }
        QCOMPARE(window->SnrSpin->accessibleName(), QStringLiteral("Signal to noise"));
        QCOMPARE(window->UseConditionsBox->accessibleName(), QStringLiteral("Use band conditions"));
        window->SnrSpin->setValue(window->SnrSpin->minimum());
        QCOMPARE(window->SnrSpin->text(), QStringLiteral("No noise"));
    }

    // Unticked, the window changes no sample; ticked, Send Text is kelvo-render's sound for the
    // same conditions and seed, and the next send the sound for the next seed.
    void sendsAreTheRendersSamples() {
        TConditionsForm* window = Open();
        window->SetConditions(Busy(40));
        const std::vector<std::int16_t> plain = Rendered(BandConditions{});
        const std::vector<std::int16_t> clean = Send(plain.size());
        ExpectStartsWith(clean, plain);

        window->UseConditionsBox->setChecked(true);
        const std::vector<std::int16_t> first = Rendered(Busy(40));
        QVERIFY(first != plain);
        const std::vector<std::int16_t> sent = Send(first.size(), clean.size());
        ExpectStartsWith(sent, first);
        QCOMPARE(window->LastSeedLabel->text(), QStringLiteral("Last send: seed 40"));

        const std::vector<std::int16_t> second = Rendered(Busy(41));
        ExpectStartsWith(Send(second.size(), clean.size() + sent.size()), second);
        QVERIFY(!window->Active());
    }

    // The tone moved during a send (the scrollbar, a few characters in) moves the receiver with
    // it: the notes keyed after the change go through a receiver tuned to them.
    void theReceiverFollowsAToneChangedDuringTheSend() {
        TConditionsForm* window = Open();
        window->SetConditions(Busy(40));
        window->UseConditionsBox->setChecked(true);
        QCOMPARE(form->ToneFreq, 800.0);
        int step = 0;
        double tunedBefore = 0, tunedAfter = 0;
        QTimer driver;
        driver.setInterval(0);
        QObject::connect(&driver, &QTimer::timeout, [&] {
            const TReceiver* rx = window->Active();
            if (!rx) return;
            if (step == 0 && form->SentText.size() >= 2) {
                tunedBefore = rx->ToneHz();
                form->Freqscrollbar->SetPosition(600);
                step = 1;
            } else if (step == 1 && form->SentText.size() >= 5) {
                tunedAfter = rx->ToneHz();
                step = 2;
            }
        });
        driver.start();
        TForm1::SetMemoText(form->Memo1, QString::fromUtf8(Text));
        form->Sendbutton->click();
        driver.stop();
        QCOMPARE(step, 2);
        QCOMPARE(form->ToneFreq, 600.0);
        QCOMPARE(tunedBefore, 800.0);
        QCOMPARE(tunedAfter, 600.0);
    }

    // Each drill turn is a send of its own through the conditions (the hiss is there from the
    // lead-in on, and the next turn takes the next seed); the character sent is still the answer.
    void drillTurnsSoundThroughTheConditions() {
        TConditionsForm* window = Open();
        BandConditions noisy;
        noisy.SnrDb = 10;
        noisy.Seed = 500;
        window->SetConditions(noisy);
        window->UseConditionsBox->setChecked(true);
        form->Kelvobutton->click();
        form->KelvoSendButton->click();
        form->Timer2Timer();
        QVERIFY(form->Drill.AwaitingAnswer);
        const std::vector<std::int16_t> turn = test::SamplesWhenQueued(*capture, 1440);
        QVERIFY(std::any_of(turn.begin(), turn.begin() + 1440, [](std::int16_t s) { return s != 0; }));
        QCOMPARE(window->LastSeedLabel->text(), QStringLiteral("Last send: seed 500"));
        test::Type(form.get(), QString(QChar::fromLatin1(form->Drill.CurrentChar())));
        QCOMPARE(form->Tally.Right, 1);
        while (form->Timer1->Enabled()) form->Timer1Timer();
        form->Timer2Timer();
        QCOMPARE(window->LastSeedLabel->text(), QStringLiteral("Last send: seed 501"));
        form->KelvoStopButton->click();
    }

    // A head-copy trainer's item is a send of its own through the ticked conditions, at the
    // trainer's speed: kelvo-render's sound of that word at that speed with the same seed.
    void trainerItemsSoundThroughTheConditions() {
        TConditionsForm* window = Open();
        window->SetConditions(Busy(70));
        window->UseConditionsBox->setChecked(true);
        const QString data = qEnvironmentVariable("KELVO_SOURCE_DIR") + QStringLiteral("/data/");
        QVERIFY(QFile::copy(data + QStringLiteral("common_words.txt"), workDir->file(QStringLiteral("common_words.txt"))));
        test::MenuItem(*form, "CallSigns1")->trigger();
        TCallSignsForm* trainer = test::PracticeWindow<TCallSignsForm>(*form);
        trainer->WordsRadio->setChecked(true);
        trainer->StartSpeedEdit->setValue(20);
        std::string item;
        QTimer driver;
        driver.setInterval(0);
        QObject::connect(&driver, &QTimer::timeout, [&] {
            if (!trainer->WaitingForAnswer()) return;
            item = trainer->Attempt()->CurrentItem();
            trainer->StopButton->click();
        });
        driver.start();
        trainer->StartButton->click();
        driver.stop();
        QVERIFY(!item.empty());
        RenderSettings s;
        s.CodeSpeed = s.CharSpeed = 20;
        std::vector<std::int16_t> rendered;
        TextRenderer(s, Busy(70)).Render(KeyedText(item), [&](std::int16_t v) { rendered.push_back(v); });
        ExpectStartsWith(test::SamplesWhenQueued(*capture, rendered.size()), rendered);
        QCOMPARE(window->LastSeedLabel->text(), QStringLiteral("Last send: seed 70"));
    }

    // Listen plays ten seconds through the shown conditions even while they are not in use.
    void listenPlaysTenSeconds() {
        TConditionsForm* window = Open();
        window->SetConditions(Busy(3));
        window->ListenButton->click();
        const std::vector<std::int16_t> heard = test::SamplesWhenQueued(*capture, 10 * MainSampRate);
        QCOMPARE(heard.size(), test::PaddedToBuffers(10 * MainSampRate));
        QVERIFY(std::any_of(heard.begin(), heard.begin() + 4000, [](std::int16_t s) { return s != 0; }));
        QVERIFY(window->ListenButton->isEnabled());
    }
};

KELVO_GUI_TEST_MAIN(BandConditionsTest)
#include "test_band_conditions.moc"
