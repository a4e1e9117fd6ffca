/*
 * Exercises the player window's VolumeKnob through PlayerTestBed: steps of ten clamped to 0..100,
 * arm drags, and a one-second fade-in. It checks the knob's shown and stored values, the number of
 * command notifications from the CD device, and track 1's gain read back at clock times. The
 * fixture opens the window once per test and keeps references to it and its knob, so bed must be
 * declared before them.
 */
#include "VolumeKnob.h"
#include "IEvent.h"
#include "IMMAudioCD.h"
#include "INotification.h"
#include "PlayerIds.h"
#include "PlayerTestBed.h"
#include "PlayerWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>

namespace {

// Counts the device's requests made with the wait call type: every volume
// change of the knob is one.
class RequestCounter : public IObserver {
public:
    // Registers with the device on construction, so only notifications sent after it exists are
    // counted.
    explicit RequestCounter(IMMAudioCD& device) { handleNotificationsFor(device); }

    IObserver& dispatchNotificationEvent(const INotificationEvent& event) override
    {
        if (event.notificationId() == IMMDevice::commandNotifyId)
            ++count;
        return *this;
    }

    unsigned count = 0;
};

class VolumeKnobTest : public testing::Test {
protected:
    VolumeKnobTest() : window(bed.open()), knob(*window.volumeKnob) {}

    // Starts track 1 playing at the clock time returned.
    std::int64_t play()
    {
        window.cdDevice->play();
        return bed.env.nowMs();
    }

    double gainAt(std::int64_t ms) const { return bed.track1GainAt(ms); }

    PlayerTestBed bed;
    PlayerWindow& window;
    VolumeKnob& knob;
};

} // namespace

TEST_F(VolumeKnobTest, StepsGoTenUpOrDownWithinTheRangeAndAlwaysReachTheDevice)
{
    struct Row {
        std::int32_t from;
        bool up;
        std::int32_t to;
    };
    // Each row is clamped: 93 up gives 103, cut to 100; 5 down gives -5, raised to 0. Rows already
    // at a limit, such as 100 up, still count one request.
    const Row rows[] = {
        {95, true, 100}, {93, true, 100}, {100, true, 100}, {0, true, 10},
        {5, false, 0},   {17, false, 7},  {0, false, 0},    {100, false, 90},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.from) + (row.up ? " up" : " down"));
        knob.setVolume(row.from);
        // Made after setVolume so the request from setting the start value is not counted.
        RequestCounter requests(*window.cdDevice);

        if (row.up)
            knob.volumeUp();
        else
            knob.volumeDown();

        EXPECT_EQ(knob.storedVolume, row.to);
        EXPECT_EQ(knob.value(), row.to);
        EXPECT_EQ(requests.count, 1u);
    }
}

TEST_F(VolumeKnobTest, DraggingTheArmSetsTheDeviceAtOnceAndStepsGoOnFromThere)
{
    const std::int64_t start = play();
    // Advances the clock past start + 500 before that moment's gain is read.
    bed.env.advance(1000);
    ASSERT_NEAR(gainAt(start + 500), 1.0, 0.01) << "the device starts at full volume";

    // The knob reports the arm's new value while it is dragged.
    EXPECT_TRUE(knob.sendEvent(IEventType::sliderArmTracking, volumeKnobId, 37));
    const std::int64_t dragged = bed.env.nowMs();
    bed.env.advance(500);
    EXPECT_EQ(knob.storedVolume, 37);
    EXPECT_EQ(knob.value(), 37);
    // A value of 37 on the 0..100 scale is expected as a gain of 0.37.
    EXPECT_NEAR(gainAt(dragged), 0.37, 0.01);

    knob.volumeUp();
    const std::int64_t stepped = bed.env.nowMs();
    bed.env.advance(500);
    EXPECT_EQ(knob.value(), 47);
    EXPECT_NEAR(gainAt(stepped), 0.47, 0.01);
}

TEST_F(VolumeKnobTest, ArmNotificationsOfOtherControlsAreLeftAlone)
{
    knob.setVolume(60);
    RequestCounter requests(*window.cdDevice);

    EXPECT_FALSE(knob.sendEvent(IEventType::sliderArmTracking, musicScanBoxId, 20));
    EXPECT_FALSE(knob.sendEvent(IEventType::sliderArmChanged, volumeKnobId, 20));

    EXPECT_EQ(knob.storedVolume, 60);
    EXPECT_EQ(knob.value(), 60);
    EXPECT_EQ(requests.count, 0u);
}

TEST_F(VolumeKnobTest, AFadeInRisesFromSilenceToTheKnobsValueOverOneSecond)
{
    knob.setVolume(70);
    knob.storedVolume = 55; // the fade follows the shown value, not the stored one
    play();
    bed.env.advance(2000);

    const std::int64_t fade = bed.env.nowMs();
    knob.fadeIn();
    EXPECT_EQ(bed.env.nowMs(), fade) << "the ramp runs after the call has returned";
    bed.env.advance(1500);

    EXPECT_LT(gainAt(fade), 0.01);
    // The ramp is linear: a quarter of the way through the second, at 250 ms, the gain is 0.7 ×
    // 0.25 = 0.175.
    EXPECT_NEAR(gainAt(fade + 250), 0.7 * 0.25, 0.015);
    EXPECT_NEAR(gainAt(fade + 500), 0.7 * 0.5, 0.015);
    EXPECT_NEAR(gainAt(fade + 1100), 0.7, 0.01);
    EXPECT_EQ(knob.value(), 70);
    EXPECT_EQ(knob.storedVolume, 55);
}
