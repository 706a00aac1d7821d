#pragma once
// The Key Practice window: the learner keys Morse with the keyboard (Left Ctrl or "[" the dit
// paddle and straight key, Right Ctrl or "]" the dah paddle) or the mouse on the "Key" area
// (left button dit, right button dah), hears the side tone at once, and sees the keying decoded.
// "Send the text" lines the decoded text up with a shown text; the fist report tells how even
// the timing is. Every exercise with a character keyed goes into the history file.
//
// The keyer and the side tone run in the audio callback (audio/side_tone_stream.h); this window
// only posts key messages, polls the key's edges into the decoder on a timer and shows the result.
// Its sound is opened when the window is shown and stopped when it is hidden or closed.
#include <QWidget>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "keyer/fist_report.h"
#include "keyer/morse_decoder.h"
#include "keyer/paddle_keyer.h"
#include "keying/wave_table.h"
#include "ui/side/first_show.h"

class QCheckBox;
class QChartView;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTextEdit;
class QTimer;

namespace kelvo {

class TSideToneStream;
class TEchoPanel;

// What the window takes from the main window each time it is opened.
struct TKeyPracticeContext {
    double Frequency = 700;
    double RiseMs = 5;
    TWaveTable Table{};
    std::string MainText;     // the main window's text box
    std::string DrillChars;   // the drill's characters in use
    double CodeWpm = 20;      // the main window's code speed (overall, with Farnsworth spacing)
    double CharWpm = 20;      // its character speed; at or below the code speed: no Farnsworth
};

inline constexpr int KeyPracticeDesignWidth = 760;
inline constexpr int KeyPracticeDesignHeight = 820;
// Silence after the last character that ends a "Send the text" exercise.
inline constexpr double ExerciseEndSeconds = 2;
inline constexpr int KeyPollMs = 20;
// While the side tone rests nothing is keyed or decoded: the window looks in now and then only
// for a device that went away. A key wakes it at once.
inline constexpr int RestingPollMs = 250;

// The "Exercise" box's entries and the text choices of "Send the text".
inline constexpr const char* FreeKeyingText = "Free keying";
inline constexpr const char* SendTheTextText = "Send the text";
inline constexpr const char* MainTextChoice = "The main window's text";
inline constexpr const char* PracticeTextChoice = "Practice text number";
inline constexpr const char* GroupsChoice = "Random groups of the drill's characters";

class TKeyPracticeForm : public QWidget {
    Q_OBJECT
public:
    explicit TKeyPracticeForm(QWidget* parent = nullptr);
    ~TKeyPracticeForm() override;
    TKeyPracticeForm(const TKeyPracticeForm&) = delete;
    TKeyPracticeForm& operator=(const TKeyPracticeForm&) = delete;

    // Takes the main window's settings and text; the sound opens when the window is shown.
    void SetContext(const TKeyPracticeContext& context);

    // A contact of the dit (false) or dah (true) paddle, as the keys and the mouse give it;
    // `ageNs`: how long ago it happened.
    void KeyContact(bool dah, bool closed, std::int64_t ageNs = 0);
    // Moves the key's edges into the decoder and updates what is shown (the timer's work).
    void PollKeyer();

    void ClearClick();
    void DoneClick();
    void FistReportClick();
    // Starts the chosen exercise afresh: a new text for "Send the text".
    void ExerciseChange();

    // The side tone's stream while the window is shown.
    TSideToneStream* Stream() const { return stream_.get(); }
    const TMorseDecoder& Decoder() const { return *decoder_; }
    const TFistReport& LastFist() const { return fist_; }
    // The shown text of "Send the text", as compared.
    const std::string& ShownText() const { return shown_; }

    QComboBox* KeyModeBox = nullptr;       // "Key mode"
    QSpinBox* KeyerSpeedBox = nullptr;     // "Keyer speed"
    QCheckBox* SwapPaddlesBox = nullptr;   // "Swap paddles"
    QWidget* KeyArea = nullptr;            // "Key"
    QLabel* SideToneLine = nullptr;        // the window's own line: the side tone, a held key
    QLabel* YourSpeedLabel = nullptr;      // "Your speed"
    QComboBox* ExerciseBox = nullptr;      // "Exercise"
    QComboBox* TextChoiceBox = nullptr;
    QSpinBox* PracticeNumberBox = nullptr;
    QPushButton* DoneButton = nullptr;     // "Done"
    QTextEdit* ShownTextBox = nullptr;     // the text to key, marked after the exercise
    QLabel* AlignmentLabel = nullptr;      // the counts
    QPlainTextEdit* DecodedText = nullptr; // "Decoded text"
    QPushButton* ClearButton = nullptr;    // "Clear"
    QPushButton* FistReportButton = nullptr;  // "Fist report"
    QChartView* FistChart = nullptr;
    QPlainTextEdit* FistText = nullptr;    // the report as text
    TEchoPanel* Echo = nullptr;            // the "Echo" exercise's settings and status

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void OpenSound();
    void CloseSound();
    void ShowDecoded();
    void ShowFist();
    void DrawFistChart();
    void ShowLine();
    // Ends the exercise under way: the alignment, the report and the record.
    void EndExercise();
    void NewText();
    std::string ChosenText();
    bool SendingText() const;
    bool Echoing() const;
    std::int64_t EventAgeNs(unsigned long timestampMs);

    TKeyPracticeContext context_;
    std::unique_ptr<TSideToneStream> stream_;
    std::unique_ptr<TMorseDecoder> decoder_;
    std::string shownText_;  // the decoded text in the box, to skip rewriting it
    TFistReport fist_;
    std::string shown_;
    QTimer* timer_ = nullptr;
    bool contacts_[2] = {false, false};
    int charsAtEnd_ = 0;  // characters decoded when the exercise last ended
    std::optional<std::chrono::steady_clock::time_point> started_;
    std::int64_t lastUp_ = 0;
    bool keyDown_ = false;
    std::optional<std::int64_t> timestampOffsetNs_;
    CentreOnFirstShow centre_;
};

}  // namespace kelvo
