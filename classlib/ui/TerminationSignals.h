#pragma once

#include <signal.h>

#include <array>
#include <memory>
#include <vector>

class QSocketNotifier;
class QTimer;
class QWidget;

// While it lives, SIGTERM, SIGINT and SIGHUP (a logout, a shutdown, kill,
// Ctrl+C in the terminal) end the program the way the window system's close
// request (Alt+F4) does, so that whatever a Close does still happens.
//
// Threads: the handler runs on whichever thread the signal hits and does
// nothing but write the signal's number into a pipe. The pipe's reading end
// wakes the user-interface thread, which does the closing there:
// 1. A modal window open at that moment (a message box, a dialog's modal run)
//    is closed first, innermost first: Alt+F4 reaches that window, as the
//    frames beneath it take no input meanwhile. A signal that comes while a
//    Close is showing a message box so ends that box, and the Close goes on.
// 2. Once no modal run is in progress any more, every shown frame without an
//    owner gets the close request. A frame not shown yet (the program is
//    still starting) is waited for.
//
// A signal that the program was started with ignored (nohup) stays ignored.
// One object at a time; the signals' earlier handlers come back when it ends.
class TerminationSignals {
public:
    TerminationSignals();
    ~TerminationSignals();
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    static constexpr std::array<int, 3> kSignals{SIGTERM, SIGINT, SIGHUP};

private:
    void readPipe();
    void closeWindows();
    // Step 1 above; true when a modal window stays open.
    bool closeModalWindows();

    int readEnd = -1;
    int writeEnd = -1;
    std::array<struct sigaction, kSignals.size()> previous{};
    std::array<bool, kSignals.size()> installed{};
    std::unique_ptr<QSocketNotifier> notifier;
    std::unique_ptr<QTimer> retry;
    bool pending = false;
};
