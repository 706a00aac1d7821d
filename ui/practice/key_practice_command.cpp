// The Advanced menu's "Key Practice": opens the window with the main window's pitch, rise time,
// waveform, text and drill characters as they are now.
#include "ui/main/form1.h"
#include "ui/practice/key_practice_window.h"

#include "platform/convert.h"

#include <QLocale>
#include <QPlainTextEdit>
#include <QSpinBox>

#include <algorithm>

namespace kelvo {

void TForm1::KeyPractice1Click() {
    if (!KeyPracticeForm) KeyPracticeForm = new TKeyPracticeForm(this);
    TKeyPracticeContext context;
    context.Frequency = ToneFreq;
    context.RiseMs = StrToFloat(SpinEdit2->text().toStdString(), QLocale().decimalPoint().at(0).toLatin1());
    context.Table = WaveTable;
    context.MainText = MemoText(Memo1).toStdString();
    const int inUse = std::clamp(Drill.CharsInUse, 0, static_cast<int>(Drill.DrillOrder.size()));
    context.DrillChars = Drill.DrillOrder.substr(0, static_cast<std::size_t>(inUse));
    context.CodeWpm = CodeSpeed;
    context.CharWpm = CharSpeed;
    KeyPracticeForm->SetContext(context);
    KeyPracticeForm->show();
    KeyPracticeForm->raise();
    KeyPracticeForm->activateWindow();
}

}  // namespace kelvo
