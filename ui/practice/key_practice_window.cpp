/*
 * The Key Practice window lets the user key with mouse buttons or keyboard keys, sounds and times
 * the keying through a side tone stream, and reads it back with a decoder. Each contact goes to
 * the stream as a message carrying its event's age. A timer polls the stream, draining its key
 * edges in order into the decoder and the echo panel, then refreshes the decoded text, the speed,
 * the side tone line and the fist report. The stream exists only while the window is shown, and
 * each new stream gets a new decoder. Free keying and "Send the text" append a record to the
 * history file at Done, at close, or, for sending, after a pause; the echo exercise keeps its own.
 */
#include "ui/practice/key_practice_window.h"

#include "audio/side_tone_stream.h"
#include "keyer/text_alignment.h"
#include "platform/guard.h"
#include "platform/random_source.h"
#include "platform/text_file.h"
#include "sources/group_generator.h"
#include "sources/practice_library.h"
#include "ui/practice/echo_panel.h"
#include "ui/practice/key_record.h"
#include "ui/side/chart_parts.h"

#include <QAccessible>
#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineSeries>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScatterSeries>
#include <QSpinBox>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace kelvo {

namespace {

constexpr int DefaultKeyerWpm = 20;
constexpr int KeyAreaHeight = 120;
// X11's key symbols of the two Control keys, as Qt passes them on.
constexpr quint32 LeftControlSym = 0xffe3;
constexpr quint32 RightControlSym = 0xffe4;
// The fist chart: bins of a quarter dit up to ten dits.
constexpr double BinDits = 0.25;
constexpr double ChartDits = 10;

constexpr const char* HeldText = "The key is held down: the tone has stopped. Release it to carry on.";
constexpr const char* KeyHint =
    "Key here: left mouse button dit or straight key, right button dah. Or use Left Ctrl or [ for "
    "the dit and Right Ctrl or ] for the dah.";

// Gives a widget the same object name and accessible name, so it can be looked up by name and is
// spoken by it. A description, when given, becomes both the tooltip and the accessible
// description.
template <class W>
W* Named(W* widget, const char* name, const char* description = nullptr) {
    widget->setObjectName(QString::fromUtf8(name));
    widget->setAccessibleName(QString::fromUtf8(name));
    if (description) {
        widget->setToolTip(QString::fromUtf8(description));
        widget->setAccessibleDescription(QString::fromUtf8(description));
    }
    return widget;
}

// Posts a name-changed accessibility event so a screen reader speaks the widget's new name;
// callers set the accessible name first.
void Announce(QWidget* widget) {
    QAccessibleEvent event(widget, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
}

// The large area the mouse keys on. It takes the focus, so Tab reaches it like any control.
class KeyPad : public QLabel {
public:
    // StrongFocus lets both Tab and a click give the pad focus, so the keyboard paddles reach it
    // like any other control.
    explicit KeyPad(TKeyPracticeForm* form) : QLabel(form), Form(form) {
        setText(QStringLiteral("Key"));
        setAlignment(Qt::AlignCenter);
        setFrameShape(QFrame::StyledPanel);
        setMinimumHeight(KeyAreaHeight);
        setFocusPolicy(Qt::StrongFocus);
        setAutoFillBackground(true);
    }

protected:
    // The left button is the dit paddle or straight key and the right the dah; other buttons are
    // ignored. Mouse contacts go to KeyContact with no event age.
    void mousePressEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton || e->button() == Qt::RightButton)
            RunGuarded([&] { Form->KeyContact(e->button() == Qt::RightButton, true); });
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton || e->button() == Qt::RightButton)
            RunGuarded([&] { Form->KeyContact(e->button() == Qt::RightButton, false); });
    }
    void contextMenuEvent(QContextMenuEvent*) override {}  // the right button is the dah paddle

private:
    TKeyPracticeForm* Form;
};

// Renders the shown text as HTML marked against what was keyed. Right characters are plain; wrong
// ones are struck in red with the keyed one bold after and in the tooltip; missing ones are grey
// and underlined; extra keyed ones are orange superscripts. Every character is escaped, so '<'
// shows as itself.
QString MarkedShownText(const TAlignment& a) {
    QString html = QStringLiteral("<p style=\"font-family: monospace; font-size: 14pt\">");
    auto esc = [](char c) { return QString(QChar::fromLatin1(c)).toHtmlEscaped(); };
    for (const TAlignedChar& c : a.Chars) {
        switch (c.Kind) {
            case TAlignKind::Right: html += esc(c.Shown); break;
            case TAlignKind::Wrong:
                // %1 is the keyed character, used for both the tooltip and the bold; %2 is the
                // shown one, struck through.
                html += QStringLiteral("<span style=\"color:#b71c1c\" title=\"keyed %1\"><s>%2</s><b>%1</b></span>")
                            .arg(esc(c.Keyed), esc(c.Shown));
                break;
            case TAlignKind::Missing:
                html += QStringLiteral("<span style=\"color:#757575; text-decoration: underline\">%1</span>")
                            .arg(esc(c.Shown));
                break;
            case TAlignKind::Extra:
                html += QStringLiteral("<sup style=\"color:#e65100\">%1</sup>").arg(esc(c.Keyed));
                break;
        }
    }
    return html + QStringLiteral("</p>");
}

}  // namespace

// The decoder starts at SilentSampleRate, so its calls work before any sound opens; OpenSound
// replaces it with one at the stream's rate.
TKeyPracticeForm::TKeyPracticeForm(QWidget* parent)
    : QWidget(parent, Qt::Window), decoder_(std::make_unique<TMorseDecoder>(SilentSampleRate)) {
    setObjectName(QStringLiteral("KeyPracticeForm"));
    setWindowTitle(QStringLiteral("Key Practice"));
    setAccessibleName(QStringLiteral("Key Practice"));

    KeyModeBox = Named(new QComboBox(this), "Key mode", "How the key contacts make the tone");
    for (const std::string_view name : KeyModeNames)
        KeyModeBox->addItem(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
    // The combo's index is read back as a TKeyMode, both here and in OpenSound and EndExercise.
    // The items must therefore stay in KeyModeNames order.
    KeyModeBox->setCurrentIndex(static_cast<int>(TKeyMode::IambicB));
    KeyerSpeedBox = Named(new QSpinBox(this), "Keyer speed", "Speed of the paddle keyer, words per minute");
    KeyerSpeedBox->setRange(static_cast<int>(MinKeyerSpeed), static_cast<int>(MaxKeyerSpeed));
    KeyerSpeedBox->setValue(DefaultKeyerWpm);
    KeyerSpeedBox->setSuffix(QStringLiteral(" wpm"));
    SwapPaddlesBox = Named(new QCheckBox(QStringLiteral("Swap paddles"), this), "Swap paddles",
                           "Exchange the dit and dah paddles");
    KeyArea = Named(new KeyPad(this), "Key", KeyHint);
    SideToneLine = Named(new QLabel(this), "Side tone");
    // Named has already set the spoken name "Side tone"; only the object name is replaced.
    SideToneLine->setObjectName(QStringLiteral("SideToneLine"));
    SideToneLine->setStyleSheet(QStringLiteral("color: #b71c1c"));
    SideToneLine->setWordWrap(true);
    // The line stays hidden until ShowLine has held-key or problem text to show.
    SideToneLine->hide();
    YourSpeedLabel = Named(new QLabel(QStringLiteral("Your speed: -"), this), "Your speed");

    ExerciseBox = Named(new QComboBox(this), "Exercise");
    // This order fixes the indexes that SendingText (1) and Echoing (2) test.
    ExerciseBox->addItems({QString::fromUtf8(FreeKeyingText), QString::fromUtf8(SendTheTextText),
                           QString::fromUtf8(EchoExerciseText)});
    TextChoiceBox = Named(new QComboBox(this), "Text to send");
    TextChoiceBox->setObjectName(QStringLiteral("TextChoiceBox"));
    // Index 0 is the main text, 1 a practice text by number, and 2 random groups, as ChosenText
    // switches on.
    TextChoiceBox->addItems({QString::fromUtf8(MainTextChoice), QString::fromUtf8(PracticeTextChoice),
                             QString::fromUtf8(GroupsChoice)});
    PracticeNumberBox = Named(new QSpinBox(this), "Practice text number");
    PracticeNumberBox->setObjectName(QStringLiteral("PracticeNumberBox"));
    PracticeNumberBox->setRange(1, PracticeTextCount);
    DoneButton = Named(new QPushButton(QStringLiteral("Done"), this), "Done", "End the exercise and compare");
    ShownTextBox = Named(new QTextEdit(this), "Text to key");
    ShownTextBox->setObjectName(QStringLiteral("ShownTextBox"));
    ShownTextBox->setReadOnly(true);
    ShownTextBox->setMaximumHeight(90);
    AlignmentLabel = Named(new QLabel(this), "Comparison");
    AlignmentLabel->setObjectName(QStringLiteral("AlignmentLabel"));
    DecodedText = Named(new QPlainTextEdit(this), "Decoded text", "What your keying reads as");
    DecodedText->setReadOnly(true);
    DecodedText->setMaximumHeight(110);
    QFont mono = DecodedText->font();
    mono.setFamily(QStringLiteral("monospace"));
    mono.setPointSize(14);
    DecodedText->setFont(mono);
    ClearButton = Named(new QPushButton(QStringLiteral("Clear"), this), "Clear", "Empty the decoded text");
    FistReportButton = Named(new QPushButton(QStringLiteral("Fist report"), this), "Fist report",
                             "Report on the timing keyed since the last Clear");
    FistChart = new QChartView(new QChart, this);
    FistChart->setObjectName(QStringLiteral("FistChart"));
    FistChart->setAccessibleName(QStringLiteral("Lengths of your marks and spaces in dits"));
    FistChart->setMinimumHeight(200);
    FistChart->setRenderHint(QPainter::Antialiasing);
    FistText = Named(new QPlainTextEdit(this), "Fist report text");
    FistText->setObjectName(QStringLiteral("FistText"));
    FistText->setReadOnly(true);
    FistText->setMaximumHeight(140);

    auto* top = new QHBoxLayout;
    auto* modeLabel = new QLabel(QStringLiteral("Key &mode"), this);
    modeLabel->setBuddy(KeyModeBox);
    auto* speedLabel = new QLabel(QStringLiteral("Keyer &speed"), this);
    speedLabel->setBuddy(KeyerSpeedBox);
    top->addWidget(modeLabel);
    top->addWidget(KeyModeBox);
    top->addSpacing(12);
    top->addWidget(speedLabel);
    top->addWidget(KeyerSpeedBox);
    top->addSpacing(12);
    top->addWidget(SwapPaddlesBox);
    top->addStretch(1);
    top->addWidget(YourSpeedLabel);

    auto* exercise = new QHBoxLayout;
    auto* exerciseLabel = new QLabel(QStringLiteral("E&xercise"), this);
    exerciseLabel->setBuddy(ExerciseBox);
    exercise->addWidget(exerciseLabel);
    exercise->addWidget(ExerciseBox);
    exercise->addWidget(TextChoiceBox);
    exercise->addWidget(PracticeNumberBox);
    exercise->addStretch(1);
    exercise->addWidget(DoneButton);

    auto* decodedRow = new QHBoxLayout;
    decodedRow->addWidget(DecodedText, 1);
    auto* decodedButtons = new QVBoxLayout;
    decodedButtons->addWidget(ClearButton);
    decodedButtons->addWidget(FistReportButton);
    decodedButtons->addStretch(1);
    decodedRow->addLayout(decodedButtons);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 8, 8, 8);
    column->addLayout(top);
    column->addWidget(KeyArea);
    column->addWidget(SideToneLine);
    column->addLayout(exercise);
    column->addWidget(ShownTextBox);
    column->addWidget(AlignmentLabel);
    Echo = new TEchoPanel(this);
    column->addWidget(Echo);
    auto* decodedLabel = new QLabel(QStringLiteral("&Decoded text"), this);
    decodedLabel->setBuddy(DecodedText);
    column->addWidget(decodedLabel);
    column->addLayout(decodedRow);
    column->addWidget(FistChart, 1);
    column->addWidget(FistText);

    // The echo panel is entered at its source box and left from its stop button; the order between
    // them is set inside the panel.
    setTabOrder(KeyModeBox, KeyerSpeedBox);
    setTabOrder(KeyerSpeedBox, SwapPaddlesBox);
    setTabOrder(SwapPaddlesBox, KeyArea);
    setTabOrder(KeyArea, ExerciseBox);
    setTabOrder(ExerciseBox, TextChoiceBox);
    setTabOrder(TextChoiceBox, PracticeNumberBox);
    setTabOrder(PracticeNumberBox, DoneButton);
    setTabOrder(DoneButton, Echo->EchoSourceBox);
    setTabOrder(Echo->StopEchoButton, ShownTextBox);
    setTabOrder(ShownTextBox, DecodedText);
    setTabOrder(DecodedText, ClearButton);
    setTabOrder(ClearButton, FistReportButton);
    setTabOrder(FistReportButton, FistText);

    // Mode and speed changes reach a running stream as messages. With no stream they stay only in
    // the controls, and OpenSound reads them from there.
    connect(KeyModeBox, &QComboBox::currentIndexChanged, this, Guard([this] {
                if (!stream_) return;
                TKeyMessage m;
                m.What = TKeyMessage::Kind::Mode;
                m.Value = KeyModeBox->currentIndex();
                stream_->Post(m);
            }));
    connect(KeyerSpeedBox, &QSpinBox::valueChanged, this, Guard([this] {
                if (!stream_) return;
                TKeyMessage m;
                m.What = TKeyMessage::Kind::Speed;
                m.Value = KeyerSpeedBox->value();
                stream_->Post(m);
            }));
    connect(ClearButton, &QPushButton::clicked, this, Guard([this] { ClearClick(); }));
    connect(DoneButton, &QPushButton::clicked, this, Guard([this] { DoneClick(); }));
    connect(FistReportButton, &QPushButton::clicked, this, Guard([this] { FistReportClick(); }));
    // A new exercise, text choice or practice number all go through ExerciseChange, which picks a
    // new text and empties the decoder.
    connect(ExerciseBox, &QComboBox::currentIndexChanged, this, Guard([this] { ExerciseChange(); }));
    connect(TextChoiceBox, &QComboBox::currentIndexChanged, this, Guard([this] { ExerciseChange(); }));
    connect(PracticeNumberBox, &QSpinBox::valueChanged, this, Guard([this] { ExerciseChange(); }));

    // PollKeyer switches this interval between KeyPollMs and RestingPollMs; KeyContact brings it
    // back to KeyPollMs.
    timer_ = new QTimer(this);
    timer_->setInterval(KeyPollMs);
    connect(timer_, &QTimer::timeout, this, Guard([this] { PollKeyer(); }));

    // An application-wide filter lets the keyboard paddles work whichever child has the focus; the
    // destructor removes it.
    qApp->installEventFilter(this);
    // Sets the controls' visibility for the default exercise and starts with an empty decoder.
    ExerciseChange();
    ShowFist();
    resize(KeyPracticeDesignWidth, KeyPracticeDesignHeight);
}

TKeyPracticeForm::~TKeyPracticeForm() {
    qApp->removeEventFilter(this);
    // Closing the sound ends an echo under way and writes its record, which may fail: said, not thrown.
    RunGuarded([this] { CloseSound(); });
}

// Called each time the menu opens the window. Only the sending exercise takes a new text at once.
// Pitch, rise time and waveform are read only by OpenSound, so a stream already running keeps its
// old ones.
void TKeyPracticeForm::SetContext(const TKeyPracticeContext& context) {
    context_ = context;
    Echo->SetContext(context.CharWpm, context.CodeWpm, context.DrillChars);
    if (SendingText()) NewText();
}

void TKeyPracticeForm::showEvent(QShowEvent* event) {
    centre_.Shown(this);
    QWidget::showEvent(event);
    // The sound opens after the base show. A failure to open is reported through RunGuarded and
    // leaves the window shown without a stream.
    RunGuarded([this] { OpenSound(); });
}

void TKeyPracticeForm::hideEvent(QHideEvent* event) {
    RunGuarded([this] { CloseSound(); });
    QWidget::hideEvent(event);
}

// CloseSound polls the last edges before EndExercise counts them for the record.
void TKeyPracticeForm::closeEvent(QCloseEvent* event) {
    RunGuarded([this] {
        CloseSound();
        EndExercise();
    });
    QWidget::closeEvent(event);
}

// Does nothing when a stream is already open, so repeated show events do not restart the sound.
void TKeyPracticeForm::OpenSound() {
    if (stream_) return;
    TSideToneSettings settings;
    settings.Mode = static_cast<TKeyMode>(KeyModeBox->currentIndex());
    settings.Wpm = KeyerSpeedBox->value();
    settings.Table = context_.Table;
    settings.Frequency = context_.Frequency;
    settings.RiseMs = context_.RiseMs;
    stream_ = std::make_unique<TSideToneStream>(settings);
    // The decoder counts in the stream's samples, which start again with every stream.
    decoder_ = std::make_unique<TMorseDecoder>(stream_->SampleRate());
    // A new stream has no contact closed, so the window's copy starts open too.
    contacts_[0] = contacts_[1] = false;
    keyDown_ = false;
    ShowLine();
    // The echo panel gets the stream before the timer starts feeding it edges.
    Echo->Attach(stream_.get());
    timer_->start();
}

// Stops the timer first, then polls once more so edges still in the stream reach the decoder and
// the echo panel before the stream goes.
void TKeyPracticeForm::CloseSound() {
    if (!stream_) return;
    timer_->stop();
    PollKeyer();
    Echo->Attach(nullptr);  // ends the round under way and puts it on record
    stream_.reset();  // stops the sound at once
    contacts_[0] = contacts_[1] = false;
}

std::int64_t TKeyPracticeForm::EventAgeNs(unsigned long timestampMs) {
    // X and Wayland stamp events on the monotonic clock, which is the steady clock here: a first
    // stamp less than a second old is taken as on this clock, and every age is exact from the start.
    // Stamps from an origin of their own fall back to the smallest difference seen so far standing
    // for "no delay". Kept in nanoseconds: the key's spacing is the stamps' own, not rounded twice.
    constexpr std::int64_t NsPerMs = 1'000'000;
    constexpr std::int64_t Second = 1'000'000'000;
    // A zero stamp means the event carries none: it counts as no delay.
    if (timestampMs == 0) return 0;
    // Example: with the steady clock at 5.2 s and a stamp of 5000 ms, the offset is 200 ms. The
    // first offset is under a second, so the stored offset becomes 0 and this event is 200 ms old.
    // Had the first offset been 3 s, that 3 s would be stored and the event would count as 0 ms
    // old.
    const std::int64_t offset = SteadyNowNs() - static_cast<std::int64_t>(timestampMs) * NsPerMs;
    if (!timestampOffsetNs_) timestampOffsetNs_ = offset >= 0 && offset < Second ? 0 : offset;
    else if (offset < *timestampOffsetNs_) timestampOffsetNs_ = offset;
    // Ages are capped at one second.
    return std::min(offset - *timestampOffsetNs_, Second);
}

// The swap is applied before the contact is recorded, so contacts_ indexes the paddle as sent: 0
// for dit, 1 for dah. The state is kept even without a stream.
void TKeyPracticeForm::KeyContact(bool dah, bool closed, std::int64_t ageNs) {
    if (SwapPaddlesBox->isChecked()) dah = !dah;
    contacts_[dah] = closed;
    if (!stream_) return;
    TKeyMessage m;
    m.What = TKeyMessage::Kind::Contact;
    m.Paddle = dah ? TPaddle::Dah : TPaddle::Dit;
    m.Closed = closed;
    stream_->Post(m, ageNs);
    // A contact restores the fast poll at once if PollKeyer had slowed the timer to the resting
    // interval.
    if (timer_->interval() != KeyPollMs) timer_->start(KeyPollMs);
}

bool TKeyPracticeForm::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    // Only key presses and releases bound for this window while it is active are considered;
    // everything else passes on untouched.
    if ((type != QEvent::KeyPress && type != QEvent::KeyRelease) || !isActiveWindow()) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget == nullptr || widget->window() != this) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    int paddle = -1;
    // [ and Left Ctrl are the dit paddle; ] and Right Ctrl are the dah paddle.
    if (key->key() == Qt::Key_BracketLeft) paddle = 0;
    else if (key->key() == Qt::Key_BracketRight) paddle = 1;
    else if (key->key() == Qt::Key_Control && key->nativeVirtualKey() == LeftControlSym) paddle = 0;
    else if (key->key() == Qt::Key_Control && key->nativeVirtualKey() == RightControlSym) paddle = 1;
    else if (key->key() == Qt::Key_Control) paddle = 0;  // no native key: the common adapters' Left Ctrl
    if (paddle < 0) return false;
    // The same event reaches the filter once per widget it travels through: act on its first.
    if (widget != QApplication::focusWidget() && QApplication::focusWidget() != nullptr &&
        QApplication::focusWidget()->window() == this)
        return false;
    // Auto-repeats make no contact but are still consumed, so a held key neither retriggers the
    // paddle nor types into the focused control.
    if (!key->isAutoRepeat())
        RunGuarded([&] { KeyContact(paddle == 1, type == QEvent::KeyPress, EventAgeNs(key->timestamp())); });
    return true;
}

bool TKeyPracticeForm::event(QEvent* event) {
    if (event->type() == QEvent::WindowDeactivate) {
        // A contact still closed would never see its release: it opens now.
        RunGuarded([this] {
            // Each contact still closed is cleared, and OpenAll is posted to a running stream.
            for (int p = 0; p < 2; ++p)
                if (contacts_[p]) {
                    contacts_[p] = false;
                    if (stream_) {
                        TKeyMessage m;
                        m.What = TKeyMessage::Kind::OpenAll;
                        stream_->Post(m);
                    }
                }
        });
    }
    return QWidget::event(event);
}

// Poll may change what the side tone line shows. Edges are then drained in order, and the decoder
// and the echo panel are advanced to the stream's present sample. The first key down since a Clear
// or a record starts the clock used for the record's minutes.
void TKeyPracticeForm::PollKeyer() {
    if (!stream_) return;
    if (stream_->Poll()) ShowLine();
    TKeyEdge edge{};
    while (stream_->PopEdge(edge)) {
        if (edge.Down) {
            decoder_->KeyDown(edge.Sample);
            if (!started_) started_ = std::chrono::steady_clock::now();
        } else {
            decoder_->KeyUp(edge.Sample);
            // The sample of the last release lets the sending exercise measure its closing pause.
            lastUp_ = edge.Sample;
        }
        keyDown_ = edge.Down;
        Echo->Edge(edge);
    }
    decoder_->Advance(stream_->Now());
    Echo->Advance(stream_->Now());
    ShowDecoded();
    ShowLine();
    // "Send the text" ends after a pause once something was keyed.
    const bool keyedSince = decoder_->CharactersDecoded() > charsAtEnd_;
    if (SendingText() && keyedSince && !keyDown_ &&
        stream_->Now() - lastUp_ >= static_cast<std::int64_t>(ExerciseEndSeconds * stream_->SampleRate()))
        EndExercise();
    // The poll slows to RestingPollMs while the stream reports it is resting.
    if (const int interval = stream_->Resting() ? RestingPollMs : KeyPollMs; timer_->interval() != interval)
        timer_->setInterval(interval);
}

// The text box is rewritten only when the decoded text changes, so the cursor and screen readers
// are not disturbed every tick. The speed is rounded to whole wpm, with a dash while the estimate
// is zero, and is announced only on change.
void TKeyPracticeForm::ShowDecoded() {
    if (decoder_->Text() != shownText_) {
        shownText_ = decoder_->Text();
        DecodedText->setPlainText(QString::fromStdString(shownText_));
        DecodedText->moveCursor(QTextCursor::End);
    }
    const double wpm = decoder_->Estimates().Wpm();
    const QString speed = wpm > 0 ? QStringLiteral("Your speed: %1 wpm").arg(std::lround(wpm))
                                  : QStringLiteral("Your speed: -");
    if (YourSpeedLabel->text() != speed) {
        YourSpeedLabel->setText(speed);
        YourSpeedLabel->setAccessibleName(speed);
        Announce(YourSpeedLabel);
    }
}

// Held-key text takes precedence over the stream's problem text. An empty line hides the label,
// and each change is announced once.
void TKeyPracticeForm::ShowLine() {
    QString line;
    if (stream_ && stream_->KeyHeld()) line = QString::fromUtf8(HeldText);
    else if (stream_) line = QString::fromStdString(stream_->Problem());
    if (SideToneLine->text() == line) return;
    SideToneLine->setText(line);
    SideToneLine->setAccessibleName(line);
    SideToneLine->setVisible(!line.isEmpty());
    Announce(SideToneLine);
}

// Zeroing charsAtEnd_ and the start time means the next record counts only keying done after this
// Clear.
void TKeyPracticeForm::ClearClick() {
    decoder_->Clear();
    charsAtEnd_ = 0;
    started_.reset();
    ShowDecoded();
}

bool TKeyPracticeForm::SendingText() const { return ExerciseBox->currentIndex() == 1; }

bool TKeyPracticeForm::Echoing() const { return ExerciseBox->currentIndex() == 2; }

// The practice number shows only for a practice text. Leaving the echo exercise stops it, which
// puts it on record.
void TKeyPracticeForm::ExerciseChange() {
    const bool text = SendingText();
    TextChoiceBox->setVisible(text);
    PracticeNumberBox->setVisible(text && TextChoiceBox->currentIndex() == 1);
    ShownTextBox->setVisible(text);
    AlignmentLabel->setVisible(text);
    AlignmentLabel->clear();
    if (!Echoing()) Echo->StopClick();
    Echo->setVisible(Echoing());
    if (text) NewText();
    ClearClick();
}

std::string TKeyPracticeForm::ChosenText() {
    switch (TextChoiceBox->currentIndex()) {
        case 1: {
            const auto place = LocatePracticeText(PracticeNumberBox->value());
            // An unknown practice number gives an empty text.
            if (!place) return {};
            const auto lines = ReadTextLines(ResolveNoCase({}, place->BlockFile));
            // Practice lines are numbered from 1; a number past the file's end gives an empty
            // text.
            return place->Line <= static_cast<int>(lines.size()) ? lines[place->Line - 1] : std::string();
        }
        case 2: {
            // Groups need at least two drill characters. Each call seeds a fresh random source, so
            // every new text differs.
            if (context_.DrillChars.size() < 2) return {};
            TRandomSource random;
            random.Randomize();
            return GenerateGroups(context_.DrillChars, random);
        }
        default: return context_.MainText;
    }
}

void TKeyPracticeForm::NewText() {
    // The shown text is normalized the same way the alignment expects, so the later comparison
    // sees the text as it is displayed.
    shown_ = NormalizeForAlignment(ChosenText());
    ShownTextBox->setPlainText(QString::fromStdString(shown_));
    ShownTextBox->setAccessibleDescription(QString::fromStdString(shown_));
}

// Polls first so keying still in the stream counts in the record.
void TKeyPracticeForm::DoneClick() {
    PollKeyer();
    EndExercise();
}

void TKeyPracticeForm::EndExercise() {
    // In the echo exercise, Done and close write nothing here.
    if (Echoing()) return;  // the echo exercise keeps its own record
    // Only characters decoded since the last record count; none means no record.
    const int chars = decoder_->CharactersDecoded() - charsAtEnd_;
    if (chars <= 0) return;
    // Moves the mark forward, so the same characters are never recorded twice.
    charsAtEnd_ = decoder_->CharactersDecoded();
    TKeyExercise exercise;
    exercise.WithText = SendingText();
    exercise.Mode = static_cast<TKeyMode>(KeyModeBox->currentIndex());
    exercise.KeyerWpm = KeyerSpeedBox->value();
    exercise.Chars = chars;
    if (exercise.WithText) {
        // The alignment runs against all decoded text since the last Clear, not just the
        // characters counted for this record.
        exercise.Alignment = AlignTexts(shown_, decoder_->Text());
        const TAlignment& a = exercise.Alignment;
        ShownTextBox->setHtml(MarkedShownText(a));
        const QString counts = QStringLiteral("Right: %1   Wrong: %2   Missing: %3   Extra: %4   Accuracy: %5 %")
                                   .arg(a.Right)
                                   .arg(a.Wrong)
                                   .arg(a.Missing)
                                   .arg(a.Extra)
                                   .arg(QString::number(a.Accuracy(), 'f', 1));
        AlignmentLabel->setText(counts);
        AlignmentLabel->setAccessibleName(counts);
        Announce(AlignmentLabel);
    }
    ShowFist();
    exercise.Fist = fist_;
    // Minutes run from the first key down to now, or 0 if nothing was keyed since the clock was
    // last reset.
    const double minutes =
        started_ ? std::chrono::duration<double>(std::chrono::steady_clock::now() - *started_).count() / 60 : 0;
    started_.reset();
    const QDateTime now = QDateTime::currentDateTime();
    const TLocalTime time{now.date().year(), now.date().month(),  now.date().day(),
                          now.time().hour(), now.time().minute(), now.time().second()};
    // Appends to the history file, located by a case-insensitive name lookup. A failure here
    // escapes to the caller's guard.
    AppendActivityRecord(ResolveNoCase({}, HistoryFileName), MakeKeyRecord(exercise, time, minutes));
}

void TKeyPracticeForm::FistReportClick() {
    PollKeyer();
    ShowFist();
}

// The report covers the decoder's intervals since the last Clear. fist_ is kept so EndExercise can
// put it in the record.
void TKeyPracticeForm::ShowFist() {
    fist_ = MakeFistReport(decoder_->Intervals(), decoder_->Estimates().Wpm());
    const QString text = QString::fromStdString(FistReportText(fist_));
    FistText->setPlainText(text);
    FistChart->setAccessibleDescription(text);
    DrawFistChart();
}

// Draws marks and spaces as step histograms. Each bin is drawn as two points at its edges, giving
// flat tops.
void TKeyPracticeForm::DrawFistChart() {
    QChart* chart = FistChart->chart();
    ClearChart(chart);
    chart->setTitle(QStringLiteral("How long your marks and spaces were, in dits"));
    // Ten dits in quarter-dit bins gives 40 bins.
    const int bins = static_cast<int>(ChartDits / BinDits);
    auto histogram = [&](const std::vector<double>& values, const QString& name) {
        std::vector<int> counts(static_cast<std::size_t>(bins), 0);
        for (const double v : values)
            ++counts[static_cast<std::size_t>(std::clamp(static_cast<int>(v / BinDits), 0, bins - 1))];
        auto* series = new QLineSeries;
        series->setName(name);
        for (int b = 0; b < bins; ++b) {
            series->append(b * BinDits, counts[static_cast<std::size_t>(b)]);
            series->append((b + 1) * BinDits, counts[static_cast<std::size_t>(b)]);
        }
        return series;
    };
    auto* marks = histogram(fist_.MarkDits, QStringLiteral("Marks"));
    auto* spaces = histogram(fist_.SpaceDits, QStringLiteral("Spaces"));
    auto* ideal = new QScatterSeries;
    ideal->setName(QStringLiteral("Ideal lengths: 1, 3 and 7 dits"));
    ideal->setMarkerShape(QScatterSeries::MarkerShapeTriangle);
    // The ideal lengths are drawn as triangles lying on the x axis.
    for (const double d : {1.0, 3.0, 7.0}) ideal->append(d, 0);
    auto* x = new QValueAxis;
    x->setRange(0, ChartDits);
    x->setTickCount(11);
    x->setLabelFormat(QStringLiteral("%d"));
    x->setTitleText(QStringLiteral("dits"));
    auto* y = new QValueAxis;
    y->setLabelFormat(QStringLiteral("%d"));
    y->setTitleText(QStringLiteral("count"));
    // Starting at 1 keeps the y axis from being zero-high when nothing has been keyed.
    int most = 1;
    for (QLineSeries* s : {marks, spaces})
        for (const QPointF& p : s->points()) most = std::max(most, static_cast<int>(p.y()));
    y->setRange(0, most);
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    for (QXYSeries* s : std::initializer_list<QXYSeries*>{marks, spaces, ideal}) {
        chart->addSeries(s);
        s->attachAxis(x);
        s->attachAxis(y);
    }
}

}  // namespace kelvo
