/*
 * A practice window for receiving call signs or words. It draws a set of items from the chosen
 * source and keys each one through the main window's sound callbacks. TTrainerAttempt scores each
 * typed answer, and each finished attempt is added to the history file. StartButtonClick runs its
 * own loop: it keys the current item whenever requested_ is ahead of played_, and otherwise
 * processes events. Enter and Repeat move requested_ forward. Stop, closing and hiding clear
 * running_ through EndAttempt, and the last answer clears it through FinishAttempt; either one
 * ends the loop.
 */
#include "ui/practice/call_signs_window.h"

#include "keying/keyer.h"
#include "keying/timing.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/guard.h"
#include "platform/text_file.h"
#include "teaching/session_record.h"
#include "trainers/item_list.h"
#include "trainers/trainer_record.h"

#include <QAccessible>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include <QColor>

#include <filesystem>
#include <span>
#include <stdexcept>

namespace kelvo {

namespace {

constexpr const char* WindowTitle = "Call Signs and Words";
constexpr const char* IdleLine = "Press Start: the first item follows at once. Type what you hear and press Enter.";
// ShowScoreLine fills these in order: item number, item count, speed text and score.
constexpr const char* RunningLine = "Item %1 of %2    Speed %3    Score %4";
// FinishAttempt fills these in order: score, top speed, right answers and item count.
constexpr const char* FinishedLine = "Finished: score %1, top speed %2, %3 of %4 right.";
constexpr const char* StoppedLine = "Stopped: an attempt stopped before its end is not recorded.";
constexpr const char* BestLine = "Best score so far: %1";
constexpr const char* NoBestLine = "No best score yet: finish an attempt to set one.";
constexpr const char* CelebrationLine = "New best score: %1, beating %2!";
constexpr const char* NoListLoaded = "Load a list first with \"Load list...\".";
constexpr const char* ResultsDescription =
    "Every item as sent beside what you typed. A wrong or extra character is in brackets, a missing one is [_].";

// The sources of each trainer, as the box lists them, and their names on record.
struct Source {
    const char* Caption;
    // The index of each entry matches the combo box row that TrainerChange adds for it, so
    // DrawAttemptItems can look a source up by currentIndex.
    const char* RecordName;  // nullptr: the loaded list
};
// In both arrays the file list comes last, and LoadListButtonClick relies on that when it renames
// and selects the box's last row.
constexpr Source CallSignSources[] = {{"Kelvo's call signs", GeneratorSource}, {"List from a file", nullptr}};
constexpr Source WordSources[] = {{"Common words", CommonWordsSource},
                                  {"Abbreviations and Q codes", AbbreviationsSource},
                                  {"List from a file", nullptr}};

// ColumnCount stays last, so it equals the number of columns; it sizes both the table and
// ColumnTitles.
enum Column { NumberColumn, SentColumn, TypedColumn, SpeedColumn, PointsColumn, ColumnCount };
constexpr const char* ColumnTitles[ColumnCount] = {"No.", "Sent", "Typed", "Speed", "Points"};

// Trainers whose rules count characters per minute show that figure with its words per minute in
// brackets; the others show only words per minute.
QString SpeedText(TTrainerKind kind, int speed) {
    if (RulesOf(kind).CharactersPerMinute)
        return QStringLiteral("%1 cpm (%2 wpm)").arg(speed).arg(SpeedInWpm(kind, speed));
    return QStringLiteral("%1 wpm").arg(speed);
}

// Wall-clock fields for the history record; the attempt's duration comes from steady_clock
// instead, so clock changes do not distort it.
TLocalTime Now() {
    const QDateTime now = QDateTime::currentDateTime();
    return {now.date().year(), now.date().month(), now.date().day(),
            now.time().hour(), now.time().minute(), now.time().second()};
}

// A screen reader reads the new text of the focused answer box's description and the line's name.
void Announce(QWidget* widget, const QString& text) {
    widget->setAccessibleDescription(text);
    // Setting the description alone sends no notice; this event reports the change to the
    // accessibility layer.
    QAccessibleEvent event(widget, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&event);
}

QLabel* Label(const char* name, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    // Selectable text lets the status lines be reached and selected from the keyboard as well as
    // the mouse.
    label->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    return label;
}

}  // namespace

// Throws std::logic_error unless PlayNote, Flush, ToneFreq and Code are all set; BeginItem is
// optional, because PlayCurrentItem tests it before use.
TCallSignsForm::TCallSignsForm(TTrainerSound sound, QWidget* parent)
    : QWidget(parent, Qt::Window), sound_(std::move(sound)) {
    if (!sound_.PlayNote || !sound_.Flush || !sound_.ToneFreq || !sound_.Code)
        throw std::logic_error("The trainers need the main window's sound.");
    setObjectName(QStringLiteral("CallSignsForm"));
    setWindowTitle(QString::fromUtf8(WindowTitle));
    setAccessibleName(QString::fromUtf8(WindowTitle));
    // The generator starts from an unpredictable seed; SetSeed can replace it later for repeatable
    // draws.
    random_.Randomize();

    TrainerBox = new QGroupBox(QStringLiteral("Trainer"), this);
    TrainerBox->setObjectName(QStringLiteral("TrainerBox"));
    CallSignsRadio = new QRadioButton(QStringLiteral("Call signs"), TrainerBox);
    CallSignsRadio->setObjectName(QStringLiteral("CallSignsRadio"));
    WordsRadio = new QRadioButton(QStringLiteral("Words"), TrainerBox);
    WordsRadio->setObjectName(QStringLiteral("WordsRadio"));
    // Call signs are checked before the toggled signal is connected, so no TrainerChange runs
    // while SourceBox and the spin box do not exist yet.
    CallSignsRadio->setChecked(true);
    auto* trainers = new QHBoxLayout(TrainerBox);
    trainers->addWidget(CallSignsRadio);
    trainers->addWidget(WordsRadio);

    SourceBox = new QComboBox(this);
    SourceBox->setObjectName(QStringLiteral("SourceBox"));
    auto* sourceLabel = new QLabel(QStringLiteral("Items from"), this);
    sourceLabel->setBuddy(SourceBox);
    LoadListButton = new QPushButton(QStringLiteral("Load list..."), this);
    LoadListButton->setObjectName(QStringLiteral("LoadListButton"));
    LoadListButton->setToolTip(QStringLiteral("One item a line; lines starting with # are comments"));

    StartSpeedEdit = new QSpinBox(this);
    StartSpeedEdit->setObjectName(QStringLiteral("StartSpeedEdit"));
    auto* speedLabel = new QLabel(QStringLiteral("Start speed"), this);
    speedLabel->setBuddy(StartSpeedEdit);
    StartSpeedWpmLabel = Label("StartSpeedWpmLabel", this);

    StartButton = new QPushButton(QStringLiteral("Start"), this);
    StartButton->setObjectName(QStringLiteral("StartButton"));
    StopButton = new QPushButton(QStringLiteral("Stop"), this);
    StopButton->setObjectName(QStringLiteral("StopButton"));
    RepeatButton = new QPushButton(QStringLiteral("Repeat (F6)"), this);
    RepeatButton->setObjectName(QStringLiteral("RepeatButton"));
    RepeatButton->setToolTip(QStringLiteral("Play the item again; it then scores half"));

    AnswerEdit = new QLineEdit(this);
    AnswerEdit->setObjectName(QStringLiteral("AnswerEdit"));
    auto* answerLabel = new QLabel(QStringLiteral("Your answer"), this);
    answerLabel->setBuddy(AnswerEdit);
    AnswerEdit->setAccessibleName(QStringLiteral("Your answer"));
    // The filter gives F6 to Repeat while typing in the answer box; see eventFilter.
    AnswerEdit->installEventFilter(this);

    ScoreLine = Label("ScoreLine", this);
    BestLabel = Label("BestLabel", this);
    CelebrationLabel = Label("CelebrationLabel", this);
    CelebrationLabel->setStyleSheet(QStringLiteral("color: #2e7d32; font-weight: bold"));
    CelebrationLabel->hide();

    // The table starts empty, and AddResultRow adds one row per answer.
    ResultsTable = new QTableWidget(0, ColumnCount, this);
    ResultsTable->setObjectName(QStringLiteral("ResultsTable"));
    ResultsTable->setAccessibleName(QStringLiteral("Results"));
    ResultsTable->setAccessibleDescription(QString::fromUtf8(ResultsDescription));
    ResultsTable->setToolTip(QString::fromUtf8(ResultsDescription));
    for (int c = 0; c < ColumnCount; ++c)
        ResultsTable->setHorizontalHeaderItem(c, new QTableWidgetItem(QString::fromUtf8(ColumnTitles[c])));
    ResultsTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ResultsTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    ResultsTable->verticalHeader()->hide();
    ResultsTable->horizontalHeader()->setStretchLastSection(true);
    // Without this, Tab would move between cells and trap keyboard users inside the table instead
    // of following the tab order.
    ResultsTable->setTabKeyNavigation(false);

    auto* grid = new QGridLayout;
    grid->addWidget(TrainerBox, 0, 0, 1, 4);
    grid->addWidget(sourceLabel, 1, 0);
    grid->addWidget(SourceBox, 1, 1, 1, 2);
    grid->addWidget(LoadListButton, 1, 3);
    grid->addWidget(speedLabel, 2, 0);
    grid->addWidget(StartSpeedEdit, 2, 1);
    grid->addWidget(StartSpeedWpmLabel, 2, 2, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(StartButton);
    buttons->addWidget(StopButton);
    buttons->addWidget(RepeatButton);
    buttons->addStretch(1);
    auto* answer = new QHBoxLayout;
    answer->addWidget(answerLabel);
    answer->addWidget(AnswerEdit, 1);
    auto* column = new QVBoxLayout(this);
    column->addLayout(grid);
    column->addLayout(buttons);
    column->addLayout(answer);
    column->addWidget(ScoreLine);
    column->addWidget(BestLabel);
    column->addWidget(CelebrationLabel);
    column->addWidget(ResultsTable, 1);

    // Keyboard alone: from the trainer to the answer, then the results.
    QWidget::setTabOrder(CallSignsRadio, WordsRadio);
    QWidget::setTabOrder(WordsRadio, SourceBox);
    QWidget::setTabOrder(SourceBox, LoadListButton);
    QWidget::setTabOrder(LoadListButton, StartSpeedEdit);
    QWidget::setTabOrder(StartSpeedEdit, StartButton);
    QWidget::setTabOrder(StartButton, StopButton);
    QWidget::setTabOrder(StopButton, RepeatButton);
    QWidget::setTabOrder(RepeatButton, AnswerEdit);
    QWidget::setTabOrder(AnswerEdit, ResultsTable);

    // Only CallSignsRadio is connected: the two radios share one parent and exclude each other, so
    // this signal fires on every switch of trainer.
    connect(CallSignsRadio, &QRadioButton::toggled, this, Guard([this] { TrainerChange(); }));
    connect(LoadListButton, &QPushButton::clicked, this, Guard([this] { LoadListButtonClick(); }));
    connect(StartSpeedEdit, &QSpinBox::valueChanged, this, [this] { StartSpeedChange(); });
    connect(StartButton, &QPushButton::clicked, this, Guard([this] { StartButtonClick(); }));
    connect(StopButton, &QPushButton::clicked, this, Guard([this] { StopButtonClick(); }));
    connect(RepeatButton, &QPushButton::clicked, this, Guard([this] { RepeatButtonClick(); }));
    // F6 anywhere in the window repeats at once (a button's own shortcut would click it later).
    auto* f6 = new QShortcut(QKeySequence(Qt::Key_F6), this);
    connect(f6, &QShortcut::activated, this, Guard([this] { RepeatButtonClick(); }));
    connect(AnswerEdit, &QLineEdit::returnPressed, this, Guard([this] { AnswerEditReturn(); }));

    // Fills the source box, speed range and best score before the first Start; SetRunning(false)
    // then disables Stop, Repeat and the answer box.
    TrainerChange();
    ScoreLine->setText(QString::fromUtf8(IdleLine));
    SetRunning(false);
    resize(CallSignsDesignWidth, CallSignsDesignHeight);
}

TCallSignsForm::~TCallSignsForm() = default;

// Read from the radio rather than stored; TrainerBox is disabled during an attempt, so the kind
// cannot change mid-run.
TTrainerKind TCallSignsForm::Kind() const {
    return CallSignsRadio->isChecked() ? TTrainerKind::CallSigns : TTrainerKind::Words;
}

void TCallSignsForm::SetSeed(std::uint32_t seed) { random_.SetSeed(seed); }

// True only after the current request has been keyed in full and before the next answer: nothing
// is playing, no request is pending and the attempt is unfinished.
bool TCallSignsForm::WaitingForAnswer() const {
    return running_ && !playing_ && played_ == requested_ && attempt_ && !attempt_->Finished();
}

// The sources and speeds follow the trainer; the best score is the trainer's own.
void TCallSignsForm::TrainerChange() {
    const TTrainerKind kind = Kind();
    const TTrainerRules& rules = RulesOf(kind);
    SourceBox->clear();
    // The file row keeps showing the loaded list's name after a switch of trainer, since fileName_
    // survives the switch.
    for (const Source& s : kind == TTrainerKind::CallSigns ? std::span<const Source>(CallSignSources)
                                                           : std::span<const Source>(WordSources))
        SourceBox->addItem(s.RecordName || fileName_.isEmpty() ? QString::fromUtf8(s.Caption)
                                                                : QStringLiteral("List: %1").arg(fileName_));
    StartSpeedEdit->setRange(rules.MinSpeed, rules.MaxStartSpeed);
    StartSpeedEdit->setSingleStep(rules.SpeedStep);
    StartSpeedEdit->setSuffix(rules.CharactersPerMinute ? QStringLiteral(" cpm") : QStringLiteral(" wpm"));
    // Every switch of trainer resets the start speed to the trainer's default.
    StartSpeedEdit->setValue(rules.DefaultSpeed);
    // Called directly because setValue emits valueChanged only when the value differs, which would
    // leave the label stale when both defaults are equal.
    StartSpeedChange();
    ShowBestScore();
}

// Call signs go in characters per minute: the words per minute stand beside them.
void TCallSignsForm::StartSpeedChange() {
    const TTrainerKind kind = Kind();
    StartSpeedWpmLabel->setText(RulesOf(kind).CharactersPerMinute
                                    ? QStringLiteral("= %1 wpm").arg(SpeedInWpm(kind, StartSpeedEdit->value()))
                                    : QString());
}

// A learner's list serves both trainers; it is read whole now, so a list without usable items
// says so at once.
void TCallSignsForm::LoadListButtonClick() {
    TOpenDialog dialog;
    if (!dialog.Execute(this)) return;
    const std::filesystem::path path = dialog.FileName.toStdString();
    // If ReadItemList throws, the previous list and its name stay as they were, since both are
    // assigned only after it returns.
    fileItems_ = ReadItemList(path);
    fileName_ = QString::fromStdString(path.filename().string());
    // The last row is the file source in either trainer.
    const int last = SourceBox->count() - 1;
    SourceBox->setItemText(last, QStringLiteral("List: %1").arg(fileName_));
    SourceBox->setCurrentIndex(last);
}

// Returns the attempt's items and sets sourceName to the name put on record. A file source is
// recorded as FileSourcePrefix plus the file name and throws NoListLoaded when no list is loaded.
// Generated call signs come from one generator that is built on first use and then kept. The word
// files are read again on each call.
std::vector<std::string> TCallSignsForm::DrawAttemptItems(std::string& sourceName) {
    const TTrainerKind kind = Kind();
    const int count = RulesOf(kind).Items;
    const auto sources = kind == TTrainerKind::CallSigns ? std::span<const Source>(CallSignSources)
                                                         : std::span<const Source>(WordSources);
    // std::max turns the -1 of an empty box into the first row.
    const Source& source = sources[static_cast<std::size_t>(std::max(0, SourceBox->currentIndex()))];
    if (!source.RecordName) {
        if (fileItems_.empty()) throw std::runtime_error(NoListLoaded);
        sourceName = FileSourcePrefix + fileName_.toStdString();
        return DrawItems(fileItems_, count, random_);
    }
    sourceName = source.RecordName;
    if (sourceName == GeneratorSource) {
        // The prefix table is read only once per window, so later edits to it are not seen by this
        // window.
        if (!generator_) generator_.emplace(ReadPrefixTable(ResolveNoCase({}, CallSignTableFileName)));
        std::vector<std::string> calls;
        for (int i = 0; i < count; ++i) calls.push_back(generator_->Next(random_).Call);
        return calls;
    }
    const char* file = sourceName == CommonWordsSource ? CommonWordsFileName : AbbreviationsFileName;
    return DrawItems(ReadItemList(ResolveNoCase({}, file)), count, random_);
}

// Runs the attempt until its last answer, Stop or closing the window, keying each item as it is
// asked for. A failure on the way (the sound device) ends the attempt without a record.
void TCallSignsForm::StartButtonClick() {
    if (running_) return;
    std::string source;
    // Items are drawn before any state changes, so a failure here, such as no list loaded, leaves
    // the window idle and enabled.
    std::vector<std::string> items = DrawAttemptItems(source);
    attempt_ = std::make_unique<TTrainerAttempt>(Kind(), std::move(items), StartSpeedEdit->value());
    sourceName_ = std::move(source);
    started_ = std::chrono::steady_clock::now();
    ResultsTable->setRowCount(0);
    CelebrationLabel->hide();
    AnswerEdit->clear();
    running_ = true;
    SetRunning(true);
    AnswerEdit->setFocus();
    ShowScoreLine();

    // If the loop leaves through an exception while running_ is still set, EndAttempt restores the
    // idle controls; after Stop or the last answer running_ is already false, and this does
    // nothing.
    struct EndOnExit {
        TCallSignsForm* form;
        ~EndOnExit() {
            if (form->running_) form->EndAttempt();
        }
    } endOnExit{this};
    // Moves requested_ ahead of played_, so the first pass of the loop keys the first item at
    // once.
    ++requested_;
    // Each handler that runs inside WaitAndProcessMessages can move requested_. Several requests
    // made during one play collapse into a single play of the latest item, because played_ jumps
    // straight to requested_.
    while (running_) {
        if (played_ != requested_) {
            played_ = requested_;
            PlayCurrentItem();
        } else {
            WaitAndProcessMessages();
        }
    }
}

void TCallSignsForm::PlayCurrentItem() {
    // The request number taken here lets play drop every later note once Stop, an answer or a
    // repeat has moved on, so the rest of the item goes silent at once.
    const unsigned request = played_;
    const std::string item = attempt_->CurrentItem();
    const double wpm = SpeedInWpm(Kind(), attempt_->Speed());
    // Farnsworth spacing off: characters and spaces at the one speed.
    const KeyingTiming timing = ComputeTiming(wpm, wpm);
    const auto play = [&](double frequency, double duration, double amplitude) {
        if (running_ && request == requested_) sound_.PlayNote(frequency, duration, amplitude);
    };
    // playing_ is set while keying and cleared on any exit, including an exception;
    // WaitingForAnswer reads it.
    struct Playing {
        bool& flag;
        explicit Playing(bool& f) : flag(f) { flag = true; }
        ~Playing() { flag = false; }
    } playing{playing_};
    // With band conditions the item is a send of its own through them; its characters (not the
    // lead-in's silence) are keyed by the fist.
    const std::unique_ptr<TItemConditions> band = sound_.BeginItem ? sound_.BeginItem(wpm) : nullptr;
    const auto byHand = [&](double frequency, double duration, double amplitude) {
        // With band conditions each element's length passes through band->Length, given the dit
        // time; without them the element is keyed at exactly its timed length.
        play(frequency, band ? band->Length(duration, amplitude, timing.DitTime) : duration, amplitude);
    };
    // The lead-in goes through play, not byHand, so its silence is never altered by the band
    // conditions.
    PlayLeadIn(timing, *sound_.ToneFreq, play);
    // The cast keeps bytes above 127 from becoming negative values; the last callback is a no-op.
    for (const char c : item) KeyCharacter(static_cast<unsigned char>(c), *sound_.Code, timing, *sound_.ToneFreq, byHand, [] {});
    sound_.Flush();
}

// An answer may arrive while the item is still keying; the request number then moves on and the
// rest of the item is skipped. When the answer is the last, FinishAttempt clears running_ instead,
// and the loop in StartButtonClick ends.
void TCallSignsForm::AnswerEditReturn() {
    if (!running_ || !attempt_ || attempt_->Finished()) return;
    const TItemResult& result = attempt_->Answer(AnswerEdit->text().toStdString());
    AnswerEdit->clear();
    AddResultRow(result);
    if (attempt_->Finished()) {
        FinishAttempt();
        return;
    }
    ShowScoreLine();
    ++requested_;
}

// Replays the current item by moving requested_ on; the tooltip states the item then scores half.
// Focus returns to the answer box because a click on the button takes it away.
void TCallSignsForm::RepeatButtonClick() {
    if (!running_ || !attempt_ || attempt_->Finished()) return;
    attempt_->Repeat();
    ++requested_;
    AnswerEdit->setFocus();
}

void TCallSignsForm::StopButtonClick() {
    if (!running_) return;
    EndAttempt();
}

// attempt_ is kept, so the results table still matches it, but nothing goes to the history.
void TCallSignsForm::EndAttempt() {
    running_ = false;
    SetRunning(false);
    ScoreLine->setText(QString::fromUtf8(StoppedLine));
    Announce(AnswerEdit, ScoreLine->text());
}

void TCallSignsForm::ShowScoreLine() {
    const TTrainerAttempt& a = *attempt_;
    const QString line = QString::fromUtf8(RunningLine)
                             .arg(a.ItemNumber())
                             .arg(a.Rules().Items)
                             .arg(SpeedText(a.Kind(), a.Speed()))
                             .arg(a.Score());
    ScoreLine->setText(line);
    Announce(AnswerEdit, line);
}

// Wrong answers show in red; number cells align right, and an empty answer reads "(nothing)"
// instead of the bracketed marked text.
void TCallSignsForm::AddResultRow(const TItemResult& r) {
    const int row = ResultsTable->rowCount();
    ResultsTable->insertRow(row);
    const auto cell = [&](int column, const QString& text) {
        auto* item = new QTableWidgetItem(text);
        if (column != SentColumn && column != TypedColumn) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        if (!r.Right) item->setForeground(QColor(QStringLiteral("#b71c1c")));
        ResultsTable->setItem(row, column, item);
    };
    cell(NumberColumn, QString::number(r.Number));
    cell(SentColumn, QString::fromStdString(r.Item));
    cell(TypedColumn, r.Answer.empty() ? QStringLiteral("(nothing)") : QString::fromStdString(r.Marked));
    cell(SpeedColumn, QString::number(r.Speed));
    cell(PointsColumn, r.Repeated ? QStringLiteral("%1 (F6)").arg(r.Points) : QString::number(r.Points));
    ResultsTable->scrollToItem(ResultsTable->item(row, 0));
}

// The attempt goes on record first, then the best score before it decides the celebration.
void TCallSignsForm::FinishAttempt() {
    running_ = false;
    SetRunning(false);
    const TTrainerAttempt& a = *attempt_;
    const QString line = QString::fromUtf8(FinishedLine)
                             .arg(a.Score())
                             .arg(SpeedText(a.Kind(), a.TopSpeed()))
                             .arg(a.RightCount())
                             .arg(a.Rules().Items);
    ScoreLine->setText(line);
    Announce(AnswerEdit, line);
    // The answer box is disabled now, so focus moves to the results for review.
    ResultsTable->setFocus();

    const std::filesystem::path history = ResolveNoCase({}, HistoryFileName);
    // The best score is read before AppendActivityRecord, so the new attempt is compared only with
    // earlier ones.
    const std::optional<int> best = BestScore(ReadSessionHistory(history).Activities, a.Kind());
    // Steady minutes since Start; for example, 90 seconds gives 1.5.
    const double minutes = std::chrono::duration<double, std::ratio<60>>(std::chrono::steady_clock::now() - started_).count();
    AppendActivityRecord(history, MakeTrainerRecord(a, sourceName_, Now(), minutes));
    // There is no celebration for a first attempt, since no best exists yet, nor for a tie.
    if (best && a.Score() > *best) {
        CelebrationLabel->setText(QString::fromUtf8(CelebrationLine).arg(a.Score()).arg(*best));
        CelebrationLabel->show();
        // Announced on the table because it now holds the focus.
        Announce(ResultsTable, line + QLatin1Char(' ') + CelebrationLabel->text());
    } else {
        Announce(ResultsTable, line);
    }
    ShowBestScore();
    emit AttemptRecorded();
}

void TCallSignsForm::ShowBestScore() {
    // The history file is read afresh on each call, so attempts recorded elsewhere count too.
    const std::optional<int> best =
        BestScore(ReadSessionHistory(ResolveNoCase({}, HistoryFileName)).Activities, Kind());
    BestLabel->setText(best ? QString::fromUtf8(BestLine).arg(*best) : QString::fromUtf8(NoBestLine));
}

void TCallSignsForm::SetRunning(bool running) {
    // Source and speed settings are locked during an attempt, because the running attempt depends
    // on them.
    for (QWidget* w : std::initializer_list<QWidget*>{TrainerBox, SourceBox, LoadListButton, StartSpeedEdit, StartButton})
        w->setEnabled(!running);
    StopButton->setEnabled(running);
    RepeatButton->setEnabled(running);
    AnswerEdit->setEnabled(running);
}

void TCallSignsForm::showEvent(QShowEvent* event) {
    centre_.Shown(this);
    // The best score is refreshed on every show, since the history may have changed while the
    // window was hidden.
    RunGuarded([this] { ShowBestScore(); });
    QWidget::showEvent(event);
}

// Closing or hiding the window ends its attempt, unrecorded: no further note is keyed.
void TCallSignsForm::closeEvent(QCloseEvent* event) {
    if (running_) EndAttempt();
    QWidget::closeEvent(event);
}

void TCallSignsForm::hideEvent(QHideEvent* event) {
    // Clearing running_ lets the loop in StartButtonClick return on its next pass, and play drops
    // the notes still to come.
    if (running_) EndAttempt();
    QWidget::hideEvent(event);
}

// F6 repeats the item from the answer box, where the focus is during an attempt.
bool TCallSignsForm::eventFilter(QObject* watched, QEvent* event) {
    // Returning true consumes the key, so the answer box never receives F6.
    if (watched == AnswerEdit && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_F6) {
        RunGuarded([this] { RepeatButtonClick(); });
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace kelvo
