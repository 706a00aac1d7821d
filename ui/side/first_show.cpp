/*
 * Centres a side window on its screen's usable area once, at its first show, and brings a window
 * to the front for a menu command.
 */
#include "ui/side/first_show.h"

#include <QScreen>

#include <stdexcept>
#include <string>

namespace kelvo {

void CentreOnFirstShow::Shown(QWidget* window) {
    // done_ is set before the screen check, so a window with no screen is never centred later.
    if (done_) return;
    done_ = true;
    if (const QScreen* screen = window->screen()) {
        QRect frame = window->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        window->move(frame.topLeft());
    }
}

void ShowInFront(QWidget* window, const char* what) {
    if (!window) throw std::logic_error(std::string("The ") + what + " window was not created.");
    window->show();
    window->raise();
    window->activateWindow();
}

}  // namespace kelvo
