#pragma once
// Interruptions of kelvo-render: SIGINT, SIGTERM and SIGHUP end the program, but only once the
// files being written have been removed. Instead of a signal handler (which could only remove
// files by a fixed, async-signal-safe list while other threads go on creating more), the signals
// are held back while the work runs and taken by a thread of its own, which asks the work to
// stop; the work cleans up as it would after an error, and then the program ends with the signal.
//
// An InterruptWatch belongs to the thread that made it, and that thread must start every other
// thread of the work after it and join them before Stop.
#include <atomic>
#include <csignal>
#include <functional>
#include <thread>

namespace kelvo {

// Chooses SIGINT, SIGTERM and SIGHUP (each unless the caller ignores it, as nohup and a
// background job do) for every later InterruptWatch, and makes a write beyond the file size limit
// fail instead of ending the program (SIGXFSZ is ignored). For a program's main, before any
// output is opened; without it an InterruptWatch watches nothing.
void RemoveUnfinishedOutputOnSignals();

class InterruptWatch {
public:
    // Holds the chosen signals back in this thread and every thread it starts from now on; the
    // first that arrives calls `onSignal` on the watching thread.
    explicit InterruptWatch(std::function<void()> onSignal);
    // Stops watching and lets held-back signals through: one that arrived after Stop acts now.
    ~InterruptWatch();
    InterruptWatch(const InterruptWatch&) = delete;
    InterruptWatch& operator=(const InterruptWatch&) = delete;

    // Stops watching; a signal from now on is held back until the destructor. Returns the signal
    // that arrived while watching, or 0.
    int Stop() noexcept;
    // Ends the program with `signal`, as it would have ended without the watch.
    [[noreturn]] static void EndWith(int signal);

private:
    void Watch();
    void Release() noexcept;

    std::function<void()> onSignal_;
    sigset_t previousMask_{};
    bool active_ = false;  // signals chosen and held back
    int signalFd_ = -1;
    int wakeFd_ = -1;
    std::atomic<int> arrived_{0};
    std::thread watcher_;
};

}  // namespace kelvo
