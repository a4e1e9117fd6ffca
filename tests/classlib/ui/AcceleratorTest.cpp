/*
 * Tests accelerator tables, each of which maps typed characters or virtual keys, with or without
 * Ctrl, to command numbers; an IAccelerator puts one table in force for a frame. SetUp registers
 * two tables in the application's user resource library and attaches a recording handler to the
 * frame. Each command that reaches the frame therefore lands in log as "frame:" and its number.
 * Keys are sent to the frame's child window or to the frame itself, and each test checks what the
 * log holds afterwards.
 */
#include "IAccelerator.h"
#include "IApplication.h"
#include "IException.h"
#include "IFrameWindow.h"
#include "TestWindows.h"

#include <gtest/gtest.h>

#include <QKeyEvent>

namespace {

constexpr unsigned long kPlayerTable = 8023;
constexpr unsigned long kOtherTable = 8024;

// A character entry is matched by the text a key produces, so 'e' and 'E' need separate entries
// and the keypad '+' hits the '+' entry.
IAcceleratorEntry character(char32_t c, unsigned long command)
{
    IAcceleratorEntry entry;
    entry.kind = IAcceleratorEntry::Kind::character;
    entry.character = c;
    entry.command = command;
    return entry;
}

// A virtual-key entry matches the key itself; ctrl says whether Ctrl must be held, and the table
// test expects any other modifier, Shift included, to stop the match.
IAcceleratorEntry virtualKey(IVirtualKey key, bool ctrl, unsigned long command)
{
    IAcceleratorEntry entry;
    entry.kind = IAcceleratorEntry::Kind::virtualKey;
    entry.key = key;
    entry.ctrl = ctrl;
    entry.command = command;
    return entry;
}

class AcceleratorFixture : public testing::Test {
protected:
    void SetUp() override
    {
        IApplication::current().userResourceLibrary().addAcceleratorTable(
            kPlayerTable,
            {character('e', 4008), character('E', 4008), character('p', 4005), character('P', 4005),
             virtualKey(IVirtualKey::pause, false, 4006), virtualKey(IVirtualKey::backspace, false, 4028),
             character('-', 4027), character('+', 4026), virtualKey(IVirtualKey::pageDown, false, 4034),
             virtualKey(IVirtualKey::pageUp, false, 4033), virtualKey(IVirtualKey::right, true, 4003),
             virtualKey(IVirtualKey::left, true, 4004)});
        IApplication::current().userResourceLibrary().addAcceleratorTable(kOtherTable, {character('p', 9)});
        handler.handleEventsFor(&frame);
    }

    // Types a key into a widget; true when something took it.
    bool type(QWidget* widget, int key, Qt::KeyboardModifiers modifiers, const QString& text = QString())
    {
        QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
        // Starting unaccepted makes the result report that some receiver accepted the press,
        // rather than the default state of a new event.
        press.setAccepted(false);
        return QCoreApplication::sendEvent(widget, &press) && press.isAccepted();
    }

    IFrameWindow frame{IResourceId(1020)};
    // The client is a child of the frame, so keys typed into it must travel up to the frame's
    // table.
    TestWindow client{1020, &frame, &frame};
    std::vector<std::string> log;
    RecordingCommandHandler handler{"frame", log};
};

TEST_F(AcceleratorFixture, TableKeysRaiseTheirCommandsAtTheFrame)
{
    IAccelerator accelerator(kPlayerTable, &frame);
    struct Key {
        const char* name;
        int key;
        Qt::KeyboardModifiers modifiers;
        QString text;
        const char* expected; // empty: no command
    };
    const Key keys[] = {
        {"e", Qt::Key_E, Qt::NoModifier, "e", "frame:4008"},
        {"Shift+E", Qt::Key_E, Qt::ShiftModifier, "E", "frame:4008"},
        {"p", Qt::Key_P, Qt::NoModifier, "p", "frame:4005"},
        {"plus on the keypad", Qt::Key_Plus, Qt::KeypadModifier, "+", "frame:4026"},
        {"Pause", Qt::Key_Pause, Qt::NoModifier, "", "frame:4006"},
        {"Page Up", Qt::Key_PageUp, Qt::NoModifier, "", "frame:4033"},
        {"Backspace", Qt::Key_Backspace, Qt::NoModifier, "", "frame:4028"},
        {"Ctrl+Right", Qt::Key_Right, Qt::ControlModifier, "", "frame:4003"},
        {"Right without Ctrl", Qt::Key_Right, Qt::NoModifier, "", ""},
        {"Ctrl+Shift+Right", Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier, "", ""},
        {"Ctrl+e", Qt::Key_E, Qt::ControlModifier, "\x05", ""},
        {"x", Qt::Key_X, Qt::NoModifier, "x", ""},
    };
    for (const Key& key : keys) {
        SCOPED_TRACE(key.name);
        log.clear();
        type(client.widget(), key.key, key.modifiers, key.text);
        if (*key.expected == '\0')
            EXPECT_TRUE(log.empty()) << "unexpected " << (log.empty() ? "" : log.front());
        else
            EXPECT_EQ(log, (std::vector<std::string>{key.expected}));
    }
}

TEST_F(AcceleratorFixture, PreviousTableComesBackWhenTheAcceleratorEnds)
{
    IAccelerator player(kPlayerTable, &frame);
    {
        // While the inner accelerator lives, only its table counts; its end brings back the player
        // table.
        IAccelerator other(kOtherTable, &frame);
        type(frame.widget(), Qt::Key_P, Qt::NoModifier, "p");
        EXPECT_EQ(log, (std::vector<std::string>{"frame:9"}));
        type(frame.widget(), Qt::Key_E, Qt::NoModifier, "e");
        EXPECT_EQ(log.size(), 1U) << "only the newest table is in force";
    }
    log.clear();
    type(frame.widget(), Qt::Key_P, Qt::NoModifier, "p");
    EXPECT_EQ(log, (std::vector<std::string>{"frame:4005"}));
}

TEST_F(AcceleratorFixture, KeysOfAnotherFrameAreNotTranslated)
{
    IAccelerator accelerator(kPlayerTable, &frame);
    IFrameWindow other{IResourceId(2000)};
    // A second frame, with no table and no handler, leaves the key unaccepted.
    EXPECT_FALSE(type(other.widget(), Qt::Key_P, Qt::NoModifier, "p"));
    EXPECT_TRUE(log.empty());
}

TEST_F(AcceleratorFixture, MissingTableIsAnError)
{
    // 8999 is in neither of the tables registered in SetUp.
    EXPECT_THROW(IAccelerator(8999, &frame), IAccessError);
}

TEST_F(AcceleratorFixture, AcceleratorOutlivingItsFrameEndsQuietly)
{
    auto doomed = std::make_unique<IFrameWindow>(IResourceId(1021));
    auto accelerator = std::make_unique<IAccelerator>(kPlayerTable, doomed.get());
    // The frame goes first; ending the accelerator afterwards must not touch it, and the test
    // passes if nothing fails on the way.
    doomed.reset();
    accelerator.reset();
    SUCCEED();
}

} // namespace
