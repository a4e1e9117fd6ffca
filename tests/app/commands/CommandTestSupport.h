#pragma once

#include "IColor.h"
#include "IMouseClickEvent.h"
#include "PlayState.h"

#include <QString>
#include <Qt>

#include <cstdint>
#include <ostream>
#include <vector>

class DeviceTestEnvironment;
class IWindow;
class PlayerWindow;

// Driving the real main window from a test: commands as the buttons and keys
// give them, real mouse clicks and key presses, and where the drive stands.

// Three tracks of 60, 45 and 50 s, long enough for moves of 30 s.
std::vector<std::uint32_t> longTracks();
// Where track 1 starts and ends in time format 2 (units of 1/3000 s from the
// start of the disc, after its two-second lead-in).
inline constexpr std::uint32_t kTrack1Start = 6000;
inline constexpr std::uint32_t kLongTrack1End = kTrack1Start + 60 * 3000;
inline constexpr std::uint32_t kThirtySeconds = 90000;

inline constexpr IColor kPaleGray(204, 204, 204);
inline constexpr IColor kYellow(255, 255, 0);
inline constexpr IColor kWhite(255, 255, 255);

// Sends a command to the frame as a button or a key does; true when consumed.
bool giveCommand(PlayerWindow& window, unsigned long parameter1);
// Runs the events posted so far, and those they post in turn.
void runPosted();

// A real press and release of a mouse button over the middle of the window.
void clickWith(IWindow& window, Qt::MouseButton button);
// A real key press at the frame.
void typeKey(PlayerWindow& window, int key, Qt::KeyboardModifiers modifiers, const QString& text);
// A mouse event as the window system's click turns into one, sent to the
// window's handlers; true when consumed.
bool sendMouse(IWindow& window, IMouseClickEvent::MouseButton button, IMouseClickEvent::MouseAction action);

// The device's position in time format 2; the device keeps its format.
std::uint32_t discPosition(PlayerWindow& window);
// Stops the device and places it at a position of time format 2.
void placeAt(PlayerWindow& window, std::uint32_t units);

// The latch of the four transport buttons the commands work on.
struct Latches {
    bool scanForward = false;
    bool scanBackward = false;
    bool play = false;
    bool pause = false;
    bool operator==(const Latches&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Latches& latches);
Latches latchesOf(PlayerWindow& window);
// Releases all four, then latches those asked (play before pause: at most one of them).
void setLatches(PlayerWindow& window, const Latches& latches);

// What the device is doing when a test gives its command; the player's state
// and the buttons are set by the test afterwards.
enum class DeviceSetup { stopped, playing, paused, scanningForward, scanningBackward };
// Brings the device there from a stop at the start of entry 1: a play or a
// scan runs for one second before.
void prepareDevice(PlayerWindow& window, DeviceTestEnvironment& env, DeviceSetup setup);

void PrintTo(PlayState state, std::ostream* out);
