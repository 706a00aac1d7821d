// The "Call Signs and Words" window played through the capture device: each item sounds at the
// attempt's speed with the main window's tone, the speed and score follow the answers, a finished
// attempt goes on record, a stopped or closed one does not, and a learner's list loads or says why not.
#include "gui_fixture.h"
#include "keying/keyer.h"
#include "keying/timing.h"
#include "platform/dialogs.h"
#include "teaching/session_record.h"
#include "trainers/attempt.h"
#include "ui/main/form1.h"
#include "ui/practice/call_signs_window.h"
#include "ui/side/progress_window.h"
#include "ui/side/trainer_chart.h"

#include <QAction>
#include <QChart>
#include <QChartView>
#include <QLineSeries>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>

#include <functional>
#include <memory>

using namespace kelvo;

namespace {

// What the learner does with one item.
enum class Reply { Right, RightSpaced, OneWrong, Empty, RepeatThenRight };

// The learner's side of an attempt, kept apart from the window's arithmetic: the speed and score
// the rules promise after each answer.
struct Learner {
    // Decides the points factor in Points and which RulesOf entry gives the speed step and the
    // lowest speed.
    TTrainerKind kind;
    // The speed the next item is sent at, in the kind's own unit: characters per minute for call
    // signs and words per minute for words, as SpeedText shows.
    int speed;
    int score = 0;
    int right = 0;
    // The highest speed an item was actually sent at. The change after the last answer is left out
    // because no item follows it, so an all-right attempt tops out one step below its final speed.
    int top;
    // One line per answered item. It is printed with qInfo after an attempt so a failing run can
    // be read as the learner saw it.
    QStringList transcript;

    Learner(TTrainerKind k, int start) : kind(k), speed(start), top(start) {}

    // Works out the score the rules promise as factor × item length × speed, where the factor is 2
    // for call signs and 1 for words. For example, a 6-character call at 100 cpm gives a base of 2
    // × 6 × 100 = 1200. That is 600 after F6 and lround(240.0) = 240 with one character wrong.
    int Points(const std::string& item, Reply reply) const {
        const int base = (kind == TTrainerKind::CallSigns ? 2 : 1) * static_cast<int>(item.size()) * speed;
        switch (reply) {
        case Reply::Right:
        case Reply::RightSpaced: return base;
        // Call-sign bases are always even because of the factor 2, so halving them never loses a
        // remainder.
        case Reply::RepeatThenRight: return base / 2;  // even bases in these tests
        // Rounds a fifth of the base to the nearest whole point: a word base of 30 gives 6 and a
        // base of 35 gives 7.
        case Reply::OneWrong: return static_cast<int>(std::lround(base / 5.0));
        case Reply::Empty: return 0;
        }
        // Reached only for a value outside the enum.
        return 0;
    }
    // Must be called after the reply has been keyed. The points and the transcript use the speed
    // the item was sent at, which is why speed is updated only afterwards.
    void Answered(const std::string& item, const QString& typed, Reply reply, bool last) {
        const int points = Points(item, reply);
        transcript << QStringLiteral("%1 at %2: typed \"%3\"%4, %5 points")
                          .arg(QString::fromStdString(item))
                          .arg(speed)
                          .arg(typed)
                          .arg(reply == Reply::RepeatThenRight ? QStringLiteral(" after F6") : QString())
                          .arg(points);
        score += points;
        // Counts an answer as right after F6 too, so only OneWrong and Empty lower the speed and
        // leave `right` unchanged.
        const bool ok = reply != Reply::OneWrong && reply != Reply::Empty;
        right += ok;
        const int step = RulesOf(kind).SpeedStep;
        // Goes one SpeedStep up after a right answer and one down after a wrong one, but never
        // below MinSpeed. A wrong answer at MinSpeed leaves the speed where it is.
        speed = ok ? speed + step : std::max(RulesOf(kind).MinSpeed, speed - step);
        if (!last) top = std::max(top, speed);
    }
};

// Builds the text the learner types for a reply. The window is expected to accept the spaced,
// lower-case form as right and to treat blanks as no answer.
QString Typed(const std::string& item, Reply reply) {
    QString text = QString::fromStdString(item);
    switch (reply) {
    case Reply::Right: return text;
    // Turns "DL1ABC" into " dl  1abc ": lower case, two spaces after the second character, and a
    // blank at each end. This needs an item of at least two characters.
    case Reply::RightSpaced: return QStringLiteral(" ") + text.toLower().insert(2, QStringLiteral("  ")) + QStringLiteral(" ");
    // Changes only the last character, to 'B' if it was 'A' and to 'A' otherwise, so the answer
    // always differs by exactly one character. For example, "DL1ABC" becomes "DL1ABA".
    case Reply::OneWrong: text[text.size() - 1] = text.back() == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A'); return text;
    // Only blanks, which the results table shows as "(nothing)".
    case Reply::Empty: return QStringLiteral("  ");
    // Typed as it is: the F6 press that comes before it is made by PlayAttempt.
    case Reply::RepeatThenRight: return text;
    }
    return text;
}

// Formats speed the way the window's score line does. For call signs the wpm figure is the cpm
// divided by 5, so 100 gives "100 cpm (20 wpm)" and 102 gives "102 cpm (20.4 wpm)".
QString SpeedText(TTrainerKind kind, int speed) {
    return kind == TTrainerKind::CallSigns ? QStringLiteral("%1 cpm (%2 wpm)").arg(speed).arg(speed / 5.0)
                                           : QStringLiteral("%1 wpm").arg(speed);
}

}  // namespace

class CallSignsTest : public QObject, public test::WindowFixture {
    Q_OBJECT
private slots:
    // Each test starts from a fresh fixture, copies the generator's and lists' data into the
    // working folder, opens the window from its menu item, and seeds it so the items come in the
    // same order on every run.
    void init() {
        StartFixture();
        // KELVO_SOURCE_DIR must point at the source tree. QFile::copy fails if a file is missing
        // or already in the working folder.
        const QString data = qEnvironmentVariable("KELVO_SOURCE_DIR") + QStringLiteral("/data/");
        for (const char* name : {"callsign_prefixes.txt", "common_words.txt", "abbreviations.txt"})
            QVERIFY(QFile::copy(data + QLatin1String(name), workDir->file(QLatin1String(name))));
        test::MenuItem(*form, "CallSigns1")->trigger();
        window = test::PracticeWindow<TCallSignsForm>(*form);
        QVERIFY(window);
        window->SetSeed(20260305);
    }
    void cleanup() {
        // Clears the open-dialog answer set by learnersListsLoadOrSayWhyNot, since its lambda
        // refers to a local of that test.
        TOpenDialog::SetTestAnswer({});
        // The list returned by EndFixture must come back empty for every test.
        QCOMPARE(EndFixture(), QStringList());
    }

    void theMenuOpensTheWindow() {
        const QList<QAction*> items = form->Advanced1->actions();
        // The item must come after the Progress item in the Advanced menu.
        QVERIFY(items.indexOf(test::MenuItem(*form, "CallSigns1")) > items.indexOf(form->Progress1));
        QCOMPARE(test::MenuItem(*form, "CallSigns1")->text(), QStringLiteral("Call Signs and Words"));
        QVERIFY(window->isVisible());
        QVERIFY(window->isWindow());
        QCOMPARE(window->windowModality(), Qt::NonModal);
        QCOMPARE(window->windowTitle(), QStringLiteral("Call Signs and Words"));
        QCOMPARE(window->TrainerBox->title(), QStringLiteral("Trainer"));
        QCOMPARE(window->CallSignsRadio->text(), QStringLiteral("Call signs"));
        QCOMPARE(window->WordsRadio->text(), QStringLiteral("Words"));
        QCOMPARE(window->StartButton->text(), QStringLiteral("Start"));
        QCOMPARE(window->StopButton->text(), QStringLiteral("Stop"));
        QCOMPARE(window->AnswerEdit->accessibleName(), QStringLiteral("Your answer"));
        QCOMPARE(window->StartSpeedEdit->minimum(), 20);
        QCOMPARE(window->StartSpeedWpmLabel->text(), QStringLiteral("= 20 wpm"));
        // At 125 cpm the label follows as 125 / 5 = 25 wpm.
        window->StartSpeedEdit->setValue(125);
        QCOMPARE(window->StartSpeedWpmLabel->text(), QStringLiteral("= 25 wpm"));
        // Choosing Words switches the start speed to wpm with a lowest value of 5 and hides the
        // cpm-to-wpm label.
        window->WordsRadio->setChecked(true);
        QCOMPARE(window->StartSpeedEdit->minimum(), 5);
        QCOMPARE(window->StartSpeedEdit->suffix(), QStringLiteral(" wpm"));
        QCOMPARE(window->StartSpeedWpmLabel->text(), QString());
        QCOMPARE(window->SourceBox->itemText(1), QStringLiteral("Abbreviations and Q codes"));
        QCOMPARE(window->BestLabel->text(), QStringLiteral("No best score yet: finish an attempt to set one."));
        // Triggering the menu item again must bring back the open window, not make a second one.
        test::MenuItem(*form, "CallSigns1")->trigger();
        QCOMPARE(form->findChildren<TCallSignsForm*>().size(), 1);  // the same window again
    }

    // Fifty calls from 100 cpm: right, right typed in lower case with spaces, one character
    // wrong, F6 then right, empty, then right to the end. Every item's sound, the line after every
    // answer, the results and the record are checked.
    void aCallSignAttemptThroughTheCaptureDevice() {
        window->StartSpeedEdit->setValue(100);
        // The replies for items 1 to 5. Every later item is answered right by the lambda below,
        // whose n counts from 1.
        const QList<Reply> replies{Reply::Right, Reply::RightSpaced, Reply::OneWrong, Reply::RepeatThenRight, Reply::Empty};
        Learner learner(TTrainerKind::CallSigns, 100);
        test::ExpectedSound expected(*form);
        // One second of margin on each side for the record's timestamp, which is written with
        // whole seconds.
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        PlayAttempt(learner, [&](int n) { return n <= replies.size() ? replies[n - 1] : Reply::Right; }, expected);
        const QDateTime after = QDateTime::currentDateTime().addSecs(1);

        const TTrainerAttempt* attempt = window->Attempt();
        QVERIFY(attempt->Finished());
        QCOMPARE(attempt->Score(), learner.score);
        // Only the OneWrong item and the Empty item are wrong, so 48 of 50 are right.
        QCOMPARE(learner.right, 48);
        QCOMPARE(window->ScoreLine->text(), QStringLiteral("Finished: score %1, top speed %2, 48 of 50 right.")
                                                .arg(learner.score)
                                                .arg(SpeedText(TTrainerKind::CallSigns, learner.top)));
        QCOMPARE(window->AnswerEdit->accessibleDescription(), window->ScoreLine->text());
        QCOMPARE(window->ResultsTable->rowCount(), 50);
        // Row 2 is the third item, answered with one character wrong. The typed column brackets
        // the wrong character, so "DL1ABA" for "DL1ABC" shows as "DL1AB[A]".
        QCOMPARE(window->ResultsTable->item(2, 1)->text() + QLatin1Char(' ') + window->ResultsTable->item(2, 2)->text(),
                 QString::fromStdString(attempt->Results()[2].Item) + QLatin1Char(' ') +
                     Typed(attempt->Results()[2].Item, Reply::OneWrong).chopped(1) + QLatin1Char('[') +
                     Typed(attempt->Results()[2].Item, Reply::OneWrong).back() + QLatin1Char(']'));
        // Row 3 is the F6 item, whose last column ends with "(F6)".
        QVERIFY(window->ResultsTable->item(3, 4)->text().endsWith(QStringLiteral("(F6)")));
        QCOMPARE(window->ResultsTable->item(4, 2)->text(), QStringLiteral("(nothing)"));
        QVERIFY(window->StartButton->isEnabled());
        QVERIFY(!window->AnswerEdit->isEnabled());
        QCOMPARE(window->BestLabel->text(), QStringLiteral("Best score so far: %1").arg(learner.score));
        QVERIFY(!window->CelebrationLabel->isVisibleTo(window));  // a first score beats nothing

        // The history file is Latin-1 with CRLF line ends. Split this way, it gives three parts
        // with the attempt's record second. The word test's two records make four.
        const QStringList lines = QString::fromLatin1(test::FileBytes(workDir->file("Kelvohistory.txt"))).split(QStringLiteral("\r\n"));
        QCOMPARE(lines.size(), 3);
        // Captures the ISO timestamp, checked below, and a two-decimal figure that is not checked
        // further.
        const QRegularExpression record(QStringLiteral(
            "2,callsigns,(\\S+),(\\d+\\.\\d\\d),items=50,right=48,score=%1,start_speed=100,top_speed=%2,unit=cpm,source=generator")
                                             .arg(learner.score)
                                             .arg(learner.top));
        const QRegularExpressionMatch m = record.match(lines[1]);
        QVERIFY2(m.hasMatch(), qPrintable(lines[1]));
        const QDateTime stamp = QDateTime::fromString(m.captured(1), Qt::ISODate);
        QVERIFY2(stamp >= before && stamp <= after, qPrintable(m.captured(1)));
        qInfo("%s", qPrintable(QStringLiteral("Call signs, as the learner saw them:\n  ") +
                                 learner.transcript.join(QStringLiteral("\n  ")) + QStringLiteral("\n  ") +
                                 window->ScoreLine->text() + QStringLiteral("\n  record: ") + lines[1]));
    }

    // Two word attempts: the second beats the first and is celebrated; both are on record.
    void wordAttemptsAndTheBestScore() {
        window->WordsRadio->setChecked(true);
        window->StartSpeedEdit->setValue(10);
        test::ExpectedSound firstSound(*form);
        Learner first(TTrainerKind::Words, 10);
        // Every fifth item is wrong, so 5 of 25 are wrong and 20 are right.
        PlayAttempt(first, [](int n) { return n % 5 == 0 ? Reply::OneWrong : Reply::Right; }, firstSound);
        QCOMPARE(first.right, 20);
        QCOMPARE(window->Attempt()->Score(), first.score);
        QVERIFY(!window->CelebrationLabel->isVisibleTo(window));

        // The Progress window shows the attempt, and follows the next one while it is open.
        form->Progress1->trigger();
        auto* progress = form->findChild<TProgressForm*>();
        QVERIFY(progress);
        // TrainerPoints returns {-1} for a missing series, so an empty list below means the series
        // exists with no points.
        QCOMPARE(TrainerPoints(progress, "Words: score"), (QList<qreal>{qreal(first.score)}));
        QCOMPARE(TrainerPoints(progress, "Words: top speed (wpm)"), (QList<qreal>{qreal(first.top)}));
        QCOMPARE(TrainerPoints(progress, "Call signs: score"), QList<qreal>());

        // Dropping the first attempt's samples lets the second ExpectedSound compare from zero.
        // The buffers already queued are passed on so the waits count past them.
        capture->ClearSamples();
        test::ExpectedSound secondSound(*form);
        Learner second(TTrainerKind::Words, 10);
        PlayAttempt(second, [](int) { return Reply::Right; }, secondSound, capture->QueuedCount());
        QVERIFY(second.score > first.score);
        QVERIFY(window->CelebrationLabel->isVisibleTo(window));
        QCOMPARE(window->CelebrationLabel->text(),
                 QStringLiteral("New best score: %1, beating %2!").arg(second.score).arg(first.score));
        QCOMPARE(window->BestLabel->text(), QStringLiteral("Best score so far: %1").arg(second.score));
        QCOMPARE(TrainerPoints(progress, "Words: score"), (QList<qreal>{qreal(first.score), qreal(second.score)}));
        QCOMPARE(TrainerPoints(progress, "Words: top speed (wpm)"), (QList<qreal>{qreal(first.top), qreal(second.top)}));
        const QString text = progress->TrainerChartBlock->TrainerChartText->text();
        // The chart text lists the newest attempt first: the second attempt's line comes right
        // after the summary and the first attempt's line ends the text.
        QVERIFY2(text.startsWith(QStringLiteral("Call signs: no attempts yet.\nWords: 2 attempts, best score %1.\n  ")
                                     .arg(second.score)), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("  score %1, top speed %2 wpm, 25 of 25 right\n").arg(second.score).arg(second.top)),
                 qPrintable(text));
        QVERIFY2(text.endsWith(QStringLiteral("  score %1, top speed %2 wpm, 20 of 25 right").arg(first.score).arg(first.top)),
                 qPrintable(text));
        QCOMPARE(progress->TrainerChartBlock->TrainerChart->accessibleDescription(), text);

        const QStringList lines = QString::fromLatin1(test::FileBytes(workDir->file("Kelvohistory.txt"))).split(QStringLiteral("\r\n"));
        QCOMPARE(lines.size(), 4);
        QVERIFY2(lines[1].contains(QStringLiteral(",items=25,right=20,score=%1,start_speed=10,top_speed=%2,unit=wpm,source=common_words")
                                       .arg(first.score).arg(first.top)), qPrintable(lines[1]));
        QVERIFY2(lines[2].startsWith(QStringLiteral("2,words,")), qPrintable(lines[2]));
        // With every answer right from 10 wpm, top speed is the speed after answer 24 of 25. A top
        // of 34 means 10 + 24 × 1, so one wpm per step.
        QVERIFY2(lines[2].endsWith(QStringLiteral(",items=25,right=25,score=%1,start_speed=10,top_speed=34,unit=wpm,source=common_words")
                                       .arg(second.score)), qPrintable(lines[2]));
        qInfo("%s", qPrintable(QStringLiteral("Words, as the learner saw them:\n  ") +
                                 first.transcript.join(QStringLiteral("\n  ")) + QStringLiteral("\n  record: ") + lines[1]));
    }

    // Stop in the middle and closing the window both end the attempt without a record; closing
    // keys no further note.
    void stopLeavesNoRecord() {
        window->StartSpeedEdit->setValue(100);
        int answered = 0;
        // Answers the first two items right, then presses Stop at the third wait.
        Drive([&] {
            if (answered == 2) {
                window->StopButton->click();
                return;
            }
            QTest::keyClicks(window->AnswerEdit, QString::fromStdString(window->Attempt()->CurrentItem()));
            QTest::keyClick(window->AnswerEdit, Qt::Key_Return);
            ++answered;
        });
        // Returns only once the attempt has ended; the driver runs meanwhile from the event loop
        // inside the attempt.
        window->StartButton->click();
        QCOMPARE(window->Attempt()->Results().size(), std::size_t(2));
        QCOMPARE(window->ScoreLine->text(), QStringLiteral("Stopped: an attempt stopped before its end is not recorded."));
        QVERIFY(window->StartButton->isEnabled());
        // A stopped attempt must not even create the history file.
        QVERIFY(!QFile::exists(workDir->file("Kelvohistory.txt")));
        // The driver must go before the test returns, because its step refers to `answered`, a
        // local of this test.
        StopDriving();
    }

    // Closed at the first sample of the lead-in: only that silence, padded to its buffer. A fresh
    // window and device, so that no buffer of an earlier attempt is still on its way.
    void closingLeavesNoRecord() {
        const std::size_t queued = capture->QueuedCount();
        // A fresh fixture has nothing queued, so the one buffer waited for below can only be the
        // lead-in's.
        QCOMPARE(queued, std::size_t(0));
        // Closes the window at the first moment the attempt exists with no result yet, which is
        // during the lead-in.
        test::OnceWhen([&] { return window->Attempt() && window->Attempt()->Results().empty(); }, [&] { window->close(); });
        window->StartButton->click();
        QVERIFY(!window->isVisible());
        QVERIFY(capture->WaitForQueued(queued + 1, std::chrono::seconds(60)));
        // After a short pause the count must still be one, proving nothing was keyed after the
        // close.
        QTest::qWait(50);
        QCOMPARE(capture->QueuedCount(), queued + 1);
        const std::vector<std::int16_t> samples = capture->Samples();
        QCOMPARE(samples.size(), test::BufferLength);
        QVERIFY(std::all_of(samples.begin(), samples.end(), [](std::int16_t s) { return s == 0; }));
        QVERIFY(!QFile::exists(workDir->file("Kelvohistory.txt")));
    }

    void learnersListsLoadOrSayWhyNot() {
        // The comment line, the blank line and a line containing spaces give no usable item.
        test::WriteFile(workDir->file("notes.txt"), "# nothing here\r\n\r\nnot one usable line\r\n");
        // The comment line is skipped and "f5xyz" is taken in upper case as "F5XYZ".
        test::WriteFile(workDir->file("MASTER.SCP"), "# partial check\r\nDL1ABC\r\nf5xyz\r\nJA1ZZ\r\n");
        QString answer = workDir->file("notes.txt");
        // Captures `answer` by reference, so changing it below changes the file the next dialog
        // returns.
        TOpenDialog::SetTestAnswer([&](const TOpenDialog&) { return std::optional<QString>(answer); });
        window->LoadListButton->click();
        QCOMPARE(errors->Messages, QStringList{"The list notes.txt has no usable item. Put one call sign or word on each "
                                               "line, in letters, figures and / ? . , ="});
        errors->Messages.clear();

        answer = workDir->file("MASTER.SCP");
        window->LoadListButton->click();
        QCOMPARE(window->SourceBox->currentText(), QStringLiteral("List: MASTER.SCP"));
        // Stops at the first wait so the attempt ends without being played through.
        test::OnceWhen([&] { return window->WaitingForAnswer(); }, [&] { window->StopButton->click(); });
        window->StartButton->click();
        const TTrainerAttempt* attempt = window->Attempt();
        QVERIFY(attempt);
        const QStringList calls{"DL1ABC", "F5XYZ", "JA1ZZ"};
        QVERIFY(calls.contains(QString::fromStdString(attempt->CurrentItem())));
    }

private:
    // The y values of the trainer chart's series of that name.
    static QList<qreal> TrainerPoints(const TProgressForm* progress, const char* name) {
        // Assumes every series in the trainer chart is a QLineSeries.
        for (QAbstractSeries* series : progress->TrainerChartBlock->TrainerChart->chart()->series()) {
            if (series->name() != QLatin1String(name)) continue;
            QList<qreal> ys;
            for (const QPointF& p : static_cast<QLineSeries*>(series)->points()) ys << p.y();
            return ys;
        }
        // Kept apart from an empty list so a series with no points can be told from a missing one.
        return {qreal(-1)};  // no such series
    }

    // Runs `step` whenever the window waits for an answer, from the event loop the attempt runs.
    void Drive(std::function<void()> step) {
        // A zero-interval timer fires on every pass of the event loop. Assigning a new one deletes
        // the previous driver.
        driver = std::make_unique<QTimer>();
        driver->setInterval(0);
        QObject::connect(driver.get(), &QTimer::timeout, [this, step] {
            if (window->WaitingForAnswer()) step();
        });
        driver->start();
    }
    void StopDriving() { driver.reset(); }

    // Plays a whole attempt: at each wait checks the sound so far, that the item is nowhere on
    // show, and then replies as `reply(n)` says and checks the line that follows.
    void PlayAttempt(Learner& learner, std::function<Reply(int)> reply, test::ExpectedSound& expected,
                     std::size_t buffersBefore = 0) {
        const TTrainerKind kind = learner.kind;
        // The number of items in an attempt of this kind; the answer to the last item is not
        // followed by a progress line.
        const int items = RulesOf(kind).Items;
        // The number of the item whose F6 has been pressed. The next wait for that item then
        // neither expects its sound again nor presses F6 again.
        int repeatedFor = 0;
        bool ok = true;
        // Appends one item's expected sound: the lead-in, then each character keyed at the item's
        // speed converted to wpm, with the main window's code table and tone.
        const auto expectItem = [&](const std::string& item, int speed) {
            const double wpm = SpeedInWpm(kind, speed);
            const KeyingTiming t = ComputeTiming(wpm, wpm);
            const auto play = [&](double, double duration, double amplitude) { expected.Note(duration, amplitude); };
            PlayLeadIn(t, form->ToneFreq, play);
            for (const char c : item) KeyCharacter(static_cast<unsigned char>(c), form->Code, t, form->ToneFreq, play, [] {});
            expected.Flush();
        };
        Drive([&] {
            // A step that failed ends the attempt, so that the test ends with it.
            struct StopUnlessPassed {
                bool& passed;
                TCallSignsForm* window;
                ~StopUnlessPassed() {
                    if (!passed) window->StopButton->click();
                }
            } stopUnlessPassed{ok, window};
            ok = false;  // set again at the end of a step that passed
            const TTrainerAttempt* a = window->Attempt();
            const int n = a->ItemNumber();
            const std::string item = a->CurrentItem();
            const Reply r = reply(n);
            // An item's sound is expected once, at its first wait.
            if (repeatedFor != n) expectItem(item, learner.speed);
            // The sound so far, item by item at its speed.
            capture->WaitForQueued(buffersBefore + expected.Samples().size() / test::BufferLength, std::chrono::seconds(60));
            if (capture->Samples() != expected.Samples()) {
                qWarning("item %d (%s): the sound differs", n, item.c_str());
                return;
            }
            // The item is not on show anywhere before it is answered.
            for (QWidget* w : window->findChildren<QWidget*>()) {
                const QString text = w->accessibleName() + w->accessibleDescription() +
                                     (qobject_cast<QLabel*>(w) ? static_cast<QLabel*>(w)->text() : QString());
                // Items of two characters or fewer are not searched for, since such short text can
                // turn up in other widgets by chance.
                if (text.contains(QString::fromStdString(item), Qt::CaseInsensitive) && item.size() > 2) {
                    qWarning("item %d (%s) is on show in %s", n, item.c_str(), qPrintable(w->objectName()));
                    return;
                }
            }
            // Each earlier answer must have its row, and the keyboard must be in the answer box.
            if (window->ResultsTable->rowCount() != n - 1 || window->focusWidget() != window->AnswerEdit) {
                qWarning("item %d: %d rows, focus on %s", n, window->ResultsTable->rowCount(),
                         window->focusWidget() ? qPrintable(window->focusWidget()->objectName()) : "nothing");
                return;
            }
            // The repeat's sound is expected before F6 is pressed, at the same speed. The step
            // passes and the same item comes back at the next wait.
            if (r == Reply::RepeatThenRight && repeatedFor != n) {
                repeatedFor = n;
                expectItem(item, learner.speed);  // the same item again, at the same speed
                QTest::keyClick(window->AnswerEdit, Qt::Key_F6);
                ok = true;
                return;
            }
            const QString typed = Typed(item, r);
            QTest::keyClicks(window->AnswerEdit, typed);
            QTest::keyClick(window->AnswerEdit, Qt::Key_Return);
            // The last item's answer does not raise `top`.
            learner.Answered(item, typed, r, n == items);
            // After the last item the score line shows the finished summary instead, which the
            // caller checks.
            if (n < items) {
                const QString line = QStringLiteral("Item %1 of %2    Speed %3    Score %4")
                                         .arg(n + 1)
                                         .arg(items)
                                         .arg(SpeedText(kind, learner.speed))
                                         .arg(learner.score);
                if (window->ScoreLine->text() != line || window->AnswerEdit->accessibleDescription() != line) {
                    qWarning("after item %d: \"%s\", expected \"%s\"", n, qPrintable(window->ScoreLine->text()), qPrintable(line));
                    return;
                }
                // The window's own speed must match the rules worked out by Learner.
                if (window->Attempt()->Speed() != learner.speed) return;
            }
            ok = true;
        });
        window->StartButton->click();
        // The driver's step refers to this call's locals, so it must go before PlayAttempt
        // returns.
        StopDriving();
        QCOMPARE(errors->Messages, QStringList());
        QVERIFY2(ok, "a step of the attempt failed; see the warning above");
        QVERIFY(window->Attempt()->Finished());
        // Checks that Learner's rule of leaving out the last answer matches the window's top
        // speed.
        QCOMPARE(window->Attempt()->TopSpeed(), learner.top);
    }

    TCallSignsForm* window = nullptr;
    // The timer that calls the current step; Drive replaces it and StopDriving deletes it.
    std::unique_ptr<QTimer> driver;
};

KELVO_GUI_TEST_MAIN(CallSignsTest)
#include "test_call_signs.moc"
