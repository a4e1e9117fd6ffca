/*
 * Checks that visibleText turns each control byte, including the zero byte, ESC, CR, LF, tab and
 * DEL, into '?', while printable ASCII and the bytes of a UTF-8 letter pass unchanged.
 */
#include "VisibleText.h"

#include <gtest/gtest.h>

#include <string>

using namespace std::string_literals;

TEST(VisibleTextTest, EveryControlCharacterBecomesAQuestionMark)
{
    struct Row {
        const char* name;
        std::string text;
        std::string shown;
    };
    const Row rows[] = {
        {"zero byte", "disc.bin\0tail"s, "disc.bin?tail"},
        {"escape sequence", "\x1b[2J\x1b]0;owned\x07x", "?[2J?]0;owned?x"},
        {"carriage return, line feed, tab", "a\rb\nc\td", "a?b?c?d"},
        {"delete", "a\x7f", "a?"},
        {"printable ASCII and UTF-8 stay", "Caf\xc3\xa9 ~!\"", "Caf\xc3\xa9 ~!\""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(visibleText(row.text), row.shown);
    }
}
