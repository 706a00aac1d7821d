#pragma once
// The Band Conditions window: the receiver model's settings, "Use band conditions" (off at every
// start) and "Listen", which plays ten seconds of "CQ CQ DE" through the current conditions.
// Non-modal; the settings are read from "Kelvoconditions.txt" when the window is first made and
// written there at every change.
//
// While the box is ticked, each send and each drill turn of the main window builds a receiver
// here (TConditionedSend) with the next seed: the first send after the box is ticked or the seed
// is changed takes the seed shown, the next one seed + 1, and so on, as kelvo-render's chapters
// do. A change made here during a send applies from the next one; the main window's tone changed
// during a send retunes the send's receiver at the next note (PlayNote), so the band stays
// around the pitch that is keyed.
#include "conditions/band_conditions.h"
#include "conditions/receiver.h"
#include "ui/side/first_show.h"

#include <QWidget>

#include <cstdint>
#include <memory>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace kelvo {

class TForm1;

class TConditionsForm : public QWidget {
    Q_OBJECT
public:
    // With a parent it is still a window of its own, kept and destroyed with the parent.
    explicit TConditionsForm(QWidget* parent = nullptr);
    ~TConditionsForm() override;
    TConditionsForm(const TConditionsForm&) = delete;
    TConditionsForm& operator=(const TConditionsForm&) = delete;

    // The settings the controls show.
    BandConditions Conditions() const;
    void SetConditions(const BandConditions& conditions);
    bool InUse() const;

    // The receiver of the send now going on, or null.
    TReceiver* Active() const noexcept { return active_.get(); }
    // Throws when the ticked conditions cannot be heard around this tone at this rate.
    void CheckFits(double toneHz, int sampRate) const;

    // Plays ten seconds of "CQ CQ DE" through the shown conditions on the main window's sound.
    void ListenButtonClick();
    void SettingChange();

    QCheckBox* UseConditionsBox = nullptr;
    QSpinBox* SnrSpin = nullptr;
    QSpinBox* BandwidthSpin = nullptr;
    QComboBox* QsbCombo = nullptr;
    QComboBox* QrnCombo = nullptr;
    QSpinBox* QrmSpin = nullptr;
    QComboBox* FistCombo = nullptr;
    QSpinBox* JitterSpin = nullptr;
    QDoubleSpinBox* SeedSpin = nullptr;
    QPushButton* ListenButton = nullptr;
    QLabel* LastSeedLabel = nullptr;

private:
    friend class TConditionedSend;
    // Builds the receiver of a send, or none when the box is not ticked.
    TReceiver* BeginSend(const ReceiverSetup& setup, const TCodeTable& code);
    void EndSend() noexcept;
    void Save() const;

    std::unique_ptr<TReceiver> active_;
    std::uint32_t nextSeed_ = DefaultSeed;
    bool loading_ = false;
    bool listening_ = false;
    bool mainClosed_ = false;
    TForm1* form_ = nullptr;
    CentreOnFirstShow centre_;
};

// A send or drill turn through the band conditions, for as long as it lives. `form` may be null
// (the window was never opened): then there is no receiver.
class TConditionedSend {
public:
    TConditionedSend(TConditionsForm* form, const ReceiverSetup& setup, const TCodeTable& code);
    ~TConditionedSend();
    TConditionedSend(const TConditionedSend&) = delete;
    TConditionedSend& operator=(const TConditionedSend&) = delete;

    TReceiver* Receiver() const noexcept { return receiver_; }
    // The length the fist gives a note.
    double Length(double duration, double amplitude, double ditTime) const noexcept {
        return receiver_ ? receiver_->KeyedLength(duration, amplitude, ditTime) : duration;
    }

private:
    TConditionsForm* form_;
    TReceiver* receiver_ = nullptr;
};

// The setup of the main window's sends as they are now: its tone, speeds, waveform and rate.
ReceiverSetup SendSetup(const TForm1& form);

}  // namespace kelvo
