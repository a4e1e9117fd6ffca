/*
 * Exercises ICheckBox through its Qt widget. Program calls to select and deselect change the state
 * without any event, while a user click or the space bar toggles it and raises a select event at
 * the box. The fixture has two recorders: one on the box, which consumes, and one on the canvas,
 * so a test can tell where an event was handled. The box recorder's onEvent snapshots isSelected
 * at each report, showing the state a handler would see.
 */
#include "ICheckBox.h"

#include "ControlTestSupport.h"
#include "SyntheticInput.h"

#include <QCheckBox>
#include <gtest/gtest.h>

namespace {

class CheckBoxTest : public testing::Test {
protected:
    CheckBoxTest()
    {
        // The tilde marks the mnemonic; TextMarksTheMnemonicAndReadsBackAsGiven checks that it
        // becomes Qt's ampersand while text() returns the tilde form.
        box.setText("~Music scan");
        box.sizeTo({box.minimumSize().width(), box.minimumSize().height()});
        recorder.handleEventsFor(&box);
        recorder.onEvent = [this](const IEvent&) { selectedWhenReported.push_back(box.isSelected()); };
        ownerRecorder.handleEventsFor(&windows.canvas);
    }

    void userClick() { SyntheticInput::click(*box.widget()); }

    ControlFixtureWindows windows;
    ICheckBox box{4020, &windows.canvas, &windows.canvas};
    std::vector<std::string> log;
    std::vector<bool> selectedWhenReported;
    // The second argument true makes this recorder consume the box's events; the canvas recorder
    // below does not.
    EventRecorder recorder{log, true};
    std::vector<std::string> ownerLog;
    EventRecorder ownerRecorder{ownerLog};
};

TEST_F(CheckBoxTest, ProgramSelectAndDeselectReportNothing)
{
    box.select();
    EXPECT_TRUE(box.isSelected());
    box.select();
    box.deselect();
    EXPECT_FALSE(box.isSelected());
    box.select(true);
    box.select(false);
    EXPECT_TRUE(log.empty());
}

TEST_F(CheckBoxTest, UserClickTogglesAndThenReportsTheSelectionAtTheBox)
{
    userClick();
    userClick();
    // Each entry is the type, the id 4020 and a second parameter of 0. Two clicks log twice, once
    // selecting and once deselecting, and the snapshots show the state after each toggle.
    EXPECT_EQ(log, (std::vector<std::string>{"select 4020 0", "select 4020 0"}));
    EXPECT_EQ(selectedWhenReported, (std::vector<bool>{true, false}))
        << "the handler sees the state after the click";
    EXPECT_TRUE(ownerLog.empty()) << "the selection is the box's own event";
}

TEST_F(CheckBoxTest, ProgramDeselectAfterAUserSelectReportsOnlyTheClick)
{
    userClick();
    box.deselect();
    EXPECT_FALSE(box.isSelected());
    // The program deselect adds no entry, so only the click's select is logged.
    EXPECT_EQ(log, std::vector<std::string>{"select 4020 0"});
}

TEST_F(CheckBoxTest, SpaceBarActsAsAClick)
{
    // A press and release of Space, sent straight to the widget, must select the box and log one
    // select, just as a click does.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QCoreApplication::sendEvent(box.widget(), &press);
    QCoreApplication::sendEvent(box.widget(), &release);
    EXPECT_TRUE(box.isSelected());
    EXPECT_EQ(log, std::vector<std::string>{"select 4020 0"});
}

TEST_F(CheckBoxTest, TextMarksTheMnemonicAndReadsBackAsGiven)
{
    EXPECT_EQ(static_cast<QCheckBox*>(box.widget())->text(), QStringLiteral("&Music scan"));
    EXPECT_EQ(box.text(), "~Music scan");
}

} // namespace
