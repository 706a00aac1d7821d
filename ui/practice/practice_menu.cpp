#include "ui/practice/practice_menu.h"

#include "platform/convert.h"
#include "platform/guard.h"
#include "ui/main/form1.h"
#include "ui/main/menu_item.h"
#include "ui/practice/call_signs_window.h"
#include "ui/practice/conditions_window.h"
#include "ui/practice/key_practice_window.h"
#include "ui/side/first_show.h"
#include "ui/side/progress_window.h"

#include <QAction>
#include <QLocale>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSpinBox>

#include <algorithm>
#include <memory>
#include <utility>

namespace kelvo {

namespace {

// A practice window is a direct child of the main window, one of each kind.
template <class Window>
Window* Existing(const TForm1& form) {
    return form.findChild<Window*>(QString(), Qt::FindDirectChildrenOnly);
}

// Opens with the main window's pitch, rise time, waveform, text and drill characters as they
// are now.
void OpenKeyPractice(TForm1& form) {
    TKeyPracticeForm* window = Existing<TKeyPracticeForm>(form);
    if (!window) window = new TKeyPracticeForm(&form);
    TKeyPracticeContext context;
    context.Frequency = form.ToneFreq;
    context.RiseMs = StrToFloat(form.SpinEdit2->text().toStdString(), QLocale().decimalPoint().at(0).toLatin1());
    context.Table = form.WaveTable;
    context.MainText = TForm1::MemoText(form.Memo1).toStdString();
    const int inUse = std::clamp(form.Drill.CharsInUse, 0, static_cast<int>(form.Drill.DrillOrder.size()));
    context.DrillChars = form.Drill.DrillOrder.substr(0, static_cast<std::size_t>(inUse));
    context.CodeWpm = form.CodeSpeed;
    context.CharWpm = form.CharSpeed;
    window->SetContext(context);
    ShowInFront(window, "key practice");
}

// Made on first use, which reads its settings file; shown again as it was left.
void OpenBandConditions(TForm1& form) {
    TConditionsForm* window = Existing<TConditionsForm>(form);
    if (!window) window = new TConditionsForm(&form);
    ShowInFront(window, "band conditions");
}

// What band conditions do to one item of the trainers, for as long as it plays.
class ItemThroughBand : public TItemConditions {
public:
    ItemThroughBand(TConditionsForm* window, const ReceiverSetup& setup, const TCodeTable& code)
        : send_(window, setup, code) {}
    double Length(double duration, double amplitude, double ditTime) const override {
        return send_.Length(duration, amplitude, ditTime);
    }

private:
    TConditionedSend send_;
};

// The trainers key through the main window's sound device, at its pitch and rise time; an
// attempt they finish redraws an open Progress window, and closing the main window ends theirs.
void OpenCallSigns(TForm1& form) {
    TCallSignsForm* window = Existing<TCallSignsForm>(form);
    if (!window) {
        TTrainerSound sound;
        sound.PlayNote = [&form](double frequency, double duration, double amplitude) {
            form.PlayNote(frequency, duration, amplitude);
        };
        sound.Flush = [&form] { form.OutSound1.Flush(); };
        sound.ToneFreq = &form.ToneFreq;
        sound.Code = &form.Code;
        // Through the band conditions while their box is ticked, at the item's own speed.
        sound.BeginItem = [&form](double wpm) -> std::unique_ptr<TItemConditions> {
            TConditionsForm* band = BandConditionsOf(form);
            if (!band) return nullptr;
            band->CheckFits(form.ToneFreq, form.OutSound1.SampRate());
            return std::make_unique<ItemThroughBand>(
                band, MakeReceiverSetup(form.OutSound1.SampRate(), form.ToneFreq, wpm, wpm, form.WaveTable), form.Code);
        };
        window = new TCallSignsForm(std::move(sound), &form);
        QObject::connect(window, &TCallSignsForm::AttemptRecorded, &form, Guard([&form] {
                             if (form.ProgressForm && form.ProgressForm->isVisible()) form.ProgressForm->Reload();
                         }));
        QObject::connect(&form, &TForm1::Closed, window, &QWidget::close);
    }
    ShowInFront(window, "call signs and words");
}

void AddItem(TForm1& form, QMenu* menu, const char* name, const char* caption, const char* hint,
             void (*open)(TForm1&)) {
    QAction* action = AddMenuItem(menu, name, caption, hint);
    QObject::connect(action, &QAction::triggered, &form, Guard([&form, open] { open(form); }));
}

}  // namespace

void AddPracticeMenu(TForm1& form, QMenu* menu) {
    AddItem(form, menu, "KeyPractice1", "Key Practice", "Key Morse, hear it and see it decoded", OpenKeyPractice);
    AddItem(form, menu, "BandConditions1", "Band Conditions",
            "Hear the Morse through noise, fading, static, other stations and a human fist", OpenBandConditions);
    AddItem(form, menu, "CallSigns1", "Call Signs and Words", "Copy call signs and words at a speed that follows you",
            OpenCallSigns);
}

TConditionsForm* BandConditionsOf(const TForm1& form) { return Existing<TConditionsForm>(form); }

}  // namespace kelvo
