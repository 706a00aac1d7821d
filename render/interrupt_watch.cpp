#include "render/interrupt_watch.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <system_error>
#include <unistd.h>

namespace kelvo {

namespace {

// Set once by the program's main before any thread starts; read-only afterwards.
sigset_t ChosenSignals;
bool AnyChosen = false;

[[noreturn]] void ThrowSystemError(const char* what) { throw std::system_error(errno, std::generic_category(), what); }

}  // namespace

void RemoveUnfinishedOutputOnSignals() {
    sigemptyset(&ChosenSignals);
    AnyChosen = false;
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction now {};
        // A signal the caller chose to ignore stays ignored: held back, it would be kept, not dropped.
        if (::sigaction(signal, nullptr, &now) == 0 && now.sa_handler == SIG_IGN) continue;
        sigaddset(&ChosenSignals, signal);
        AnyChosen = true;
    }
    // Past a file size limit the write then fails with a message instead of ending the program.
    std::signal(SIGXFSZ, SIG_IGN);
}

InterruptWatch::InterruptWatch(std::function<void()> onSignal) : onSignal_(std::move(onSignal)) {
    if (!AnyChosen) return;
    if (const int error = ::pthread_sigmask(SIG_BLOCK, &ChosenSignals, &previousMask_); error != 0)
        throw std::system_error(error, std::generic_category(), "pthread_sigmask");
    active_ = true;
    try {
        signalFd_ = ::signalfd(-1, &ChosenSignals, SFD_CLOEXEC);
        if (signalFd_ < 0) ThrowSystemError("signalfd");
        wakeFd_ = ::eventfd(0, EFD_CLOEXEC);
        if (wakeFd_ < 0) ThrowSystemError("eventfd");
        watcher_ = std::thread([this] { Watch(); });
    } catch (...) {
        Release();
        throw;
    }
}

InterruptWatch::~InterruptWatch() { Release(); }

void InterruptWatch::Release() noexcept {
    Stop();
    if (signalFd_ >= 0) ::close(signalFd_);
    if (wakeFd_ >= 0) ::close(wakeFd_);
    signalFd_ = wakeFd_ = -1;
    if (active_) ::pthread_sigmask(SIG_SETMASK, &previousMask_, nullptr);
    active_ = false;
}

int InterruptWatch::Stop() noexcept {
    if (watcher_.joinable()) {
        const std::uint64_t one = 1;
        while (::write(wakeFd_, &one, sizeof one) < 0 && errno == EINTR) {
        }
        watcher_.join();
    }
    return arrived_.load();
}

void InterruptWatch::Watch() {
    pollfd fds[2] = {{signalFd_, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
    for (;;) {
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (fds[0].revents & POLLIN) {
            signalfd_siginfo info{};
            if (::read(signalFd_, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
                arrived_ = static_cast<int>(info.ssi_signo);
                if (onSignal_) onSignal_();
                return;
            }
        }
        if (fds[1].revents) return;
    }
}

void InterruptWatch::EndWith(int signal) {
    std::signal(signal, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    ::raise(signal);
    std::_Exit(128 + signal);  // not reached: the default action of these signals ends the program
}

}  // namespace kelvo
