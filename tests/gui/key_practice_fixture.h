#pragma once
// What the Key Practice window's tests share: the main window's rig, a capture device for the
// side tone that the test pumps frame by frame, and the window opened from the menu with the
// keyboard on its key area.
#include "gui_fixture.h"

#include "audio/side_tone_capture.h"
#include "audio/side_tone_stream.h"
#include "ui/main/form1.h"
#include "ui/practice/key_practice_window.h"

#include <QApplication>

#include <memory>

namespace kelvo::test {

// Frames a second of the side tone's capture device.
inline constexpr int SideToneRate = 8000;

class KeyPracticeFixture : public WindowFixture {
protected:
    // From a test's init(): the side tone's device is chosen before the main window is made.
    void StartFixture() {
        side = std::make_shared<TSideToneCapture>(SideToneRate);
        SetSideToneBackend(side);
        WindowFixture::StartFixture();
    }

    // From a test's cleanup(): as the main window's rig, then the side tone's device goes.
    QStringList EndFixture() {
        QStringList messages = WindowFixture::EndFixture();
        SetSideToneBackend(nullptr);
        side.reset();
        return messages;
    }

    // Chooses "Key Practice" and gives its window the keyboard, on the key area.
    TKeyPracticeForm* OpenKeyPractice() {
        MenuItem(*form, "KeyPractice1")->trigger();
        TKeyPracticeForm* w = PracticeWindow<TKeyPracticeForm>(*form);
        QApplication::setActiveWindow(w);
        w->KeyArea->setFocus();
        return w;
    }

    // Renders `frames` frames of the side tone, then lets the window poll the key's edges.
    void PumpSideTone(TKeyPracticeForm* w, int frames) {
        side->Pump(frames);
        w->PollKeyer();
    }

    std::shared_ptr<TSideToneCapture> side;
};

}  // namespace kelvo::test
