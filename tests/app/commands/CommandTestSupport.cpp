/*
 * Helpers the command tests use to drive a PlayerWindow: commands sent straight to the frame,
 * synthetic Qt mouse and key events, and reads and writes of the drive's position and of the
 * transport latches. The position helpers switch the device to mmTime for their call and then
 * restore the previous format, so the time format a test has chosen survives them.
 */
#include "CommandTestSupport.h"

#include "DeviceTestEnvironment.h"
#include "IAnimatedButton.h"
#include "IEvent.h"
#include "IMMAudioCD.h"
#include "PlayerWindow.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

std::vector<std::uint32_t> longTracks()
{
    // At 75 sectors a second the tracks are 4500, 3375 and 3750 sectors long.
    constexpr std::uint32_t kSectorsPerSecond = 75;
    return {60 * kSectorsPerSecond, 45 * kSectorsPerSecond, 50 * kSectorsPerSecond};
}

bool giveCommand(PlayerWindow& window, unsigned long parameter1)
{
    return window.sendEvent(IEventType::command, parameter1, 0UL);
}

void runPosted()
{
    QCoreApplication::sendPostedEvents();
}

namespace {

void mouse(QWidget& widget, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held)
{
    const QPointF at(widget.rect().center());
    QMouseEvent event(type, at, widget.mapToGlobal(at), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &event);
}

} // namespace

void clickWith(IWindow& window, Qt::MouseButton button)
{
    // The press carries the button both as the one that changed and as held; the release holds
    // none, as Qt reports a release.
    mouse(*window.widget(), QEvent::MouseButtonPress, button, button);
    mouse(*window.widget(), QEvent::MouseButtonRelease, button, Qt::NoButton);
}

void typeKey(PlayerWindow& window, int key, Qt::KeyboardModifiers modifiers, const QString& text)
{
    // Only a press is sent; no release follows it.
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QCoreApplication::sendEvent(window.widget(), &press);
}

bool sendMouse(IWindow& window, IMouseClickEvent::MouseButton button, IMouseClickEvent::MouseAction action)
{
    return window.sendEvent(IEventType::mouseClick, static_cast<unsigned long>(button),
                            static_cast<unsigned long>(action));
}

std::uint32_t discPosition(PlayerWindow& window)
{
    IMMAudioCD& cd = *window.cdDevice;
    const IMMTime::Format format = cd.timeFormat();
    // The format is switched for the read and then set back, so a read never changes the format a
    // test checks afterwards.
    cd.setTimeFormat(IMMTime::mmTime);
    const std::uint32_t units = cd.position().value();
    cd.setTimeFormat(format);
    return units;
}

void placeAt(PlayerWindow& window, std::uint32_t units)
{
    IMMAudioCD& cd = *window.cdDevice;
    const IMMTime::Format format = cd.timeFormat();
    cd.setTimeFormat(IMMTime::mmTime);
    // Stopping first leaves the device stopped at the new place, whatever it was doing before.
    cd.stop();
    cd.seek(IMMTime(units));
    cd.setTimeFormat(format);
}

std::ostream& operator<<(std::ostream& out, const Latches& latches)
{
    return out << "{scanForward " << latches.scanForward << ", scanBackward " << latches.scanBackward
               << ", play " << latches.play << ", pause " << latches.pause << "}";
}

Latches latchesOf(PlayerWindow& window)
{
    return {window.scanForwardButton->isLatched(), window.scanBackwardButton->isLatched(),
            window.playButton->isLatched(), window.pauseButton->isLatched()};
}

void setLatches(PlayerWindow& window, const Latches& latches)
{
    const std::pair<IAnimatedButton*, bool> buttons[] = {
        {window.scanForwardButton.get(), latches.scanForward},
        {window.scanBackwardButton.get(), latches.scanBackward},
        {window.playButton.get(), latches.play},
        {window.pauseButton.get(), latches.pause},
    };
    // All four are released before any is latched, so a row's latches never depend on what was
    // latched before.
    for (const auto& [button, latched] : buttons)
        button->unlatch();
    for (const auto& [button, latched] : buttons) {
        if (latched)
            button->latch();
    }
}

void prepareDevice(PlayerWindow& window, DeviceTestEnvironment& env, DeviceSetup setup)
{
    IMMAudioCD& cd = *window.cdDevice;
    // Stopped needs no setup. Paused returns early because its one second of play is advanced
    // between play and pause, which leaves the device paused one second into entry 1.
    switch (setup) {
    case DeviceSetup::stopped:
        return;
    case DeviceSetup::playing:
        cd.play();
        break;
    case DeviceSetup::paused:
        cd.play();
        env.advance(1000);
        cd.pause();
        return;
    case DeviceSetup::scanningForward:
        cd.startScanningForward();
        break;
    case DeviceSetup::scanningBackward:
        cd.startScanningBackward();
        break;
    }
    env.advance(1000);
}

// Lets gtest print a PlayState as its number in failure messages.
void PrintTo(PlayState state, std::ostream* out)
{
    *out << "PlayState " << static_cast<int>(state);
}
