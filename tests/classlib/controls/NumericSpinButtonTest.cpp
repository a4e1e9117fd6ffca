/*
 * Tests INumericSpinButton, set up with range 2..30 and value 5. setValue clamps, a narrower range
 * pulls the value inside it, and a reversed range throws. value() returns the typed number before
 * the field is left. The up arrow steps but stops at the top. retype() selects the line edit's
 * text and types over it.
 */
#include "INumericSpinButton.h"

#include "ControlTestSupport.h"
#include "IException.h"
#include "SyntheticInput.h"

#include <QLineEdit>
#include <QSpinBox>
#include <gtest/gtest.h>

namespace {

class NumericSpinButtonTest : public testing::Test {
protected:
    NumericSpinButtonTest()
    {
        spin.setRange(IRange(2, 30));
        spin.setValue(5);
    }

    void retype(const QString& text)
    {
        // Selecting all first makes the typed characters replace the old value instead of adding
        // to it.
        spin.widget()->findChild<QLineEdit*>()->selectAll();
        for (QChar c : text) {
            QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(spin.widget(), &key);
        }
    }

    ControlFixtureWindows windows;
    INumericSpinButton spin{302, &windows.canvas, &windows.canvas};
};

TEST_F(NumericSpinButtonTest, ValueIsClampedToTheRange)
{
    struct Row {
        long given;
        long held;
    };
    // In-range values stay as given, 31 is held at 30, and both 1 and −7 are held at 2.
    const Row rows[] = {{2, 2}, {30, 30}, {31, 30}, {1, 2}, {-7, 2}, {17, 17}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.given);
        spin.setValue(row.given);
        EXPECT_EQ(spin.value(), row.held);
    }
}

TEST_F(NumericSpinButtonTest, NarrowerRangeMovesTheValueInside)
{
    spin.setValue(25);
    // 25 lies above the new top of 10, so it becomes 10.
    spin.setRange(IRange(0, 10));
    EXPECT_EQ(spin.value(), 10);
    EXPECT_EQ(spin.range(), IRange(0, 10));
    EXPECT_THROW(spin.setRange(IRange(5, 4)), IInvalidParameter);
}

TEST_F(NumericSpinButtonTest, ValueIsTheNumberTypedEvenBeforeTheFieldIsLeft)
{
    retype(QStringLiteral("17"));
    EXPECT_EQ(spin.value(), 17);
    spin.setRange(IRange(10, 30));
    spin.setValue(20);
    // 3 is below the minimum of 10, but value() returns what the field holds as is.
    retype(QStringLiteral("3")); // could still become 30: the field holds 3 for now
    EXPECT_EQ(spin.value(), 3);
}

TEST_F(NumericSpinButtonTest, ArrowKeysStepWithinTheRange)
{
    spin.setValue(29);
    // 29 steps to 30, and the second press stays at 30.
    SyntheticInput::key(*spin.widget(), Qt::Key_Up);
    SyntheticInput::key(*spin.widget(), Qt::Key_Up);
    EXPECT_EQ(spin.value(), 30);
}

} // namespace
