// kelvo-notice: the one message the "kelvo" launcher shows when the learner's folder cannot be
// written, before it starts Kelvo without it. A program of its own, so that Kelvo itself still
// reads no argument and no variable and its main window starts exactly as it always does.
// Usage: kelvo-notice FOLDER REASON. The message also goes to standard error, for a terminal and
// for a desktop without a display to show it on.
#include "platform/guard.h"

#include <QApplication>
#include <QMessageBox>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr const char* NoticeText =
    "Kelvo cannot write to its folder %1 (%2), so your settings, notes and drill history cannot be "
    "kept this time. Kelvo starts with its own practice texts; nothing in your folder is changed.";

bool HasDisplay() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        if (const char* value = std::getenv(name); value && *value) return true;
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: kelvo-notice FOLDER REASON\n", stderr);
        return 2;
    }
    const QString text = QString::fromUtf8(NoticeText).arg(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]));
    std::fprintf(stderr, "kelvo: %s\n", text.toLocal8Bit().constData());
    if (!HasDisplay()) return 1;
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    QMessageBox box(QMessageBox::Warning, QString::fromUtf8(kelvo::ApplicationTitle), text, QMessageBox::Ok);
    box.setObjectName(QStringLiteral("LearnerFolderNotice"));
    box.exec();
    return 0;
}
