/*
 * Copies the text, turning each byte below 0x20 and each 0x7f into '?'.
 */
#include "VisibleText.h"

std::string visibleText(std::string_view text)
{
    std::string shown(text);
    for (char& c : shown) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f)
            c = '?';
    }
    return shown;
}
