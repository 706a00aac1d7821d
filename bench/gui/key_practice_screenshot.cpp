// Keys "PARIS PARIS" with a hand's uneven timing into the Key Practice window, asks for the fist
// report and saves a picture of the window:
//   key_practice_screenshot OUT.png   (run it under xvfb-run to see the real window)
// The side tone plays on the default output when there is one; the picture is the same without.
#include "keying/wave_table.h"
#include "platform/controls.h"
#include "ui/practice/key_practice_window.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTest>

#include <cstdio>
#include <random>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: key_practice_screenshot OUT.png\n");
        return 2;
    }
    int qtArgc = 1;
    kelvo::TApplication app(qtArgc, argv);
    kelvo::TKeyPracticeForm window;
    kelvo::TKeyPracticeContext context;
    context.Table = kelvo::StartupWaveTable();
    context.Frequency = 700;
    context.RiseMs = 5;
    window.SetContext(context);
    window.KeyModeBox->setCurrentIndex(static_cast<int>(kelvo::TKeyMode::StraightKey));
    window.resize(900, 700);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) return 1;
    QApplication::setActiveWindow(&window);
    window.KeyArea->setFocus();
    QTest::qWait(2500);
    // 15 wpm, dahs a little short and spaces wandering, as a beginner's straight key.
    std::mt19937 random(7);
    std::normal_distribution<double> stray(1.0, 0.12);
    const auto wait = [&](double dits) { QTest::qWait(static_cast<int>(80 * dits * stray(random))); };
    for (int word = 0; word < 2; ++word) {
        for (const char* character : {"1331", "13", "131", "11", "111"}) {
            for (const char* e = character; *e; ++e) {
                QTest::keyPress(window.KeyArea, Qt::Key_BracketLeft);
                wait(*e == '3' ? 2.5 : 1.0);
                QTest::keyRelease(window.KeyArea, Qt::Key_BracketLeft);
                wait(1.0);
            }
            wait(2.0);
        }
        wait(5.0);
    }
    QTest::qWait(1500);
    window.FistReportButton->click();
    QTest::qWait(500);
    return window.grab().save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
}
