#include "PlayerWindow.h"

#include "ICheckBox.h"
#include "IException.h"
#include "IMMAudioCD.h"
#include "IMessageBox.h"
#include "IProfile.h"
#include "IRectangle.h"
#include "ISize.h"
#include "VolumeKnob.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

// The settings profile holds six keys of the application "Kestrune", written
// and read in this order. Each value is the bytes of the setting as it lies in
// memory: 32-bit integers, least significant byte first; the frame's rectangle
// is four of them (left, bottom, right, top).

namespace {

constexpr const char* kSettingsProfileName = "VORML.INI";
constexpr const char* kApplicationName = "Kestrune";

constexpr const char* kAutoPlayKey = "isAutoPlayEnabled";
constexpr const char* kContinuousPlayKey = "isContinousPlayEnabled";
constexpr const char* kVolumeKey = "volume";
constexpr const char* kScanStartKey = "startTimeInTrack";
constexpr const char* kScanEndKey = "endTimeInTrack";
constexpr const char* kFrameRectKey = "FrameRect";

constexpr std::int32_t kLeastVolume = 0;
constexpr std::int32_t kFullVolume = 100;

constexpr std::size_t kIntegerBytes = 4;
constexpr std::size_t kRectIntegers = 4;

void appendBytes(IString& value, std::uint32_t number)
{
    for (std::size_t byte = 0; byte < kIntegerBytes; ++byte)
        value.push_back(static_cast<char>((number >> (8 * byte)) & 0xffu));
}

std::uint32_t integerAt(const IString& value, std::size_t index)
{
    std::uint32_t number = 0;
    for (std::size_t byte = 0; byte < kIntegerBytes; ++byte)
        number |= std::uint32_t(static_cast<unsigned char>(value[index * kIntegerBytes + byte]))
                  << (8 * byte);
    return number;
}

IString integerValue(std::uint32_t number)
{
    IString value;
    appendBytes(value, number);
    return value;
}

// The key's value, of at least `integers` integers; a longer value counts
// with its first bytes. A shorter one is as unusable as a missing key and is
// reported the same way, rather than read past its end.
IString readValue(const IProfile& profile, const char* key, std::size_t integers)
{
    IString value = profile.elementWithKey(key);
    const std::size_t needed = integers * kIntegerBytes;
    if (value.size() < needed)
        throw IAccessError("The value of key \"" + std::string(key) + "\" in " + kSettingsProfileName +
                               " has " + std::to_string(value.size()) + " bytes; it needs " +
                               std::to_string(needed),
                           IException::Severity::recoverable);
    return value;
}

std::uint32_t readInteger(const IProfile& profile, const char* key)
{
    return integerAt(readValue(profile, key, 1), 0);
}

// The signed integer that an unsigned 32-bit pattern stores.
std::int32_t asSigned(std::uint32_t bits)
{
    return static_cast<std::int32_t>(bits);
}

// The frame's rectangle as stored. One without area would leave the frame
// never shown, and a frame can't be moved to edges farther out than the
// largest window the window layer makes (2^24 - 1 pixels) without overflowing
// its coordinates. One wider or taller than the smallest rectangle around all
// the screens can't be seen whole however the screens are arranged, so it is
// no place the user left the frame; the window system would still have to
// keep a picture of it (1.6 GB for 20000 x 20000 pixels). That bound comes
// from the screens the user has, never from the file. Each of these is as
// unusable as a missing key. Off the screen but of a size the screens can
// show, it is used as it is.
IRectangle readFrameRect(const IProfile& profile)
{
    constexpr std::int32_t kFarthestEdge = (1 << 24) - 1;
    const IString value = readValue(profile, kFrameRectKey, kRectIntegers);
    const std::int32_t edges[kRectIntegers] = {asSigned(integerAt(value, 0)), asSigned(integerAt(value, 1)),
                                               asSigned(integerAt(value, 2)), asSigned(integerAt(value, 3))};
    const IRectangle rect(edges[0], edges[1], edges[2], edges[3]);
    const bool inReach = std::all_of(std::begin(edges), std::end(edges), [](std::int32_t edge) {
        return edge >= -kFarthestEdge && edge <= kFarthestEdge;
    });
    const std::string where =
        "The value of key \"" + std::string(kFrameRectKey) + "\" in " + kSettingsProfileName;
    if (!inReach || rect.isEmpty())
        throw IAccessError(where + " is no window rectangle (left " + std::to_string(edges[0]) + ", bottom " +
                               std::to_string(edges[1]) + ", right " + std::to_string(edges[2]) + ", top " +
                               std::to_string(edges[3]) + ")",
                           IException::Severity::recoverable);
    const ISize screens = IFrameWindow::allScreensSize();
    if (rect.width() > screens.width() || rect.height() > screens.height()) {
        const auto sizeText = [](const ISize& size) {
            return std::to_string(size.width()) + " x " + std::to_string(size.height());
        };
        throw IAccessError(where + " is a window of " + sizeText(rect.size()) +
                               " pixels, larger than the screens show (" + sizeText(screens) + ")",
                           IException::Severity::recoverable);
    }
    return rect;
}

// No title of its own: the box shows the title of the owner's frame. The
// answer changes nothing; nothing is retried.
void reportSettingsError(IWindow* owner, const IException& error)
{
    const IMessageBox::Style buttons =
        error.isRecoverable() ? IMessageBox::retryCancelButton : IMessageBox::okButton;
    IMessageBox(owner).show(error.text(), buttons | IMessageBox::errorIcon);
}

} // namespace

void PlayerWindow::loadSettings()
{
    // Only the existence test matters here: a file that can't be read counts as
    // missing. An input stream's open would wait for ever on a FIFO; this test
    // never waits, and what is no regular file is left to the profile to refuse.
    if (!IProfile::fileExists(kSettingsProfileName)) {
        // No settings yet: continuous play off, and the client area sized to what
        // the grid needs plus a margin, near the lower-left corner of the screen.
        continuousPlay = 0;
        const ISize least = clientCanvas.minimumSize();
        const int x1 = 5;
        const int y1 = 4;
        const int x2 = least.width() + 25;
        const int y2 = least.height() + 24;
        const IRectangle client(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2));
        moveSizeTo(frameRectFor(client));
        return;
    }

    try {
        // The profile ends with this block, before a failure is reported.
        IProfile profile(kSettingsProfileName);
        profile.setDefaultApplicationName(kApplicationName);

        // Each key is applied as soon as it is read: a failure keeps what came before it.
        const std::uint32_t autoPlay = readInteger(profile, kAutoPlayKey);
        cdDevice->enableAutoPlay(autoPlay != 0);
        autoPlayAsStored = autoPlay;

        continuousPlay = asSigned(readInteger(profile, kContinuousPlayKey));
        if (continuousPlay != 0)
            continuousPlayBox->select();

        // The knob shows 0 to 100 and the device takes no more than 100: a value
        // outside would set the two apart.
        const std::int32_t volume =
            std::clamp(asSigned(readInteger(profile, kVolumeKey)), kLeastVolume, kFullVolume);
        if (cdDevice->isAcquired(IMMDevice::wait))
            volumeKnob->setVolume(volume);

        startTimeInTrack = readInteger(profile, kScanStartKey);
        endTimeInTrack = readInteger(profile, kScanEndKey);

        moveSizeTo(readFrameRect(profile));
    } catch (const IException& error) {
        reportSettingsError(this, error);
    }
}

void PlayerWindow::saveSettings()
{
    try {
        IProfile profile(kSettingsProfileName);
        profile.setDefaultApplicationName(kApplicationName);
        const IRectangle frameRect = rect();

        // An auto-play flag as it was read goes back as the file held it.
        const bool autoPlay = cdDevice->isAutoPlayEnabled();
        const std::uint32_t autoPlayValue = autoPlay == (autoPlayAsStored != 0) ? autoPlayAsStored
                                            : autoPlay                          ? 1u
                                                                                : 0u;
        const auto volume = static_cast<std::int32_t>(volumeKnob->value());
        std::vector<std::pair<std::string, IString>> values = {
            {kAutoPlayKey, integerValue(autoPlayValue)},
            {kContinuousPlayKey, integerValue(static_cast<std::uint32_t>(continuousPlay))},
            {kVolumeKey, integerValue(static_cast<std::uint32_t>(volume))},
            {kScanStartKey, integerValue(startTimeInTrack)},
            {kScanEndKey, integerValue(endTimeInTrack)},
        };

        // A minimized or maximized frame is no place to start from next time:
        // the rectangle of the last Close in the normal state stays.
        if (!isMinimized() && !isMaximized()) {
            IString value;
            for (const int edge : {frameRect.left(), frameRect.bottom(), frameRect.right(), frameRect.top()})
                appendBytes(value, static_cast<std::uint32_t>(edge));
            values.emplace_back(kFrameRectKey, value);
        }
        // All keys in one replacement of the file: a failure leaves every one as it was.
        profile.addOrReplaceElementsWithKeys(values);
    } catch (const IException& error) {
        reportSettingsError(this, error);
    }
}
