#include "TerminationSignals.h"

#include "IApplication.h"
#include "IException.h"
#include "IFrameWindow.h"

#include <QApplication>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>

namespace {

// How often a close that has to wait looks again (for a modal run to unwind,
// for the first frame to be shown): at once to the eye, and no work meanwhile.
constexpr int kRetryMs = 50;

// The pipe's writing end as the handler sees it; -1 while no object lives.
std::atomic<int> signalPipe{-1};
static_assert(std::atomic<int>::is_always_lock_free, "a signal handler may touch lock-free atomics only");

// Only async-signal-safe calls here: write() and errno.
void writeSignalNumber(int number)
{
    const int savedErrno = errno;
    const int pipeEnd = signalPipe.load();
    if (pipeEnd >= 0) {
        const auto byte = static_cast<unsigned char>(number);
        // A full pipe holds a wake-up already: this byte may go, the request does not.
        [[maybe_unused]] const ssize_t written = ::write(pipeEnd, &byte, 1);
    }
    errno = savedErrno;
}

} // namespace

TerminationSignals::TerminationSignals()
{
    if (signalPipe.load() >= 0)
        throw IInvalidRequest("The termination signals are watched already: one watcher at a time");
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) {
        // The signals keep their default action: they end the process at once.
        IApplication::reportException(
            IAccessError(std::string("No pipe for the termination signals: ") + std::strerror(errno)));
        return;
    }
    readEnd = ends[0];
    writeEnd = ends[1];

    notifier = std::make_unique<QSocketNotifier>(readEnd, QSocketNotifier::Read);
    QObject::connect(notifier.get(), &QSocketNotifier::activated, notifier.get(), [this] { readPipe(); });
    retry = std::make_unique<QTimer>();
    retry->setSingleShot(true);
    retry->setInterval(kRetryMs);
    QObject::connect(retry.get(), &QTimer::timeout, retry.get(), [this] { closeWindows(); });

    signalPipe.store(writeEnd);
    for (std::size_t i = 0; i < kSignals.size(); ++i) {
        struct sigaction current {};
        if (::sigaction(kSignals[i], nullptr, &current) != 0 || current.sa_handler == SIG_IGN)
            continue;
        struct sigaction action {};
        action.sa_handler = writeSignalNumber;
        sigemptyset(&action.sa_mask);
        // The threads that the signal happens to interrupt go on with their calls.
        action.sa_flags = SA_RESTART;
        installed[i] = ::sigaction(kSignals[i], &action, &previous[i]) == 0;
    }
}

TerminationSignals::~TerminationSignals()
{
    // The handlers go before the pipe does.
    for (std::size_t i = 0; i < kSignals.size(); ++i) {
        if (installed[i])
            ::sigaction(kSignals[i], &previous[i], nullptr);
    }
    signalPipe.store(-1);
    retry.reset();
    notifier.reset();
    if (readEnd >= 0)
        ::close(readEnd);
    if (writeEnd >= 0)
        ::close(writeEnd);
}

void TerminationSignals::readPipe()
{
    unsigned char numbers[64];
    while (::read(readEnd, numbers, sizeof numbers) > 0) {
    }
    pending = true;
    // Not from inside the notifier: a Close may run a modal box, and the next
    // signal has to get through while it is open.
    QTimer::singleShot(0, retry.get(), [this] { closeWindows(); });
}

bool TerminationSignals::closeModalWindows()
{
    std::vector<QWidget*> asked;
    while (QWidget* modal = QApplication::activeModalWidget()) {
        if (std::find(asked.begin(), asked.end(), modal) != asked.end())
            return true;
        asked.push_back(modal);
        modal->close();
    }
    return false;
}

void TerminationSignals::closeWindows()
{
    if (!pending)
        return;
    if (closeModalWindows()) {
        // It would not close; the next signal asks again.
        pending = false;
        return;
    }
    // The frames are asked only from the program's own event loop, once the
    // code that ran a modal window has had its answer and gone on.
    if (QThread::currentThread()->loopLevel() > 1) {
        retry->start();
        return;
    }

    std::vector<std::weak_ptr<IWindow*>> shown;
    bool hiddenFrame = false;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* frame = dynamic_cast<IFrameWindow*>(IWindow::windowFor(widget));
        if (frame == nullptr || frame->isDialog() || !frame->isValid())
            continue;
        if (frame->isVisible())
            shown.push_back(frame->lifeLink());
        else
            hiddenFrame = true;
    }
    if (shown.empty() && hiddenFrame) {
        retry->start();
        return;
    }
    pending = false;
    for (const std::weak_ptr<IWindow*>& link : shown) {
        const auto frame = link.lock();
        // The same road as the window system's close request: the frame's
        // handlers see the system command Close.
        if (frame && (*frame)->isValid())
            (*frame)->widget()->close();
    }
}
