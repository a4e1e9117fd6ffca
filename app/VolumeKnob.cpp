/*
 * Drives the CD device's volume from a circular slider that handles its own arm events. Arm moves,
 * volumeUp and volumeDown all end in setVolume, which records storedVolume, sets the device at
 * once and moves the arm; steps start from storedVolume, while fadeIn ramps to the arm's value.
 */
#include "VolumeKnob.h"

#include "IControlEvent.h"
#include "IMMAudioCD.h"
#include "PlayerIds.h"
#include "PlayerWindow.h"

namespace {

constexpr std::int32_t kVolumeStep = 10;
constexpr std::int32_t kFullVolume = 100;
constexpr std::uint32_t kFadeInMs = 1000;

} // namespace

VolumeKnob::VolumeKnob(unsigned long windowId, IWindow* parent, PlayerWindow& window)
    : ICircularSlider(windowId, parent, parent, IRectangle()), playerWindow(&window)
{
    setRotationIncrement(kVolumeStep);
    setTickSpacing(1);
    setText("Volume");
    setArmRange(IRange(0, kFullVolume));
    enableTabStop();
    // The device keeps its own volume until the settings or the user set one.
    setValue(kFullVolume);
    // The knob is its own arm handler; the destructor stops this.
    handleEventsFor(this);
}

VolumeKnob::~VolumeKnob()
{
    stopHandlingEventsFor(this);
}

void VolumeKnob::setVolume(std::int32_t volume)
{
    storedVolume = volume;
    playerWindow->cdDevice->setVolume(static_cast<unsigned long>(volume), IMMDevice::allChannels,
                                      IMMMillisecondTime(), IMMDevice::wait);
    setValue(volume);
}

void VolumeKnob::volumeUp()
{
    // Clamped so the sum stays within 100: 95 steps from 90 to 100, and 100 stays 100.
    const std::int32_t from =
        storedVolume > kFullVolume - kVolumeStep ? kFullVolume - kVolumeStep : storedVolume;
    setVolume(from + kVolumeStep);
}

void VolumeKnob::volumeDown()
{
    // Likewise 5 steps from 10 down to 0.
    const std::int32_t from = storedVolume < kVolumeStep ? kVolumeStep : storedVolume;
    setVolume(from - kVolumeStep);
}

void VolumeKnob::fadeIn()
{
    IMMAudioCD& device = *playerWindow->cdDevice;
    // Waiting for the drop to 0 lets the one-second ramp start from silence.
    device.setVolume(0, IMMDevice::allChannels, IMMMillisecondTime(), IMMDevice::wait);
    device.setVolume(static_cast<unsigned long>(value()), IMMDevice::allChannels,
                     IMMMillisecondTime(kFadeInMs), IMMDevice::notify);
}

bool VolumeKnob::armTracking(IControlEvent& event)
{
    if (event.controlId() != volumeKnobId)
        return false;
    setVolume(static_cast<std::int32_t>(event.parameter2().asLong()));
    return true;
}
