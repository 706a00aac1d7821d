/*
 * Builds the Band Conditions window's controls, loads and saves their settings, and hands out the
 * receiver that a conditioned send runs through. The constructor loads the settings file and only
 * then connects every control to SettingChange, which resets the seed of the next send and
 * rewrites the file. SetConditions raises loading_ so that its own setValue calls neither save nor
 * reset. BeginSend and EndSend are reached only through TConditionedSend, whose lifetime brackets
 * one send; while active_ holds a receiver, a second send gets none and Listen does nothing.
 * ListenButtonClick renders its ten seconds into a buffer first, then feeds the buffer to the main
 * window's sound one sample at a time.
 */
#include "ui/practice/conditions_window.h"

#include "conditions/conditions_file.h"
#include "keying/keyer.h"
#include "keying/tone_shaper.h"
#include "platform/controls.h"
#include "platform/guard.h"
#include "platform/text_file.h"
#include "ui/main/form1.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace kelvo {

namespace {

constexpr const char* ListenText = "CQ CQ DE ";
// Sets the Listen buffer's size in samples: at a rate of 44100 Hz, 10 seconds is 441000 samples.
constexpr int ListenSeconds = 10;
// The Signal to noise box's value below -10 dB, shown as its special text: no noise at all.
constexpr int NoNoiseValue = static_cast<int>(MinSnrDb) - 1;
constexpr const char* NoNoiseText = "No noise";
constexpr int BandwidthStep = 50;
// The largest 32-bit unsigned value, so any seed the box can hold fits the cast to std::uint32_t
// in Conditions.
constexpr double LargestSeed = 4294967295.0;

// Each caption's position matches its enum value: Conditions casts a combo's index straight to
// Fading, Static or Fist, and SetConditions sets the index from them.
constexpr const char* FadingCaptions[] = {"Off", "Slow", "Fast", "Flutter"};
constexpr const char* StaticCaptions[] = {"Off", "Light", "Heavy"};
constexpr const char* FistCaptions[] = {"Keyer", "Bug", "Straight key"};

// Adds the captions in the order given, so index i shows captions[i].
QComboBox* Choice(QWidget* parent, const char* name, std::initializer_list<const char*> captions) {
    auto* box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    for (const char* c : captions) box->addItem(QString::fromUtf8(c));
    return box;
}

QSpinBox* Spin(QWidget* parent, const char* name, int low, int high, const char* suffix = "") {
    auto* box = new QSpinBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setRange(low, high);
    box->setSuffix(QString::fromUtf8(suffix));
    return box;
}

// A row of the form: the caption as the control's label (its buddy) and its accessible name,
// and a sentence for the tooltip, which screen readers give as the description.
void Row(QFormLayout* form, QWidget* control, const char* caption, const char* hint) {
    auto* label = new QLabel(QString::fromUtf8(caption), control->parentWidget());
    label->setBuddy(control);
    control->setAccessibleName(QString(QString::fromUtf8(caption)).remove(QLatin1Char('&')));
    control->setToolTip(QString::fromUtf8(hint));
    control->setAccessibleDescription(QString::fromUtf8(hint));
    form->addRow(label, control);
}

// The one file that the constructor reads and Save rewrites, found by ResolveNoCase from an empty
// base path.
std::filesystem::path SettingsFile() { return ResolveNoCase({}, ConditionsFileName); }

}  // namespace

// Only a TForm1 parent gives Listen a sound to play through; with any other parent, form_ stays
// null and ListenButtonClick returns at once.
TConditionsForm::TConditionsForm(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("ConditionsForm"));
    setWindowTitle(QStringLiteral("Band Conditions"));
    setAccessibleName(QStringLiteral("Band Conditions"));
    form_ = qobject_cast<TForm1*>(parent);
    // Lets a Listen in progress stop once the main window has closed.
    if (form_) connect(form_, &TForm1::Closed, this, [this] { mainClosed_ = true; });

    UseConditionsBox = new QCheckBox(QStringLiteral("&Use band conditions"), this);
    UseConditionsBox->setObjectName(QStringLiteral("UseConditionsBox"));
    UseConditionsBox->setAccessibleName(QStringLiteral("Use band conditions"));
    UseConditionsBox->setToolTip(QStringLiteral("Send Text and the drill sound through these conditions"));

    // QSpinBox shows the special text at its minimum, and that minimum is NoNoiseValue.
    SnrSpin = Spin(this, "SnrSpin", NoNoiseValue, static_cast<int>(MaxSnrDb), " dB");
    SnrSpin->setSpecialValueText(QString::fromUtf8(NoNoiseText));
    BandwidthSpin = Spin(this, "BandwidthSpin", MinBandwidthHz, MaxBandwidthHz, " Hz");
    BandwidthSpin->setSingleStep(BandwidthStep);
    QsbCombo = Choice(this, "QsbCombo", {FadingCaptions[0], FadingCaptions[1], FadingCaptions[2], FadingCaptions[3]});
    QrnCombo = Choice(this, "QrnCombo", {StaticCaptions[0], StaticCaptions[1], StaticCaptions[2]});
    QrmSpin = Spin(this, "QrmSpin", 0, MaxOtherStations);
    FistCombo = Choice(this, "FistCombo", {FistCaptions[0], FistCaptions[1], FistCaptions[2]});
    JitterSpin = Spin(this, "JitterSpin", 0, static_cast<int>(MaxJitterPercent), " % of a dit");
    // A QDoubleSpinBox with no decimals, because a QSpinBox holds only an int, which cannot reach
    // LargestSeed.
    SeedSpin = new QDoubleSpinBox(this);
    SeedSpin->setObjectName(QStringLiteral("SeedSpin"));
    SeedSpin->setDecimals(0);
    SeedSpin->setRange(0, LargestSeed);

    auto* form = new QFormLayout;
    Row(form, SnrSpin, "&Signal to noise",
        "How much louder the signal is than the hiss: 30 dB is nearly clean, 0 dB as loud as the noise, "
        "-10 dB buried in it");
    Row(form, BandwidthSpin, "&Bandwidth",
        "How wide the receiver listens around the tone: a narrow filter lets in less noise and fewer "
        "other stations");
    Row(form, QsbCombo, "&Fading (QSB)",
        "The signal slowly or quickly getting weaker and stronger; Flutter is the rough sound of an auroral path");
    Row(form, QrnCombo, "S&tatic (QRN)", "Clicks and crashes of lightning");
    Row(form, QrmSpin, "&Other stations (QRM)", "How many other stations send close to your signal's pitch");
    Row(form, FistCombo, "Fis&t",
        "Who keys: a keyer is exact; on a bug only the dits are exact; with a straight key every element is by hand");
    Row(form, JitterSpin, "&Jitter", "How far each hand-made element strays from its right length");
    Row(form, SeedSpin, "S&eed", "The same seed and settings give the same sound, as kelvo-render --seed does");

    ListenButton = new QPushButton(QStringLiteral("&Listen"), this);
    ListenButton->setObjectName(QStringLiteral("ListenButton"));
    ListenButton->setAccessibleName(QStringLiteral("Listen"));
    ListenButton->setToolTip(QStringLiteral("Play ten seconds of CQ CQ DE with these conditions"));
    LastSeedLabel = new QLabel(this);
    LastSeedLabel->setObjectName(QStringLiteral("LastSeedLabel"));
    LastSeedLabel->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(UseConditionsBox);
    layout->addLayout(form);
    layout->addWidget(ListenButton);
    layout->addWidget(LastSeedLabel);

    // The saved settings; a missing file leaves the defaults.
    const std::filesystem::path file = SettingsFile();
    std::error_code error;
    // The error_code overload of exists does not throw, so a path that cannot be checked counts as
    // missing. No control is connected yet, so loading writes nothing back.
    SetConditions(std::filesystem::exists(file, error) ? ParseConditionsFile(ReadTextLines(file)) : BandConditions{});

    // One handler serves every control: any change saves all of the settings at once.
    const auto changed = Guard([this] { SettingChange(); });
    connect(UseConditionsBox, &QCheckBox::toggled, this, changed);
    for (QSpinBox* box : {SnrSpin, BandwidthSpin, QrmSpin, JitterSpin}) connect(box, &QSpinBox::valueChanged, this, changed);
    for (QComboBox* box : {QsbCombo, QrnCombo, FistCombo})
        connect(box, &QComboBox::currentIndexChanged, this, changed);
    connect(SeedSpin, &QDoubleSpinBox::valueChanged, this, changed);
    connect(ListenButton, &QPushButton::clicked, this, Guard([this] { ListenButtonClick(); }));
}

TConditionsForm::~TConditionsForm() = default;

BandConditions TConditionsForm::Conditions() const {
    BandConditions c;
    // A box showing "No noise" leaves SnrDb empty, so the receiver adds no hiss.
    if (SnrSpin->value() != NoNoiseValue) c.SnrDb = SnrSpin->value();
    c.BandwidthHz = BandwidthSpin->value();
    c.Qsb = static_cast<Fading>(QsbCombo->currentIndex());
    c.Qrn = static_cast<Static>(QrnCombo->currentIndex());
    c.Qrm = QrmSpin->value();
    c.Keying = static_cast<Fist>(FistCombo->currentIndex());
    c.JitterPercent = JitterSpin->value();
    // The spin box holds a whole number no greater than LargestSeed, so the cast keeps it exactly.
    c.Seed = static_cast<std::uint32_t>(SeedSpin->value());
    return c;
}

// loading_ keeps SettingChange from saving a half-set mix as each control changes. nextSeed_ is
// set afterwards, so the next send takes the loaded seed. An SNR of 12.6 dB is shown as 13.
void TConditionsForm::SetConditions(const BandConditions& c) {
    loading_ = true;
    SnrSpin->setValue(c.SnrDb ? static_cast<int>(std::lround(*c.SnrDb)) : NoNoiseValue);
    BandwidthSpin->setValue(c.BandwidthHz);
    QsbCombo->setCurrentIndex(static_cast<int>(c.Qsb));
    QrnCombo->setCurrentIndex(static_cast<int>(c.Qrn));
    QrmSpin->setValue(c.Qrm);
    FistCombo->setCurrentIndex(static_cast<int>(c.Keying));
    JitterSpin->setValue(static_cast<int>(std::lround(c.JitterPercent)));
    SeedSpin->setValue(c.Seed);
    loading_ = false;
    nextSeed_ = c.Seed;
}

bool TConditionsForm::InUse() const { return UseConditionsBox->isChecked(); }

// Ticking the box or changing the seed starts the count of seeds again.
void TConditionsForm::SettingChange() {
    // Any control's change sets nextSeed_ back to the seed shown, not only a change of the seed
    // itself.
    if (loading_) return;
    nextSeed_ = static_cast<std::uint32_t>(SeedSpin->value());
    Save();
}

void TConditionsForm::Save() const {
    // Conditions does not include the "Use" box, so the tick is never written to the file.
    WriteTextLines(SettingsFile(), ConditionsFileLines(Conditions()));
}

void TConditionsForm::CheckFits(double toneHz, int sampRate) const {
    const BandConditions c = Conditions();
    // Nothing is checked while the box is unticked or while the conditions leave the sound
    // unchanged.
    if (!InUse() || !c.ChangesSound()) return;
    const std::string problem = BandwidthProblem(c.BandwidthHz, toneHz, sampRate);
    if (!problem.empty()) throw std::invalid_argument("Band Conditions: " + problem);
}

TReceiver* TConditionsForm::BeginSend(const ReceiverSetup& setup, const TCodeTable& code) {
    // While a receiver is active, a nested send gets none: it sounds clean and does not move the
    // seed.
    if (!InUse() || active_) return nullptr;
    BandConditions c = Conditions();
    if (!c.Any()) return nullptr;
    // Throws before active_ is set, so a refused send leaves no receiver and the seed unchanged.
    CheckFits(setup.ToneHz, setup.SampRate);
    // With 7 shown, sends take 7, 8, 9 and so on until a setting changes.
    c.Seed = nextSeed_;
    active_ = std::make_unique<TReceiver>(c, c.Seed, setup, code);
    LastSeedLabel->setText(QStringLiteral("Last send: seed %1").arg(c.Seed));
    // Unsigned wrap-around: 4294967295 is followed by 0.
    ++nextSeed_;  // round past 32 bits, as kelvo-render's chapters do
    // EndSend enables the button again, unless a Listen is itself running.
    ListenButton->setEnabled(false);
    return active_.get();
}

void TConditionsForm::EndSend() noexcept {
    active_.reset();
    if (!listening_) ListenButton->setEnabled(true);
}

void TConditionsForm::ListenButtonClick() {
    // Does nothing without a main window, while a Listen is already playing, or while a send holds
    // a receiver.
    if (!form_ || listening_ || active_) return;
    TForm1& form = *form_;
    const ReceiverSetup setup = SendSetup(form);
    const BandConditions c = Conditions();
    // Takes the seed shown, not nextSeed_, so Listen neither uses up nor moves the seeds of the
    // sends.
    TReceiver receiver(c, c.Seed, setup, form.Code);
    const std::size_t total = static_cast<std::size_t>(ListenSeconds) * setup.SampRate;
    std::vector<std::int16_t> sound;
    sound.reserve(total);
    // Passed by reference to every ShapeNote call of this render, so its value carries from one
    // note to the next.
    double rampStep = 0;
    const double riseMs = form.SpinEdit2->value();
    const auto play = [&](double frequency, double duration, double amplitude) {
        ShapeNote(form.WaveTable, setup.SampRate, riseMs, frequency, duration, amplitude, rampStep, [&](std::int16_t s) {
            // Samples past `total` are dropped, so the buffer stops at exactly ten seconds, even
            // in the middle of a note.
            if (sound.size() < total) sound.push_back(receiver.Process(s));
        });
    };
    // Each keyed element gets the fist's length; the lead-in goes through `play` directly and
    // keeps its exact length.
    const auto byHand = [&](double frequency, double duration, double amplitude) {
        play(frequency, receiver.KeyedLength(duration, amplitude, form.Timing.DitTime), amplitude);
    };
    PlayLeadIn(form.Timing, form.ToneFreq, play);
    // The condition is tested only between whole passes, so a pass that overruns is still keyed in
    // full, and `play` discards the excess.
    for (const std::string_view text = ListenText; sound.size() < total;)
        for (const char ch : text) KeyCharacter(static_cast<unsigned char>(ch), form.Code, form.Timing, form.ToneFreq, byHand, [] {});

    // Plays as a send does, one sample at a time with events in between; closing the main
    // window ends it.
    struct Listening {
        // The destructor runs on the early return and on a throw alike. It re-enables the button
        // only when no send holds a receiver, since BeginSend has disabled it for that send.
        TConditionsForm& f;
        explicit Listening(TConditionsForm& form) : f(form) {
            f.listening_ = true;
            f.ListenButton->setEnabled(false);
        }
        ~Listening() {
            f.listening_ = false;
            if (!f.active_) f.ListenButton->setEnabled(true);
        }
    } listening(*this);
    // The whole render is done before the first sample is played.
    for (const std::int16_t s : sound) {
        form.OutSound1.PutSample({s, s});
        ProcessMessages();
        // When the main window has closed, the rest of the buffer is not played and the sound is
        // not flushed.
        if (mainClosed_) return;
    }
    form.OutSound1.Flush();
}

// A null form, or a BeginSend that refuses, leaves receiver_ null.
TConditionedSend::TConditionedSend(TConditionsForm* form, const ReceiverSetup& setup, const TCodeTable& code)
    : form_(form), receiver_(form ? form->BeginSend(setup, code) : nullptr) {}

TConditionedSend::~TConditionedSend() {
    // Only a send that got a receiver ends it, so a send that got none never clears another send's
    // active receiver.
    if (receiver_) form_->EndSend();
}

ReceiverSetup SendSetup(const TForm1& form) {
    // Reads the form's values afresh at each call, so a send uses the tone and speeds set just
    // before it starts.
    return MakeReceiverSetup(form.OutSound1.SampRate(), form.ToneFreq, form.CodeSpeed, form.CharSpeed, form.WaveTable);
}

}  // namespace kelvo
