#include "PlayerResources.h"

#include "IResourceLibrary.h"
#include "PlayerIds.h"

#include <string>
#include <vector>

namespace {

std::string bitmapPath(unsigned long id)
{
    return ":/kestrune/bitmaps/" + std::to_string(id) + ".xpm";
}

IAcceleratorEntry characterKey(char32_t character, PlayerCommand command)
{
    IAcceleratorEntry entry;
    entry.kind = IAcceleratorEntry::Kind::character;
    entry.character = character;
    entry.command = command;
    return entry;
}

enum class Ctrl { no, yes };

IAcceleratorEntry virtualKey(IVirtualKey key, Ctrl ctrl, PlayerCommand command)
{
    IAcceleratorEntry entry;
    entry.kind = IAcceleratorEntry::Kind::virtualKey;
    entry.key = key;
    entry.ctrl = ctrl == Ctrl::yes;
    entry.command = command;
    return entry;
}

// The keys of the main window. A character entry matches what was typed, so
// 'E' is Shift+e and '+' is whichever key gives a plus.
std::vector<IAcceleratorEntry> playerKeys()
{
    return {
        characterKey(U'e', ejectCommand),
        characterKey(U'E', ejectCommand),
        characterKey(U'p', playCommand),
        characterKey(U'P', playCommand),
        characterKey(U's', stopCommand),
        characterKey(U'S', stopCommand),
        virtualKey(IVirtualKey::pause, Ctrl::no, pauseCommand),
        virtualKey(IVirtualKey::backspace, Ctrl::no, restartEntryCommand),
        characterKey(U'-', volumeDownCommand),
        characterKey(U'+', volumeUpCommand),
        virtualKey(IVirtualKey::pageDown, Ctrl::no, back30SecondsCommand),
        virtualKey(IVirtualKey::pageUp, Ctrl::no, forward30SecondsCommand),
        virtualKey(IVirtualKey::right, Ctrl::yes, nextEntryCommand),
        virtualKey(IVirtualKey::left, Ctrl::yes, previousEntryCommand),
        virtualKey(IVirtualKey::up, Ctrl::yes, toggleScanForwardCommand),
        virtualKey(IVirtualKey::down, Ctrl::yes, toggleScanBackwardCommand),
    };
}

} // namespace

void installPlayerResources(IResourceLibrary& library)
{
    library.addString(setupString, "Setup")
        .addString(titlesString, "Titles and play order")
        .addString(productTitleString, "Kestrune V0.21");

    library.addIcon(playerIcon, ":/kestrune/icons/1020.xpm");
    library.addAcceleratorTable(playerAccelerators, playerKeys());

    library.addBitmap(closeBitmap, bitmapPath(closeBitmap))
        .addBitmap(pauseBitmap, bitmapPath(pauseBitmap))
        .addBitmap(stopBitmap, bitmapPath(stopBitmap))
        .addBitmap(ejectBitmap, bitmapPath(ejectBitmap));
    for (unsigned long frame = 0; frame < kScanFrameCount; ++frame) {
        library.addBitmap(scanForwardFirstBitmap + frame, bitmapPath(scanForwardFirstBitmap + frame));
        library.addBitmap(scanBackwardFirstBitmap + frame, bitmapPath(scanBackwardFirstBitmap + frame));
    }
    for (unsigned long frame = 0; frame < kPlayFrameCount; ++frame)
        library.addBitmap(playFirstBitmap + frame, bitmapPath(playFirstBitmap + frame));
}
