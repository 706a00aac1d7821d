#pragma once
// Side windows open in the middle of the screen the first time they are shown, and stay where
// the user (or the program) put them afterwards. A menu command shows its window in front.
#include <QWidget>

namespace kelvo {

class CentreOnFirstShow {
public:
    // Call from the window's showEvent.
    void Shown(QWidget* window);

private:
    bool done_ = false;
};

// Shows `window` and brings it to the front; `what` names it in the error when it was never made.
void ShowInFront(QWidget* window, const char* what);

}  // namespace kelvo
