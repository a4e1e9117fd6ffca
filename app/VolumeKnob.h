#pragma once

#include "ICircularSlider.h"
#include "ISliderArmHandler.h"

#include <cstdint>

class PlayerWindow;

// The volume knob of the main window, and the handler of its own arm: moving
// the arm sets the device's volume at once. Volumes are percent, 0 to 100.
// The device object is asked of the main window at every call.
class VolumeKnob : public ICircularSlider, public ISliderArmHandler {
public:
    VolumeKnob(unsigned long windowId, IWindow* parent, PlayerWindow& window);
    ~VolumeKnob() override;

    // Sets the device's volume at once and shows it; the value is not clamped.
    void setVolume(std::int32_t volume);
    // Ten up or down from the volume last set, within 0 to 100. The device is
    // asked even when the volume stays as it is.
    void volumeUp();
    void volumeDown();
    // The device's volume to 0 at once, then up to the shown value over a
    // second while the call has long returned. The knob keeps its value.
    void fadeIn();

    bool armTracking(IControlEvent& event) override;

    PlayerWindow* playerWindow;
    std::int32_t storedVolume = 100;
};
