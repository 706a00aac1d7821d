/*
 * Runs an echo exercise on a side-tone stream: Kelvo sends an item and the learner keys it back.
 * StartClick draws the items from the chosen source, builds a TEchoExercise from the controls and
 * from the speeds stored by SetContext, and starts it at the stream's present sample. Edge and
 * Advance then feed it key edges and clock ticks. After each step, Flush hands the exercise's new
 * sounds to the stream, tagged with generation_, and shows its results and status. StopClick
 * silences that generation, records the exercise in the history file when it had any items, and
 * gives the controls back.
 */
#include "ui/practice/echo_panel.h"

#include "trainers/call_sign_generator.h"

#include <stdexcept>

#include "audio/side_tone_stream.h"
#include "platform/dialogs.h"
#include "platform/guard.h"
#include "platform/text_file.h"
#include "ui/practice/echo_record.h"

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>

namespace kelvo {

namespace {

// Mark right and wrong results in EchoItemLabel.
constexpr const char* Tick = "\u2713";
constexpr const char* Cross = "\u2717";

// One string serves as both the object name and the accessible name; the description serves as
// both the tooltip and the accessible description.
template <class W>
W* Named(W* widget, const char* name, const char* description) {
    widget->setObjectName(QString::fromUtf8(name));
    widget->setAccessibleName(QString::fromUtf8(name));
    widget->setToolTip(QString::fromUtf8(description));
    widget->setAccessibleDescription(QString::fromUtf8(description));
    return widget;
}

// Converts by pointer and length, because the view need not end in a null character.
QString Words(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

}  // namespace

TEchoPanel::TEchoPanel(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("EchoPanel"));
    EchoSourceBox = Named(new QComboBox(this), "Echo source", "What Kelvo sends for you to key back");
    // SourceChange and StartClick cast the current index straight to TEchoSource, so the names
    // must come in the enum's order.
    for (const std::string_view name : EchoSourceNames) EchoSourceBox->addItem(Words(name));
    GroupSizeBox = Named(new QSpinBox(this), "Group size", "Characters in each group of the drill's characters");
    GroupSizeBox->setRange(EchoMinGroup, EchoMaxGroup);
    GroupSizeBox->setValue(EchoMinGroup);
    EchoFileEdit = Named(new QLineEdit(this), "Echo file", "The text file whose lines Kelvo sends");
    EchoFileButton = Named(new QPushButton(QStringLiteral("Choose file..."), this), "Choose file",
                           "Pick the text file whose lines Kelvo sends");
    ThinkTimeBox = Named(new QDoubleSpinBox(this), "Think time", "Seconds you may wait before you start keying");
    ThinkTimeBox->setRange(0, EchoMaxThinkSeconds);
    ThinkTimeBox->setDecimals(1);
    ThinkTimeBox->setSingleStep(0.5);
    ThinkTimeBox->setSuffix(QStringLiteral(" s"));
    RepeatsBox = Named(new QSpinBox(this), "Repeats", "How often an item is sent again after a wrong answer");
    RepeatsBox->setRange(0, EchoMaxRepeats);
    RepeatsBox->setValue(EchoDefaultRepeats);
    AdaptiveBox = Named(new QCheckBox(QStringLiteral("Adaptive speed"), this), "Adaptive speed",
                        "One word per minute faster after a right first answer, one slower after a wrong one");
    AdaptiveBox->setChecked(true);
    EchoSpeedMaxBox = Named(new QSpinBox(this), "Echo speed max", "The fastest Kelvo sends the items");
    EchoSpeedMaxBox->setRange(static_cast<int>(EchoMinWpm), static_cast<int>(EchoMaxMaxWpm));
    EchoSpeedMaxBox->setValue(static_cast<int>(EchoDefaultMaxWpm));
    EchoSpeedMaxBox->setSuffix(QStringLiteral(" wpm"));
    StartEchoButton = Named(new QPushButton(QStringLiteral("Start echo"), this), "Start echo",
                            "Kelvo sends an item; key it back");
    StopEchoButton = Named(new QPushButton(QStringLiteral("Stop echo"), this), "Stop echo",
                           "End the echo exercise and put it on record");
    // Stays disabled until Start; StartClick and StopClick switch the two buttons over.
    StopEchoButton->setEnabled(false);
    EchoItemLabel = Named(new QLabel(this), "Echo item", "The item, shown after your answer");
    QFont big = EchoItemLabel->font();
    big.setPointSize(16);
    big.setBold(true);
    EchoItemLabel->setFont(big);
    EchoStatusLine = Named(new QLabel(this), "Echo status", "Items, right answers and the speed now");
    EchoStatusLine->setWordWrap(true);

    auto* grid = new QGridLayout;
    // The buddy makes the & key in each caption move the focus to its control.
    auto label = [&](const char* text, QWidget* buddy) {
        auto* l = new QLabel(QString::fromUtf8(text), this);
        l->setBuddy(buddy);
        return l;
    };
    grid->addWidget(label("Echo &source", EchoSourceBox), 0, 0);
    grid->addWidget(EchoSourceBox, 0, 1);
    grid->addWidget(label("&Group size", GroupSizeBox), 0, 2);
    grid->addWidget(GroupSizeBox, 0, 3);
    // These share row 0 with the group size; SourceChange shows one or the other.
    grid->addWidget(EchoFileEdit, 0, 4);
    grid->addWidget(EchoFileButton, 0, 5);
    grid->addWidget(label("&Think time", ThinkTimeBox), 1, 0);
    grid->addWidget(ThinkTimeBox, 1, 1);
    grid->addWidget(label("&Repeats", RepeatsBox), 1, 2);
    grid->addWidget(RepeatsBox, 1, 3);
    grid->addWidget(AdaptiveBox, 1, 4);
    grid->addWidget(label("Echo speed &max", EchoSpeedMaxBox), 2, 0);
    grid->addWidget(EchoSpeedMaxBox, 2, 1);
    grid->addWidget(StartEchoButton, 2, 2, 1, 2);
    grid->addWidget(StopEchoButton, 2, 4);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addLayout(grid);
    column->addWidget(EchoItemLabel);
    column->addWidget(EchoStatusLine);

    // The tab order follows the grid's rows, whichever of the controls are hidden.
    setTabOrder(EchoSourceBox, GroupSizeBox);
    setTabOrder(GroupSizeBox, EchoFileEdit);
    setTabOrder(EchoFileEdit, EchoFileButton);
    setTabOrder(EchoFileButton, ThinkTimeBox);
    setTabOrder(ThinkTimeBox, RepeatsBox);
    setTabOrder(RepeatsBox, AdaptiveBox);
    setTabOrder(AdaptiveBox, EchoSpeedMaxBox);
    setTabOrder(EchoSpeedMaxBox, StartEchoButton);
    setTabOrder(StartEchoButton, StopEchoButton);

    connect(EchoSourceBox, &QComboBox::currentIndexChanged, this, Guard([this] { SourceChange(); }));
    connect(EchoFileButton, &QPushButton::clicked, this, Guard([this] {
                TOpenDialog dialog;
                // A cancelled dialog leaves the file name as it was.
                if (dialog.Execute(this)) EchoFileEdit->setText(dialog.FileName);
            }));
    connect(StartEchoButton, &QPushButton::clicked, this, Guard([this] { StartClick(); }));
    connect(StopEchoButton, &QPushButton::clicked, this, Guard([this] { StopClick(); }));
    // Gives a different draw of items and generated calls in each session.
    random_.Randomize();
    // Run once, so that only the controls of the first source show.
    SourceChange();
    SetLabel(EchoStatusLine, QString::fromUtf8(EchoReadyText));
}

TEchoPanel::~TEchoPanel() = default;

// Only stored: the values take effect at the next StartClick, and a running exercise keeps the
// settings it started with.
void TEchoPanel::SetContext(double charWpm, double overallWpm, const std::string& drillChars) {
    charWpm_ = charWpm;
    overallWpm_ = overallWpm;
    drillChars_ = drillChars;
}

void TEchoPanel::Attach(TSideToneStream* stream) {
    // Attaching the same stream again keeps a running exercise; a different one, or null, first
    // stops it and records it just as the Stop button does.
    if (stream == stream_) return;
    StopClick();  // the clock of the exercise was the old stream's
    stream_ = stream;
}

void TEchoPanel::SourceChange() {
    const auto source = static_cast<TEchoSource>(EchoSourceBox->currentIndex());
    // Only the drill characters use a group size, and only a text file needs a file name.
    GroupSizeBox->setVisible(source == TEchoSource::DrillChars);
    EchoFileEdit->setVisible(source == TEchoSource::TextFile);
    EchoFileButton->setVisible(source == TEchoSource::TextFile);
}

TEchoItems TEchoPanel::MakeItems() {
    // Switches on source_, not on the combo, so StartClick must set source_ first. Each file is
    // read afresh at every start.
    switch (source_) {
        case TEchoSource::DrillChars: return TEchoItems::Groups(drillChars_, GroupSizeBox->value());
        case TEchoSource::CommonWords:
            return TEchoItems::List(EchoItemsOfLines(ReadTextLines(ResolveNoCase({}, EchoWordsFileName)), EchoWordsFileName));
        case TEchoSource::Abbreviations:
            return TEchoItems::List(EchoItemsOfLines(ReadTextLines(ResolveNoCase({}, EchoAbbreviationsFileName)),
                                                     EchoAbbreviationsFileName));
        case TEchoSource::CallSigns: {
            // Kelvo's own call-sign generator, from its prefix table beside the practice texts.
            const TCallSignGenerator generator(ReadPrefixTable(ResolveNoCase({}, CallSignTableFileName)));
            std::vector<std::string> calls;
            // All EchoGeneratedCalls calls are drawn up front, at this start.
            for (int i = 0; i < EchoGeneratedCalls; ++i) calls.push_back(generator.Next(random_).Call);
            return TEchoItems::List(std::move(calls));
        }
        case TEchoSource::TextFile: {
            const std::string name = EchoFileEdit->text().toStdString();
            return TEchoItems::List(EchoItemsOfLines(ReadTextLines(name), name));
        }
    }
    // Reached only for an index outside the enum's values.
    throw std::logic_error("unknown echo source");
}

void TEchoPanel::StartClick() {
    // Start does nothing while an exercise is running or while no stream is attached.
    if (exercise_ || stream_ == nullptr) return;
    source_ = static_cast<TEchoSource>(EchoSourceBox->currentIndex());
    // If this throws, exercise_ stays null and the controls are left untouched.
    items_.emplace(MakeItems());  // throws, and shows why, when the source is empty
    TEchoSettings settings;
    settings.SampleRate = stream_->SampleRate();
    // Never sends characters slower than the overall speed: a character speed of 15 and an overall
    // speed of 20 give 20.
    settings.CharWpm = std::max(charWpm_, overallWpm_);
    settings.OverallWpm = overallWpm_;
    settings.ThinkSeconds = ThinkTimeBox->value();
    settings.Repeats = RepeatsBox->value();
    settings.Adaptive = AdaptiveBox->isChecked();
    settings.MaxWpm = EchoSpeedMaxBox->value();
    // Each call draws the next item from items_, which lives as long as the panel.
    exercise_ = std::make_unique<TEchoExercise>(settings, [this] { return items_->Next(random_); });
    started_ = std::chrono::steady_clock::now();
    // Locked so that the controls keep showing what the running exercise uses.
    for (QWidget* w : std::initializer_list<QWidget*>{EchoSourceBox, GroupSizeBox, EchoFileEdit, EchoFileButton,
                                                      ThinkTimeBox, RepeatsBox, AdaptiveBox, EchoSpeedMaxBox})
        w->setEnabled(false);
    StartEchoButton->setEnabled(false);
    StopEchoButton->setEnabled(true);
    SetLabel(EchoItemLabel, QString());
    // Set to Idle so that ShowStatus announces the first phase the exercise reaches.
    shownPhase_ = TEchoExercise::TPhase::Idle;
    // The round's sounds are placed from the stream's present, which must not stand still in a rest.
    stream_->StayAwake(true);
    exercise_->Start(stream_->Now());
    // Passes the first sounds to the stream straight away, without waiting for the next Advance.
    Flush();
}

void TEchoPanel::StopClick() {
    // With no exercise this does nothing, so Attach can call it freely.
    if (!exercise_) return;
    exercise_->Stop();
    if (stream_) {
        stream_->StopPlaying(generation_);
        stream_->StayAwake(false);
    }
    // Sounds of the next exercise carry a new tag, so this stop never reaches them.
    ++generation_;
    // Copied before the reset destroys the exercise.
    const TEchoCounts counts = exercise_->Counts();
    const TEchoSettings settings = exercise_->Settings();
    exercise_.reset();
    for (QWidget* w : std::initializer_list<QWidget*>{EchoSourceBox, GroupSizeBox, EchoFileEdit, EchoFileButton,
                                                      ThinkTimeBox, RepeatsBox, AdaptiveBox, EchoSpeedMaxBox})
        w->setEnabled(true);
    StartEchoButton->setEnabled(true);
    StopEchoButton->setEnabled(false);
    SetLabel(EchoStatusLine,
             QStringLiteral("Echo ended: %1 items, %2 right first time, %3 right after a repeat; speed reached %4 wpm.")
                 .arg(counts.Items)
                 .arg(counts.RightFirst)
                 .arg(counts.RightAfterRepeat)
                 .arg(std::lround(counts.Wpm)));
    // An exercise with no items shows the summary line but writes no record.
    if (counts.Items == 0) return;
    TEchoSummary summary;
    summary.Source = source_;
    summary.Counts = counts;
    summary.Repeats = settings.Repeats;
    summary.ThinkSeconds = settings.ThinkSeconds;
    // Capped at the maximum: a character speed of 25 with a maximum of 20 records 20.
    summary.StartWpm = std::min(settings.CharWpm, settings.MaxWpm);
    // Steady-clock time from start to stop: 90 seconds gives 1.5.
    const double minutes = std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count() / 60;
    const QDateTime now = QDateTime::currentDateTime();
    // The record is stamped with the local wall-clock time.
    const TLocalTime time{now.date().year(), now.date().month(),  now.date().day(),
                          now.time().hour(), now.time().minute(), now.time().second()};
    AppendActivityRecord(ResolveNoCase({}, HistoryFileName), MakeEchoRecord(summary, time, minutes));
}

void TEchoPanel::Edge(const TKeyEdge& edge) {
    if (!exercise_) return;
    // Edges that arrive while no exercise is running are ignored.
    if (edge.Down)
        exercise_->KeyDown(edge.Sample);
    else
        exercise_->KeyUp(edge.Sample);
}

void TEchoPanel::Advance(std::int64_t now) {
    // Ticks that arrive while no exercise is running are ignored.
    if (!exercise_) return;
    exercise_->Advance(now);
    Flush();
}

// Called only while exercise_ exists; each sound goes out with the voice it was given and the
// current generation.
void TEchoPanel::Flush() {
    for (const TEchoSound& s : exercise_->TakeSounds())
        stream_->Play({s.Start, s.Length, static_cast<std::uint8_t>(s.Voice), generation_});
    // Each result replaces the item label and is announced, so only the last result stays shown.
    for (const TEchoResult& r : exercise_->TakeResults()) {
        const QString item = QString::fromStdString(r.Item);
        QString text;
        switch (r.Outcome) {
            case TEchoOutcome::Right: text = QStringLiteral("%1 %2: right.").arg(QString::fromUtf8(Tick), item); break;
            // An erased answer shows only the outcome's words, with no item.
            case TEchoOutcome::Erased: text = QString::fromUtf8(EchoOutcomeWords(r.Outcome)); break;
            default:
                text = QStringLiteral("%1 %2: %3").arg(QString::fromUtf8(Cross), item,
                                                       QString::fromUtf8(EchoOutcomeWords(r.Outcome)).toLower());
                // The keyed answer is quoted only when there is one, and "Again." tells the
                // learner that the item will be sent once more.
                if (!r.Answer.empty()) text += QStringLiteral(", you keyed %1").arg(QString::fromStdString(r.Answer));
                text += r.RepeatFollows ? QStringLiteral(". Again.") : QStringLiteral(".");
        }
        SetLabel(EchoItemLabel, text);
    }
    ShowStatus();
}

void TEchoPanel::ShowStatus() {
    const TEchoCounts& c = exercise_->Counts();
    QString line = QStringLiteral("Items: %1   Right first time: %2   Right after a repeat: %3   Speed now: %4 wpm")
                       .arg(c.Items)
                       .arg(c.RightFirst)
                       .arg(c.RightAfterRepeat)
                       .arg(std::lround(c.Wpm));
    const TEchoExercise::TPhase phase = exercise_->Phase();
    // A phase hint is added to the counts: "listen" while the item plays, "key" while an answer is
    // awaited or being keyed.
    if (phase == TEchoExercise::TPhase::Playing) line += QStringLiteral("   ") + QString::fromUtf8(EchoListenText);
    if (phase == TEchoExercise::TPhase::Waiting || phase == TEchoExercise::TPhase::Answering)
        line += QStringLiteral("   ") + QString::fromUtf8(EchoKeyText);
    // Polls that change nothing leave the label alone.
    if (EchoStatusLine->text() != line) {
        EchoStatusLine->setText(line);
        EchoStatusLine->setAccessibleName(line);
        // Announced when the round moves on, not on every poll.
        if (phase != shownPhase_) {
            QAccessibleEvent event(EchoStatusLine, QAccessible::NameChanged);
            QAccessible::updateAccessibility(&event);
        }
    }
    // Updated on every call, so an unchanged phase is not announced again.
    shownPhase_ = phase;
}

void TEchoPanel::SetLabel(QLabel* label, const QString& text) {
    label->setText(text);
    // An empty text falls back to the label's own name, so its accessible name is never empty; the
    // change is always announced.
    label->setAccessibleName(text.isEmpty() ? QString::fromUtf8(label == EchoItemLabel ? "Echo item" : "Echo status")
                                            : text);
    QAccessibleEvent event(label, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
}

}  // namespace kelvo
