#pragma once
// The practice windows of the Advanced menu: "Key Practice", "Band Conditions" and "Call Signs
// and Words". Each is made on first use as a window of its own, a child of the main window, and
// shown in front. The main window knows them only through the two functions below: it adds the
// items while it builds its menu, and its sends and drill turns ask for the band conditions.
class QMenu;

namespace kelvo {

class TForm1;
class TConditionsForm;

// Adds the three items at the end of `menu`, each opening its window.
void AddPracticeMenu(TForm1& form, QMenu* menu);

// The Band Conditions window once it has been opened, else null (then nothing goes through
// band conditions).
TConditionsForm* BandConditionsOf(const TForm1& form);

}  // namespace kelvo
