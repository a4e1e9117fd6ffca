#pragma once

#include "IWindow.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>

// Answers a modal dialog from inside its run: the callback is queued before
// the command that opens the dialog and runs once the dialog's modal loop
// dispatches events, with the dialog that is then modal. It must end the run
// (OK, Close); a dialog of another type, or none, fails the test and is
// closed through the window system so that the run ends all the same.
template <class Dialog> void whileModal(std::function<void(Dialog&)> answer)
{
    QTimer::singleShot(0, [answer = std::move(answer)] {
        QWidget* modal = QApplication::activeModalWidget();
        auto* dialog = modal != nullptr ? dynamic_cast<Dialog*>(IWindow::windowFor(modal)) : nullptr;
        if (dialog == nullptr) {
            ADD_FAILURE() << "no dialog of the expected type is running modally";
            if (modal != nullptr)
                modal->close();
            return;
        }
        answer(*dialog);
    });
}
