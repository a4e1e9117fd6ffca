/*
 * Sets button text with mnemonics and sends the button's command to its owner.
 */
#include "IButton.h"

#include "IApplication.h"
#include "IException.h"
#include "MnemonicText.h"

#include <QAbstractButton>

IButton& IButton::setText(const IString& text)
{
    IWindow::setText(text);
    if (auto* button = static_cast<QAbstractButton*>(widget())) {
        button->setText(mnemonicText(text));
        minimumSizeChanged();
    }
    return *this;
}

void IButton::raiseCommand() noexcept
{
    // The event's parameter is 0 and this button is its source.
    IEvent event(IEventType::command, id(), 0UL, this);
    try {
        dispatchToOwner(event);
    } catch (const std::exception& error) {
        IApplication::reportException(error);
    } catch (...) {
        IApplication::reportException(IException("An exception of unknown type left a command handler"));
    }
}
