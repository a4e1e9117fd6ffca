/*
 * Tests IAnimatedButton on a canvas, driven through synthetic mouse clicks and direct latch and
 * unlatch calls. The TransportButtons fixture builds eight sibling buttons whose creation order
 * and enableGroup calls form one group from scanBackward to eject, bounded by outsider and
 * nextGroup, and a table test checks which buttons end latched after each sequence. Other tests
 * cover when the command reaches the frame and owner, which mouse buttons count, the bitmap ids of
 * each built-in set, errors for missing bitmaps, background colour, and the frame animation, which
 * AnimationClock drives by sending timer events instead of waiting.
 */
#include "IAnimatedButton.h"

#include "AnimatedButtonWidget.h"
#include "ControlTestSupport.h"
#include "IApplication.h"
#include "IException.h"
#include "IMultiCellCanvas.h"
#include "IStaticText.h"
#include "SyntheticInput.h"

#include <QTimerEvent>
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <set>

using namespace std::chrono_literals;

namespace {

// Map keys follow this order, so loops over buttons and the set from latched() run from outsider
// to nextGroup.
enum class Button { outsider, scanBackward, scanForward, pause, play, stop, eject, nextGroup };

// Gives the names used by describe and SCOPED_TRACE; "?" only for a value outside the enum.
const char* nameOf(Button button)
{
    switch (button) {
    case Button::outsider:
        return "outsider";
    case Button::scanBackward:
        return "scanBackward";
    case Button::scanForward:
        return "scanForward";
    case Button::pause:
        return "pause";
    case Button::play:
        return "play";
    case Button::stop:
        return "stop";
    case Button::eject:
        return "eject";
    case Button::nextGroup:
        return "nextGroup";
    }
    return "?";
}

using S = IAnimatedButton;

// The player's six transport buttons, styled as the player styles them, in
// its sibling order; around them an auto-latching button before the group
// that scanBackward starts and one that starts the next group.
class TransportButtons : public testing::Test {
protected:
    // Buttons are made in sibling order: outsider first, then scanBackward, whose enableGroup
    // starts the group, then the others, until nextGroup's enableGroup starts the next one.
    // TestBitmaps::install runs before the setBitmaps calls that need it.
    TransportButtons()
    {
        TestBitmaps::install();
        add(Button::outsider, 4100, S::autoLatch);
        add(Button::scanBackward, 4002, S::latchable | S::animateWhenLatched).enableGroup().enableTabStop();
        add(Button::scanForward, 4001, S::latchable | S::animateWhenLatched);
        add(Button::pause, 4006, S::latchable | S::autoLatch | S::animateWhenLatched);
        add(Button::play, 4005, S::latchable | S::autoLatch | S::animateWhenLatched);
        add(Button::stop, 4007, S::animateWhenLatched);
        add(Button::eject, 4008, S::autoLatch | S::animateWhenLatched);
        add(Button::nextGroup, 4101, S::autoLatch).enableGroup();

        // Only the scan buttons get a 300 ms rate; the others keep the default, which the
        // animation test expects to be 1000 ms for play.
        at(Button::scanBackward).setAnimationRate(300).setBitmaps(S::AnimatedBitmaps::scanBackward);
        at(Button::scanForward).setAnimationRate(300).setBitmaps(S::AnimatedBitmaps::scanForward);
        at(Button::play).setBitmaps(S::AnimatedBitmaps::play);
        at(Button::pause).setBitmaps(S::AnimatedBitmaps::pause);
        at(Button::stop).setBitmaps(S::AnimatedBitmaps::stop);
        at(Button::eject).setBitmaps(S::AnimatedBitmaps::eject);
        // Each button gets a 40 by 24 size, since they are created with an empty rectangle.
        for (auto& [button, control] : buttons)
            control->sizeTo({40, 24});
    }

    // The canvas is parent and owner; the returned reference allows chained enableGroup and
    // enableTabStop calls. Adding a key twice would destroy the earlier button.
    IAnimatedButton& add(Button button, unsigned long id, S::Style style)
    {
        buttons[button] =
            std::make_unique<IAnimatedButton>(id, &windows.canvas, &windows.canvas, IRectangle(), style);
        return *buttons[button];
    }
    // map::at throws std::out_of_range for a button never added.
    IAnimatedButton& at(Button button) { return *buttons.at(button); }
    void click(Button button) { SyntheticInput::click(*at(button).widget()); }

    std::set<Button> latched()
    {
        std::set<Button> result;
        for (auto& [button, control] : buttons) {
            if (control->isLatched())
                result.insert(button);
        }
        return result;
    }

    ControlFixtureWindows windows;
    // Declared after windows, so the buttons are destroyed before the canvas they sit on.
    std::map<Button, std::unique_ptr<IAnimatedButton>> buttons;
};

// click goes through synthetic mouse input; latch and unlatch call the button directly, which the
// row names call a program latch.
enum class Act { click, latch, unlatch };

struct LatchRow {
    const char* name;
    std::vector<std::pair<Act, Button>> steps;
    std::set<Button> latchedAfter;
};

// Compares as text so a failing row prints button names; the set's order follows the enum, so
// equal sets give equal strings, and an empty set reads "(none)".
std::string describe(const std::set<Button>& set)
{
    std::string text;
    for (Button button : set)
        text += std::string(nameOf(button)) + " ";
    return text.empty() ? "(none)" : text;
}

TEST_F(TransportButtons, LatchingRules)
{
    // Together the rows expect that stop never latches, that play, pause and eject release one
    // another whether latched by click or by program, that the latchable scan buttons neither
    // release others nor are released, and that outsider and nextGroup stay outside the group.
    // Example: eject clicked, play latched, pause clicked leaves only pause.
    const LatchRow rows[] = {
        {"stop never latches on a click", {{Act::click, Button::stop}}, {}},
        {"program latch of stop does nothing", {{Act::latch, Button::stop}}, {}},
        {"eject latches on a click", {{Act::click, Button::eject}}, {Button::eject}},
        {"eject stays latched on a second click",
         {{Act::click, Button::eject}, {Act::click, Button::eject}},
         {Button::eject}},
        {"scan forward toggles", {{Act::click, Button::scanForward}}, {Button::scanForward}},
        {"scan forward toggles back",
         {{Act::click, Button::scanForward}, {Act::click, Button::scanForward}},
         {}},
        {"play toggles back", {{Act::click, Button::play}, {Act::click, Button::play}}, {}},
        {"clicking play releases pause",
         {{Act::click, Button::pause}, {Act::click, Button::play}},
         {Button::play}},
        {"clicking pause releases play and eject",
         {{Act::click, Button::eject}, {Act::latch, Button::play}, {Act::click, Button::pause}},
         {Button::pause}},
        {"program latch of play releases pause",
         {{Act::latch, Button::pause}, {Act::latch, Button::play}},
         {Button::play}},
        {"program latch of eject releases play",
         {{Act::click, Button::play}, {Act::latch, Button::eject}},
         {Button::eject}},
        {"scan buttons are not released by the group",
         {{Act::click, Button::scanForward},
          {Act::click, Button::scanBackward},
          {Act::click, Button::play},
          {Act::latch, Button::eject}},
         {Button::scanForward, Button::scanBackward, Button::eject}},
        {"latching a scan button releases nothing",
         {{Act::latch, Button::play}, {Act::latch, Button::scanForward}},
         {Button::play, Button::scanForward}},
        {"unlatching never changes another button",
         {{Act::latch, Button::play}, {Act::latch, Button::scanForward}, {Act::unlatch, Button::play}},
         {Button::scanForward}},
        {"latching a latched button changes nothing",
         {{Act::latch, Button::pause}, {Act::latch, Button::scanBackward}, {Act::latch, Button::pause}},
         {Button::pause, Button::scanBackward}},
        {"the group ends where the next one starts",
         {{Act::latch, Button::nextGroup}, {Act::latch, Button::outsider}, {Act::click, Button::play}},
         {Button::nextGroup, Button::outsider, Button::play}},
        {"a button outside the group does not release it",
         {{Act::click, Button::play}, {Act::click, Button::outsider}, {Act::click, Button::nextGroup}},
         {Button::play, Button::outsider, Button::nextGroup}},
    };
    for (const LatchRow& row : rows) {
        SCOPED_TRACE(row.name);
        // Every button is unlatched first so no row inherits latches from the one before.
        for (auto& [button, control] : buttons)
            control->unlatch();
        for (const auto& [act, button] : row.steps) {
            switch (act) {
            case Act::click:
                click(button);
                break;
            case Act::latch:
                at(button).latch();
                break;
            case Act::unlatch:
                at(button).unlatch();
                break;
            }
        }
        EXPECT_EQ(describe(latched()), describe(row.latchedAfter));
    }
}

TEST_F(TransportButtons, CommandArrivesAfterTheClickHasChangedTheLatch)
{
    std::vector<std::string> log;
    EventRecorder atFrame(log, true);
    atFrame.handleEventsFor(&windows.frame);
    std::vector<bool> latchedWhenCommandCame;
    // Runs when the frame records the command, reading scanForward's latch at that moment: true
    // after the first click, false after the second.
    atFrame.onEvent = [&](const IEvent&) {
        latchedWhenCommandCame.push_back(at(Button::scanForward).isLatched());
    };

    click(Button::scanForward);
    click(Button::scanForward);

    // 4001 is scanForward's id.
    EXPECT_EQ(log, (std::vector<std::string>{"command 4001 0", "command 4001 0"}));
    EXPECT_EQ(latchedWhenCommandCame, (std::vector<bool>{true, false}));
}

TEST_F(TransportButtons, ButtonsOwnHandlersDoNotSeeItsCommand)
{
    std::vector<std::string> atButton;
    std::vector<std::string> atOwner;
    EventRecorder buttonRecorder(atButton);
    EventRecorder ownerRecorder(atOwner, true);
    buttonRecorder.handleEventsFor(&at(Button::stop));
    ownerRecorder.handleEventsFor(&windows.canvas);
    click(Button::stop);
    EXPECT_TRUE(atButton.empty());
    EXPECT_EQ(atOwner, std::vector<std::string>{"command 4007 0"});
}

TEST_F(TransportButtons, OtherMouseButtonsNeitherLatchNorCommand)
{
    std::vector<std::string> log;
    EventRecorder atFrame(log, true);
    atFrame.handleEventsFor(&windows.frame);
    SyntheticInput::click(*at(Button::scanForward).widget(), Qt::RightButton);
    SyntheticInput::click(*at(Button::scanForward).widget(), Qt::MiddleButton);
    EXPECT_FALSE(at(Button::scanForward).isLatched());
    EXPECT_TRUE(log.empty());
}

// The player's own arrangement: display lines and the other controls share
// the grid canvas with the transport buttons; the group still starts at the
// scan-backward button and runs past the buttons.
TEST(TransportButtonsInTheGrid, PlayPauseAndEjectReleaseEachOther)
{
    TestBitmaps::install();
    IFrameWindow frame{IResourceId(1020)};
    IMultiCellCanvas grid(1020, &frame, &frame);
    IStaticText discTitle(4013, &grid, &grid);
    IStaticText trackTitle(4011, &grid, &grid);
    const IAnimatedButton::Style transport = S::latchable | S::animateWhenLatched;
    IAnimatedButton scanBackward(4002, &grid, &grid, IRectangle(), transport);
    scanBackward.enableTabStop().enableGroup();
    IAnimatedButton scanForward(4001, &grid, &grid, IRectangle(), transport);
    IAnimatedButton pause(4006, &grid, &grid, IRectangle(), transport | S::autoLatch);
    IAnimatedButton play(4005, &grid, &grid, IRectangle(), transport | S::autoLatch);
    IAnimatedButton stop(4007, &grid, &grid, IRectangle(), S::animateWhenLatched);
    IAnimatedButton eject(4008, &grid, &grid, IRectangle(), S::autoLatch | S::animateWhenLatched);
    // Buttons go into row 8 at these columns, leaving gaps between them; the two titles are added
    // to the grid after them but were created before them as siblings.
    IAnimatedButton* row[] = {&scanBackward, &scanForward, &pause, &play, &stop, &eject};
    const unsigned long columns[] = {2, 3, 5, 6, 7, 9};
    for (int i = 0; i < 6; ++i) {
        // All use the single-frame stop set, since only latching is checked here.
        row[i]->setBitmaps(S::AnimatedBitmaps::stop);
        grid.addToCell(row[i], columns[i], 8);
    }
    grid.addToCell(&discTitle, 2, 1, 8, 1);
    grid.addToCell(&trackTitle, 2, 2, 8, 1);
    grid.sizeTo({400, 300});

    SyntheticInput::click(*scanForward.widget());
    SyntheticInput::click(*play.widget());
    EXPECT_TRUE(play.isLatched());
    SyntheticInput::click(*pause.widget());
    EXPECT_TRUE(pause.isLatched());
    EXPECT_FALSE(play.isLatched());
    eject.latch();
    EXPECT_FALSE(pause.isLatched());
    EXPECT_TRUE(eject.isLatched());
    // scanForward, clicked first, is untouched by the releases among play, pause and eject.
    EXPECT_TRUE(scanForward.isLatched());
}

TEST_F(TransportButtons, BuiltInSetsMapToTheirBitmaps)
{
    struct Row {
        S::AnimatedBitmaps set;
        std::vector<unsigned long> ids;
    };
    // Play has five ids, each scan set six and the others one, matching the frame counts the
    // animation tests expect.
    const Row rows[] = {
        {S::AnimatedBitmaps::stop, {28953}},
        {S::AnimatedBitmaps::pause, {28950}},
        {S::AnimatedBitmaps::play, {28969, 28970, 28971, 28972, 28973}},
        {S::AnimatedBitmaps::scanForward, {28957, 28958, 28959, 28960, 28961, 28962}},
        {S::AnimatedBitmaps::scanBackward, {28963, 28964, 28965, 28966, 28967, 28968}},
        {S::AnimatedBitmaps::eject, {28956}},
    };
    for (const Row& row : rows) {
        // Cast because an enum class has no stream output for the trace message.
        SCOPED_TRACE(static_cast<unsigned long>(row.set));
        EXPECT_EQ(S::bitmapIds(row.set), row.ids);
    }
}

TEST_F(TransportButtons, MissingBitmapIsAnErrorNamingIt)
{
    // With the library empty, setBitmaps on play with the scanForward set must fail on the first
    // id of that set, 28957.
    IResourceLibrary empty;
    IApplication::current().setResourceLibrary(empty);
    try {
        at(Button::play).setBitmaps(S::AnimatedBitmaps::scanForward);
        ADD_FAILURE() << "no exception";
    } catch (const IAccessError& error) {
        EXPECT_NE(std::string(error.text()).find("28957"), std::string::npos) << error.text();
    }
    IApplication::current().setResourceLibrary();
    // play keeps the five frames of the play set loaded in the fixture, so a failed setBitmaps
    // leaves the button unchanged.
    EXPECT_EQ(at(Button::play).frameCount(), 5u) << "the button keeps its bitmaps";
}

TEST_F(TransportButtons, BackgroundColourShowsOnTheFace)
{
    // Yellow: red and green high, blue low, checked with margins rather than exact values.
    at(Button::scanForward).setBackgroundColor(IColor(255, 255, 0));
    const QImage face = at(Button::scanForward).widget()->grab().toImage();
    // Left of the bitmap, inside the bevel.
    const QColor shown = face.pixelColor(3, face.height() / 2);
    EXPECT_GT(shown.red(), 200);
    EXPECT_GT(shown.green(), 200);
    EXPECT_LT(shown.blue(), 100) << shown.name().toStdString();
}

// Stands in for the passing of time: delivers the ticks of a button's
// animation timer that so many milliseconds would bring since the button was
// latched.
class AnimationClock {
public:
    // Reaches the animation timer through the button's widget; the clock holds a reference, so it
    // must not outlive the button.
    explicit AnimationClock(IAnimatedButton& button)
        : timer(static_cast<AnimatedButtonWidget*>(button.widget())->animationTimer())
    {
    }

    // Call right after latching, so periods are counted from that moment.
    void restart() { elapsed = 0ms; }
    void advance(std::chrono::milliseconds by)
    {
        // Ticks are whole periods passed: with a 300 ms period, going from 0 to 299 ms sends none,
        // and a further 300 ms, to 599, sends one. Delivery stops once the timer is inactive, as
        // after an unlatch.
        const auto period = std::chrono::milliseconds(timer.interval());
        const auto ticksBefore = elapsed / period;
        elapsed += by;
        for (auto tick = ticksBefore; tick < elapsed / period && timer.isActive(); ++tick) {
            // A QTimerEvent carrying the timer's own id, sent straight to the QTimer, makes it act
            // as if that tick had fired.
            QTimerEvent event(timer.timerId());
            QCoreApplication::sendEvent(&timer, &event);
        }
    }

private:
    QTimer& timer;
    std::chrono::milliseconds elapsed{0};
};

struct AnimationRow {
    Button button;
    std::chrono::milliseconds period;
    unsigned long frames;
};

TEST_F(TransportButtons, LatchedButtonStepsThroughItsFramesOnePerPeriod)
{
    // Example for play: 999 ms after the latch it still shows frame 0; at 1999 ms, one tick, frame
    // 1; after the fifth period, at 5999 ms, 5 % 5 brings it back to frame 0.
    const AnimationRow rows[] = {{Button::play, 1000ms, 5}, {Button::scanForward, 300ms, 6}};
    for (const AnimationRow& row : rows) {
        SCOPED_TRACE(nameOf(row.button));
        IAnimatedButton& button = at(row.button);
        AnimationClock clock(button);
        EXPECT_EQ(button.frameCount(), row.frames);
        EXPECT_EQ(std::chrono::milliseconds(button.animationRate()), row.period);

        button.latch();
        clock.restart();
        EXPECT_EQ(button.currentFrame(), 0u) << "shows the first frame from the moment it is latched";
        clock.advance(row.period - 1ms);
        EXPECT_EQ(button.currentFrame(), 0u);
        for (unsigned long step = 1; step <= row.frames; ++step) {
            clock.advance(row.period);
            EXPECT_EQ(button.currentFrame(), step % row.frames) << "after period " << step;
        }
        // Unlatched again so the button leaves the row as the fixture made it.
        button.unlatch();
    }
}

TEST_F(TransportButtons, UnlatchingGoesBackToTheFirstFrameAndStops)
{
    IAnimatedButton& play = at(Button::play);
    AnimationClock clock(play);
    click(Button::play);
    clock.restart();
    // Three 1000 ms periods give three ticks, hence frame 3.
    clock.advance(3000ms);
    ASSERT_EQ(play.currentFrame(), 3u);

    // play toggles, so this second click unlatches it.
    click(Button::play);
    EXPECT_EQ(play.currentFrame(), 0u);
    EXPECT_FALSE(play.isAnimating());

    play.latch();
    clock.restart();
    clock.advance(1000ms);
    EXPECT_EQ(play.currentFrame(), 1u) << "a new latch starts over from the first frame";
}

TEST_F(TransportButtons, ReleaseByTheGroupStopsTheAnimation)
{
    at(Button::play).latch();
    AnimationClock clock(at(Button::play));
    clock.advance(2000ms);
    // pause belongs to play's group, so latching it releases play, which must stop and return to
    // frame 0.
    at(Button::pause).latch();
    EXPECT_FALSE(at(Button::play).isAnimating());
    EXPECT_EQ(at(Button::play).currentFrame(), 0u);
}

TEST_F(TransportButtons, OnlyLatchedMultiFrameButtonsAnimate)
{
    EXPECT_FALSE(at(Button::play).isAnimating()) << "not latched";
    at(Button::pause).latch();
    EXPECT_FALSE(at(Button::pause).isAnimating()) << "a single frame has nothing to step";

    // Has the five play frames and is latchable, but lacks animateWhenLatched, so only that style
    // flag is missing.
    IAnimatedButton still(4200, &windows.canvas, &windows.canvas, IRectangle(), S::latchable);
    still.setBitmaps(S::AnimatedBitmaps::play);
    still.latch();
    EXPECT_FALSE(still.isAnimating()) << "without animateWhenLatched";
}

TEST_F(TransportButtons, DisabledButtonKeepsItsLatchAndTakesNoClick)
{
    at(Button::play).latch();
    at(Button::play).disable();
    // Enabled, this click would toggle play off; disabled, it must be ignored.
    click(Button::play);
    EXPECT_TRUE(at(Button::play).isLatched());
}

} // namespace
