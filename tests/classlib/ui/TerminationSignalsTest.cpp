#include "TerminationSignals.h"

#include "IApplication.h"
#include "ICommandEvent.h"
#include "ICommandHandler.h"
#include "IException.h"
#include "IFrameWindow.h"
#include "IMessageBox.h"
#include "TestWindows.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <array>
#include <csignal>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

constexpr unsigned long kFrameId = 7101;
constexpr unsigned long kDialogId = 7102;
constexpr unsigned long kOpenDialogCommand = 1;
// Only a run that never ends reaches it; the tests wait for nothing else.
constexpr int kHangGuardMs = 20000;

struct SignalRow {
    const char* name;
    int number;
};
const SignalRow kSignalRows[] = {{"SIGTERM", SIGTERM}, {"SIGINT", SIGINT}, {"SIGHUP", SIGHUP}};

void PrintTo(const SignalRow& row, std::ostream* out)
{
    *out << row.name;
}

// Logs every command and system command its frame sees, runs `onClose` on
// the system command Close and leaves both to the frame's own processing.
class CloseRecorder : public ICommandHandler {
public:
    CloseRecorder(std::string name, IFrameWindow& frame, std::vector<std::string>& log)
        : name(std::move(name)), frame(frame), log(log)
    {
        handleEventsFor(&frame);
    }
    ~CloseRecorder() override
    {
        if (frame.isValid())
            stopHandlingEventsFor(&frame);
    }

    std::function<void()> onCommand;
    std::function<void()> onClose;

protected:
    bool command(ICommandEvent& event) override
    {
        log.push_back(name + ":" + std::to_string(event.commandId()));
        if (onCommand)
            onCommand();
        return false;
    }
    bool systemCommand(ICommandEvent&) override
    {
        log.push_back(name + ":close" + (frame.isVisible() ? "" : " while hidden"));
        if (onClose)
            onClose();
        return false;
    }

private:
    std::string name;
    IFrameWindow& frame;
    std::vector<std::string>& log;
};

// The three signals with their default action, as a program started from a
// terminal in the foreground has them, whatever the test runner inherited;
// the earlier actions come back at the end.
class DefaultSignalActions {
public:
    DefaultSignalActions()
    {
        for (std::size_t i = 0; i < TerminationSignals::kSignals.size(); ++i) {
            struct sigaction action {};
            action.sa_handler = SIG_DFL;
            sigemptyset(&action.sa_mask);
            sigaction(TerminationSignals::kSignals[i], &action, &kept[i]);
        }
    }
    ~DefaultSignalActions()
    {
        for (std::size_t i = 0; i < TerminationSignals::kSignals.size(); ++i)
            sigaction(TerminationSignals::kSignals[i], &kept[i], nullptr);
    }
    DefaultSignalActions(const DefaultSignalActions&) = delete;
    DefaultSignalActions& operator=(const DefaultSignalActions&) = delete;

private:
    std::array<struct sigaction, TerminationSignals::kSignals.size()> kept{};
};

// The program's event loop until no frame is left; a run that hangs is
// reported and ended by closing everything.
void runTheProgramsLoop()
{
    bool hung = false;
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &guard, [&hung] {
        hung = true;
        while (QWidget* modal = QApplication::activeModalWidget())
            modal->hide();
        QApplication::closeAllWindows();
    });
    guard.start(kHangGuardMs);
    IApplication::current().run();
    EXPECT_FALSE(hung) << "the event loop did not end";
}

class TerminationSignalsTest : public testing::TestWithParam<SignalRow> {
protected:
    TerminationSignalsTest() { frame.show(); }

    DefaultSignalActions defaults;
    TerminationSignals watcher;
    std::vector<std::string> log;
    IFrameWindow frame{IResourceId(kFrameId)};
};

// Alt+F4's road: the frame's handlers see the system command Close, then the
// frame closes and the program's event loop ends.
TEST_P(TerminationSignalsTest, ASignalClosesTheShownFrame)
{
    CloseRecorder recorder("frame", frame, log);

    std::raise(GetParam().number);
    runTheProgramsLoop();

    EXPECT_EQ(log, (std::vector<std::string>{"frame:close"}));
    EXPECT_FALSE(frame.isValid());
}

// A modal dialog is closed first, as Alt+F4 closes the window that takes the
// input; the frame is asked only once the code that ran the dialog has had
// its answer.
TEST_P(TerminationSignalsTest, AModalDialogClosesFirstThenTheFrame)
{
    CloseRecorder frameRecorder("frame", frame, log);
    IFrameWindow dialog(IResourceId(kDialogId), &frame, IFrameWindow::FrameSource::tryDialogResource);
    CloseRecorder dialogRecorder("dialog", dialog, log);
    frameRecorder.onCommand = [&] {
        std::raise(GetParam().number);
        log.push_back("dialog answered " + std::to_string(dialog.showModally()));
    };

    frame.postEvent(IEventType::command, kOpenDialogCommand);
    runTheProgramsLoop();

    EXPECT_EQ(log, (std::vector<std::string>{"frame:1", "dialog:close", "dialog answered 2", "frame:close"}));
    EXPECT_FALSE(frame.isValid());
}

// A Close that shows a message box (a save that failed) and a second signal
// while it is open: the box goes as Alt+F4 on it would, the Close goes on and
// the frame is not asked a second time.
TEST_P(TerminationSignalsTest, ASecondSignalEndsTheBoxThatTheCloseShows)
{
    // The library's own presenter: a real modal box over the frame.
    const IMessageBox::Presenter kept = IMessageBox::setPresenter({});
    CloseRecorder recorder("frame", frame, log);
    recorder.onClose = [&] {
        std::raise(GetParam().number);
        const IMessageBox::Response answer =
            IMessageBox(&frame).show("The settings could not be written", IMessageBox::retryCancelButton);
        log.push_back(answer == IMessageBox::Response::cancel ? "box cancelled" : "box answered otherwise");
    };

    std::raise(GetParam().number);
    runTheProgramsLoop();
    IMessageBox::setPresenter(kept);

    EXPECT_EQ(log, (std::vector<std::string>{"frame:close", "box cancelled"}));
    EXPECT_FALSE(frame.isValid());
}

INSTANTIATE_TEST_SUITE_P(Signals, TerminationSignalsTest, testing::ValuesIn(kSignalRows),
                         [](const testing::TestParamInfo<SignalRow>& info) {
                             return std::string(info.param.name);
                         });

// A signal that comes while the program is still building its frame waits
// for the frame to be shown.
TEST(TerminationSignals, ASignalBeforeTheFrameIsShownClosesItOnceShown)
{
    DefaultSignalActions defaults;
    TerminationSignals watcher;
    std::vector<std::string> log;
    IFrameWindow frame{IResourceId(kFrameId)};
    CloseRecorder recorder("frame", frame, log);

    std::raise(SIGTERM);
    processPendingEvents();
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(frame.isValid());

    frame.show();
    runTheProgramsLoop();
    EXPECT_EQ(log, (std::vector<std::string>{"frame:close"}));
}

// The handlers are the watcher's while it lives and the earlier ones after;
// a signal ignored from the start (nohup) stays ignored.
TEST(TerminationSignals, HandlersAreTakenWhileTheWatcherLivesAndIgnoredSignalsStayIgnored)
{
    const auto handlerOf = [](int number) {
        struct sigaction action {};
        sigaction(number, nullptr, &action);
        return action.sa_handler;
    };
    DefaultSignalActions defaults;
    std::signal(SIGHUP, SIG_IGN);
    {
        TerminationSignals watcher;
        EXPECT_NE(handlerOf(SIGTERM), SIG_DFL);
        EXPECT_NE(handlerOf(SIGINT), SIG_DFL);
        EXPECT_EQ(handlerOf(SIGHUP), SIG_IGN);
        EXPECT_THROW(TerminationSignals second, IInvalidRequest) << "one watcher at a time";
    }
    EXPECT_EQ(handlerOf(SIGTERM), SIG_DFL);
    EXPECT_EQ(handlerOf(SIGINT), SIG_DFL);
    EXPECT_EQ(handlerOf(SIGHUP), SIG_IGN);
    std::signal(SIGHUP, SIG_DFL);

    // A new watcher takes the signals again.
    TerminationSignals again;
    EXPECT_NE(handlerOf(SIGHUP), SIG_DFL);
}

} // namespace
