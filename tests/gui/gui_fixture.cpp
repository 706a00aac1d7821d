/*
 * Implements the shared helpers of the window tests: error capture through the error sink, a
 * scratch working directory, a capture device as sound output, expected-sound building, deferred
 * actions on zero-interval timers, synthetic key events and file access. WindowFixture builds its
 * parts in the order folder, device, recorder, window, and tears them down with the window first.
 * Pending OnceWhen timers share one static parent, which the recorder's destructor empties.
 */
#include "gui_fixture.h"

#include "keying/tone_shaper.h"
#include "platform/guard.h"
#include "ui/main/form1.h"

#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>

#include <stdexcept>
#include <string>

namespace kelvo::test {

ErrorRecorder::ErrorRecorder() {
    SetErrorSink([this](const QString& message) { Messages << message; });
}

namespace {
// The parent of every OnceWhen timer still waiting.
QObject& WaitingConditions() {
    // A function-local static, so it already exists when the first timer is parented to it.
    static QObject parent;
    return parent;
}
}  // namespace

ErrorRecorder::~ErrorRecorder() {
    SetErrorSink({});
    // Deletes timers whose condition never held, so they cannot fire during a later test.
    qDeleteAll(WaitingConditions().children());
}

ScopedWorkDir::ScopedWorkDir() : previous_(QDir::currentPath()) { QDir::setCurrent(dir_.path()); }

ScopedWorkDir::~ScopedWorkDir() { QDir::setCurrent(previous_); }

std::shared_ptr<WaveOutCapture> UseCaptureDevice(WaveOutCapture::Completion completion) {
    auto capture = std::make_shared<WaveOutCapture>(completion);
    SetWaveOutBackend(capture);
    return capture;
}

std::vector<std::int16_t> SamplesWhenQueued(const WaveOutCapture& capture, std::size_t samples) {
    // Waits for whole buffers: 1440 samples pad to 4000, which is one buffer, with a 60 second
    // limit.
    capture.WaitForQueued(PaddedToBuffers(samples) / BufferLength, std::chrono::seconds(60));
    return capture.Samples();
}

void KeyAt20Wpm(TForm1& form) {
    form.CSpeedEdit->setText(QStringLiteral("20"));
    form.SpeedEdit->setText(QStringLiteral("20"));
    form.SetSpeed();
}

ExpectedSound& ExpectedSound::Note(double duration, double amplitude) {
    ShapeNote(form_.WaveTable, 8000, 5, form_.ToneFreq, duration, amplitude, rampStep_,
              [this](std::int16_t v) { samples_.push_back(v); });
    return *this;
}

ExpectedSound& ExpectedSound::Flush() {
    // Pads with zeros to a buffer multiple, so 4800 samples grow to 8000.
    samples_.resize(PaddedToBuffers(samples_.size()), 0);
    return *this;
}

void OnceWhen(std::function<bool()> when, std::function<void()> action) {
    auto* timer = new QTimer(&WaitingConditions());
    timer->setInterval(0);
    // Runs on each event-loop pass, and stops before the action so the action runs only once even
    // if it processes events itself.
    QObject::connect(timer, &QTimer::timeout, [=] {
        if (!when()) return;
        timer->stop();
        timer->deleteLater();
        action();
    });
    timer->start();
}

void Type(QWidget* widget, const QString& text, int repeats) {
    const QChar c = text.front();
    // ASCII characters map to their upper-case key code, so 'a' gives 65 (Qt::Key_A); any other
    // character reports Key_unknown and travels only in the event's text.
    const int key = c.unicode() < 128 ? int(c.toUpper().unicode()) : int(Qt::Key_unknown);
    // Sends repeats plus one presses, marking every press after the first as auto-repeat, then one
    // release.
    for (int i = 0; i <= repeats; ++i) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text, i > 0);
        QApplication::sendEvent(widget, &press);
    }
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &release);
}

WindowFixture::WindowFixture() = default;
WindowFixture::~WindowFixture() = default;

void WindowFixture::StartFixture() {
    workDir = std::make_unique<ScopedWorkDir>();
    capture = UseCaptureDevice();
    errors = std::make_unique<ErrorRecorder>();
    form = std::make_unique<TForm1>();
}

QStringList WindowFixture::EndFixture() {
    // The window closes first, so messages raised while it closes are still recorded.
    form.reset();
    QStringList messages = errors ? errors->Messages : QStringList();
    errors.reset();
    capture.reset();
    workDir.reset();
    return messages;
}

QAction* MenuItem(const TForm1& form, const char* name) {
    auto* item = form.findChild<QAction*>(QString::fromLatin1(name));
    if (!item) throw std::logic_error(std::string("The menu has no item ") + name + ".");
    return item;
}

QByteArray FileBytes(const QString& path) {
    QFile f(path);
    // The placeholder text makes a failed comparison show that the file is missing rather than
    // empty.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly), qPrintable(path));
    QCOMPARE(f.write(bytes), bytes.size());
}

}  // namespace kelvo::test
