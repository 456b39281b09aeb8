// TerminationHandler: keeps unsaved changes when the session ends the program by a signal.
#include "TerminationHandler.h"

#include "DocumentManager.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace tavrinol {

namespace {

constexpr int caught[] = {SIGTERM, SIGHUP};

// The pipe's writing end, for the handler; -1 while no handler object lives.
std::atomic<int> signalPipe{-1};

extern "C" void onSignal(int signal)
{
    const int saved = errno;
    const int fd = signalPipe.load();
    if (fd >= 0) {
        const unsigned char number = static_cast<unsigned char>(signal);
        [[maybe_unused]] const ssize_t ignored = ::write(fd, &number, 1);
    }
    errno = saved;
}

void setAction(void (*action)(int))
{
    struct sigaction what {};
    what.sa_handler = action;
    sigemptyset(&what.sa_mask);
    what.sa_flags = SA_RESTART;
    for (const int signal : caught)
        ::sigaction(signal, &what, nullptr);
}

} // namespace

TerminationHandler::TerminationHandler(DocumentManager &documents, QObject *parent)
    : QObject(parent), documents_(documents)
{
    if (::pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0) {
        qWarning("Tavrinol: no pipe for SIGTERM and SIGHUP: they will end the program at once");
        return;
    }
    notifier_ = new QSocketNotifier(pipe_[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { received(); });
    signalPipe.store(pipe_[1]);
    setAction(onSignal);
}

TerminationHandler::~TerminationHandler()
{
    setAction(SIG_DFL);
    signalPipe.store(-1);
    delete notifier_;
    for (const int fd : pipe_)
        if (fd >= 0)
            ::close(fd);
}

void TerminationHandler::received()
{
    unsigned char number = 0;
    int signal = 0;
    while (::read(pipe_[0], &number, 1) == 1)
        signal = number;
    if (signal == 0)
        return;
    documents_.keepUnsavedChanges();
    exitStatus_ = 128 + signal;
    // Every event loop, a dialog's among them, ends; main() then returns.
    QCoreApplication::exit(exitStatus_);
}

} // namespace tavrinol
