#pragma once
// The "Call Signs and Words" window: the head-copy trainers. It draws an attempt's items, keys
// each at the attempt's speed through the main window's sound, takes the learner's answers,
// shows the running score and the results, and on the last answer adds the attempt to the
// history. The rules and scoring live in trainers/; this window only wires controls to them.
//
// An attempt runs inside the click on "Start" the way a send runs inside "Send Text": the
// synthesizer processes events after every sample, so answers, F6, "Stop" and closing the window
// are handled while an item sounds. An answer, F6 or Stop cuts the item sounding short at its
// next note; nothing more is keyed once the window is closed.
#include "keying/code_table.h"
#include "trainers/attempt.h"
#include "trainers/call_sign_generator.h"
#include "ui/side/first_show.h"

#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTableWidget;

namespace kelvo {

// What band conditions do to one item while it plays: the receiver it sounds through lives as
// long as this object, and the fist gives each note its length.
class TItemConditions {
public:
    virtual ~TItemConditions() = default;
    virtual double Length(double duration, double amplitude, double ditTime) const = 0;
};

// The sound the trainers key their items with: the main window's device, at its pitch and rise
// time. This is the one way the trainers' notes reach the sound; while the band conditions' box
// is ticked, each item goes through them (BeginItem), around PlayNote.
struct TTrainerSound {
    // One mark or silence (frequency in hertz, duration in seconds, amplitude); processes pending
    // events after every sample, and throws EAbort once the main window is closed.
    std::function<void(double frequency, double duration, double amplitude)> PlayNote;
    // Completes the partly filled sound buffer, so an item is heard to its end.
    std::function<void()> Flush;
    // The main window's tone frequency, read afresh at every note.
    const double* ToneFreq = nullptr;
    const TCodeTable* Code = nullptr;
    // The band conditions of one item at `wpm`, or none: the item then sounds clean.
    std::function<std::unique_ptr<TItemConditions>(double wpm)> BeginItem;
};

inline constexpr int CallSignsDesignWidth = 640;
inline constexpr int CallSignsDesignHeight = 600;

class TCallSignsForm : public QWidget {
    Q_OBJECT
public:
    // With a parent it is still a window of its own, kept and destroyed with the parent.
    TCallSignsForm(TTrainerSound sound, QWidget* parent = nullptr);
    ~TCallSignsForm() override;
    TCallSignsForm(const TCallSignsForm&) = delete;
    TCallSignsForm& operator=(const TCallSignsForm&) = delete;

    // ---- handlers ----
    void TrainerChange();
    void StartSpeedChange();
    void LoadListButtonClick();
    void StartButtonClick();
    void StopButtonClick();
    void AnswerEditReturn();
    void RepeatButtonClick();  // F6

    // The attempt running or last run; nothing before the first Start.
    const TTrainerAttempt* Attempt() const { return attempt_.get(); }
    // An attempt is running and its current item has been keyed to its end: the window waits
    // for the answer.
    bool WaitingForAnswer() const;
    // Seeds the random source of the next attempts (tests replay them).
    void SetSeed(std::uint32_t seed);

    // ---- controls (objectName = the member's name) ----
    QGroupBox* TrainerBox = nullptr;
    QRadioButton* CallSignsRadio = nullptr;
    QRadioButton* WordsRadio = nullptr;
    QComboBox* SourceBox = nullptr;
    QPushButton* LoadListButton = nullptr;
    QSpinBox* StartSpeedEdit = nullptr;
    QLabel* StartSpeedWpmLabel = nullptr;
    QPushButton* StartButton = nullptr;
    QPushButton* StopButton = nullptr;
    QPushButton* RepeatButton = nullptr;
    QLineEdit* AnswerEdit = nullptr;
    QLabel* ScoreLine = nullptr;
    QLabel* BestLabel = nullptr;
    QLabel* CelebrationLabel = nullptr;
    QTableWidget* ResultsTable = nullptr;

signals:
    // A finished attempt was added to the history file.
    void AttemptRecorded();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TTrainerKind Kind() const;
    // The attempt's items from the chosen source, and the source's name for the record.
    std::vector<std::string> DrawAttemptItems(std::string& sourceName);
    // Keys the current item once; stops early when the request it serves is outdated.
    void PlayCurrentItem();
    void ShowScoreLine();
    void AddResultRow(const TItemResult& result);
    void FinishAttempt();
    // Ends a running attempt without a record.
    void EndAttempt();
    void SetRunning(bool running);
    void ShowBestScore();

    TTrainerSound sound_;
    TRandomSource random_;
    std::optional<TCallSignGenerator> generator_;
    std::unique_ptr<TTrainerAttempt> attempt_;
    std::string sourceName_;
    std::chrono::steady_clock::time_point started_{};
    // The loaded list and its file name, while a file is the source.
    std::vector<std::string> fileItems_;
    QString fileName_;
    bool running_ = false;
    bool playing_ = false;
    // Each answer and F6 asks for the item to be keyed; the loop keys when these differ, and a
    // note of an older request is not played.
    unsigned requested_ = 0;
    unsigned played_ = 0;
    CentreOnFirstShow centre_;
};

}  // namespace kelvo
