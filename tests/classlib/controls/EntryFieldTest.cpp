/*
 * Tests IEntryField over its QLineEdit. The length limit cuts text that is set and stops typing.
 * text() reads back what was typed. selectRange takes an inclusive range, clipped to the text, and
 * refuses reversed or negative ranges. type() sends one key press per character straight to the
 * widget.
 */
#include "IEntryField.h"

#include "ControlTestSupport.h"
#include "IException.h"
#include "SyntheticInput.h"

#include <QLineEdit>
#include <gtest/gtest.h>

namespace {

class EntryFieldTest : public testing::Test {
protected:
    QLineEdit& edit() { return *static_cast<QLineEdit*>(field.widget()); }
    void type(const QString& text)
    {
        for (QChar c : text) {
            // Key code 0 with the character as the event text, so the line edit inserts it as
            // typed input.
            QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(field.widget(), &key);
        }
    }

    ControlFixtureWindows windows;
    IEntryField field{1006, &windows.canvas, &windows.canvas};
};

TEST_F(EntryFieldTest, LimitCutsTextsAndRefusesFurtherTyping)
{
    // Limit 5 keeps the first five characters of "1, 2, 3", giving "1, 2,", so the typed 9 that
    // follows is refused.
    field.setLimit(5);
    field.setText("1, 2, 3");
    EXPECT_EQ(field.text(), "1, 2,");
    type(QStringLiteral("9"));
    EXPECT_EQ(field.text(), "1, 2,");

    field.setLimit(7);
    // Moves the cursor to the end without selecting, so typing appends.
    edit().end(false);
    type(QStringLiteral("789"));
    // With limit 7 only "78" fits after the five characters, and the 9 is dropped.
    EXPECT_EQ(field.text(), "1, 2,78") << "typing stops at the limit";
}

TEST_F(EntryFieldTest, TextReadsWhatTheUserTyped)
{
    field.setText("3, 1");
    edit().end(false);
    type(QStringLiteral(", 2"));
    EXPECT_EQ(field.text(), "3, 1, 2");
}

TEST_F(EntryFieldTest, SelectRangeIncludesBothEnds)
{
    struct Row {
        const char* text;
        long first;
        long last;
        const char* selected;
    };
    // Both ends are included, so 3..4 in "1, 13" picks "13" and 0..1 in "123" picks "12". In "0"
    // only the single digit is selected, and 5..9 lies beyond "abc" and selects nothing.
    const Row rows[] = {
        {"1, 13", 3, 4, "13"}, {"0", 0, 1, "0"}, // a one-digit number at the end: only the digit
        {"123", 0, 1, "12"},   {"7, 13 ", 3, 4, "13"},
        {"abc", 1, 1, "b"},    {"abc", 5, 9, ""}, // wholly beyond the text
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        field.setText(row.text);
        field.selectRange(IRange(row.first, row.last));
        EXPECT_EQ(edit().selectedText().toStdString(), row.selected);
    }
}

TEST_F(EntryFieldTest, ReversedOrNegativeRangeIsRefused)
{
    field.setText("1, 13");
    // 4..3 is reversed and −1..2 starts below zero.
    EXPECT_THROW(field.selectRange(IRange(4, 3)), IInvalidParameter);
    EXPECT_THROW(field.selectRange(IRange(-1, 2)), IInvalidParameter);
}

} // namespace
