#pragma once
// The echo exercise's part of the Key Practice window: its settings, "Start echo" and "Stop echo",
// the item after each answer and the status line. The rules are TEchoExercise's; this panel feeds
// it the key's edges from the window's poll, plays what it says through the side tone stream, and
// shows and announces its results. At the stop (the button, the window closed, the exercise
// changed) it silences Kelvo's marks and puts the exercise on record.
#include <QWidget>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "keyer/echo_exercise.h"
#include "keyer/echo_items.h"
#include "keyer/keying_script.h"
#include "platform/random_source.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace kelvo {

class TSideToneStream;

inline constexpr const char* EchoExerciseText = "Echo";
inline constexpr const char* EchoReadyText = "Press Start echo: Kelvo sends, you key it back.";
inline constexpr const char* EchoListenText = "Listen.";
inline constexpr const char* EchoKeyText = "Key it back.";

class TEchoPanel : public QWidget {
    Q_OBJECT
public:
    explicit TEchoPanel(QWidget* parent = nullptr);
    ~TEchoPanel() override;

    // The main window's speeds and drill characters, as the window was opened.
    void SetContext(double charWpm, double overallWpm, const std::string& drillChars);
    // The stream that plays and times everything; nullptr while the window's sound is closed.
    void Attach(TSideToneStream* stream);

    // From the window's poll: the key's edges in order, then the present sample.
    void Edge(const TKeyEdge& edge);
    void Advance(std::int64_t now);

    // Throws ENoEchoItems or EFileError when the source has nothing to echo.
    void StartClick();
    // Stops the exercise under way (if any): Kelvo falls silent, the summary is shown and the
    // exercise goes on record when an item was played.
    void StopClick();
    bool Running() const { return exercise_ != nullptr; }
    const TEchoExercise* Exercise() const { return exercise_.get(); }
    // The random source of the items, so tests can seed it.
    TRandomSource& Random() { return random_; }

    QComboBox* EchoSourceBox = nullptr;       // "Echo source"
    QSpinBox* GroupSizeBox = nullptr;         // "Group size"
    QLineEdit* EchoFileEdit = nullptr;        // "Echo file"
    QPushButton* EchoFileButton = nullptr;    // "Choose file"
    QDoubleSpinBox* ThinkTimeBox = nullptr;   // "Think time"
    QSpinBox* RepeatsBox = nullptr;           // "Repeats"
    QCheckBox* AdaptiveBox = nullptr;         // "Adaptive speed"
    QSpinBox* EchoSpeedMaxBox = nullptr;      // "Echo speed max"
    QPushButton* StartEchoButton = nullptr;   // "Start echo"
    QPushButton* StopEchoButton = nullptr;    // "Stop echo"
    QLabel* EchoItemLabel = nullptr;          // "Echo item": the item, after the answer only
    QLabel* EchoStatusLine = nullptr;         // "Echo status"

private:
    TEchoItems MakeItems();
    void Flush();
    void ShowStatus();
    void SetLabel(QLabel* label, const QString& text);
    void SourceChange();

    TSideToneStream* stream_ = nullptr;
    std::unique_ptr<TEchoExercise> exercise_;
    std::optional<TEchoItems> items_;
    TRandomSource random_;
    TEchoSource source_ = TEchoSource::DrillChars;
    double charWpm_ = 20;
    double overallWpm_ = 20;
    std::string drillChars_;
    std::uint32_t generation_ = 1;
    std::chrono::steady_clock::time_point started_;
    TEchoExercise::TPhase shownPhase_ = TEchoExercise::TPhase::Idle;
};

}  // namespace kelvo
