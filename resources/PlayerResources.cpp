/*
 * Registers the player's strings, the About box's dialog template, the icon, the accelerator table
 * and the button bitmaps in the given resource library. The helpers in the anonymous namespace
 * build accelerator entries and template items field by field. installPlayerResources is the only
 * entry point and calls them all. Each bitmap's path is made from its own resource id, and
 * animation frames are registered by counting up from each first-frame id.
 */
#include "PlayerResources.h"

#include "IFrameWindow.h"
#include "IResourceLibrary.h"
#include "PlayerIds.h"

#include <string>
#include <utility>
#include <vector>

namespace {

// The file name is the resource number itself, so each picture must be stored under its id; for
// example, 28957 gives ":/kestrune/bitmaps/28957.xpm".
std::string bitmapPath(unsigned long id)
{
    return ":/kestrune/bitmaps/" + std::to_string(id) + ".xpm";
}

// Sets only the character-kind fields; the virtual-key fields keep IAcceleratorEntry's defaults.
IAcceleratorEntry characterKey(char32_t character, PlayerCommand command)
{
    IAcceleratorEntry entry;
    entry.kind = IAcceleratorEntry::Kind::character;
    entry.character = character;
    entry.command = command;
    return entry;
}

// A named choice, so the key table reads Ctrl::yes rather than a bare true.
enum class Ctrl { no, yes };

// Matched by physical key rather than by typed character; ctrl is set only for Ctrl::yes, which
// the table uses just for the four arrow keys.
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
    // e, p and s are each listed in both cases, so the letter works whether it arrives lower or
    // upper case.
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

// Fills the fields every item has; callers then set the kind-specific ones (text, alignment,
// style) on the returned copy.
IDialogTemplate::Item item(IDialogTemplate::Item::Kind kind, unsigned long id, int x, int y, int width, int height)
{
    IDialogTemplate::Item item;
    item.kind = kind;
    item.id = id;
    item.x = x;
    item.y = y;
    item.width = width;
    item.height = height;
    return item;
}

// Only the product line passes an alignment other than the top-left default.
IDialogTemplate::Item staticText(unsigned long id, int x, int y, int width, int height, IString text,
                                 IStaticText::Alignment alignment = IStaticText::Alignment::topLeft)
{
    IDialogTemplate::Item label = item(IDialogTemplate::Item::Kind::staticText, id, x, y, width, height);
    label.text = std::move(text);
    label.alignment = alignment;
    return label;
}

// Group boxes here carry no text.
IDialogTemplate::Item groupBox(unsigned long id, int x, int y, int width, int height)
{
    return item(IDialogTemplate::Item::Kind::groupBox, id, x, y, width, height);
}

// The About box, in dialog units from its owner's lower-left corner. The
// flat group boxes 104 and 103 show as rules.
IDialogTemplate aboutBox()
{
    // The OK button is the only item given an explicit style: visible and a tab stop.
    IDialogTemplate::Item ok = item(IDialogTemplate::Item::Kind::pushButton, aboutOkButtonId, 91, 6, 40, 14);
    ok.text = "OK";
    ok.style = IDialogTemplate::Item::visible | IDialogTemplate::Item::tabStop;

    // Placed at (35, 16) with size 216 by 142, in the dialog units described above.
    IDialogTemplate dialog;
    dialog.title = "About...";
    dialog.x = 35;
    dialog.y = 16;
    dialog.width = 216;
    dialog.height = 142;
    dialog.frameStyle = IFrameWindow::titleBar | IFrameWindow::systemMenu | IFrameWindow::dialogBorder;
    dialog.visible = true;
    // y falls from 125 to 6 in reading order, so lines listed later in the text sit lower in the
    // box.
    dialog.items = {
        staticText(aboutProductLineId, 17, 125, 187, 10, "Kestrune V0.21",
                   IStaticText::Alignment::bottomCenter),
        staticText(aboutDescriptionLine1Id, 19, 104, 185, 8, "A program for playing audio CDs at your"),
        staticText(aboutDescriptionLine2Id, 19, 95, 186, 8, "own risk. Please report bugs to me at my"),
        staticText(aboutContactLine1Id, 19, 86, 188, 8, "project's issue tracker. Ideas and patches"),
        staticText(aboutContactLine5Id, 58, 42, 120, 8, "see the project's README"),
        ok,
        groupBox(aboutTopRuleId, 9, 120, 196, 7),
        staticText(aboutContactLine2Id, 20, 77, 182, 8, "are welcome there as well. Contact:"),
        staticText(aboutContactLine3Id, 58, 61, 73, 8, "Kestrune project"),
        staticText(aboutContactLine4Id, 58, 52, 95, 8, "Issue tracker"),
        groupBox(aboutMiddleRuleId, 9, 43, 203, 3),
        groupBox(aboutContactBoxId, 47, 36, 126, 42),
        groupBox(aboutInnerFrameId, 9, 30, 196, 110),
        groupBox(aboutOuterFrameId, 6, 27, 203, 115),
    };
    return dialog;
}

} // namespace

void installPlayerResources(IResourceLibrary& library)
{
    // addString returns the library, which lets the registrations chain.
    library.addString(setupString, "Setup")
        .addString(titlesString, "Titles and play order")
        .addString(productTitleString, "Kestrune V0.21");

    // aboutBox builds a fresh template on each call.
    library.addDialogTemplate(aboutDialogTemplate, aboutBox());

    // The icon shares the number 1020 with the main window's id.
    library.addIcon(playerIcon, ":/kestrune/icons/1020.xpm");
    library.addAcceleratorTable(playerAccelerators, playerKeys());

    // The close button and the three single-picture transport buttons each have one bitmap.
    library.addBitmap(closeBitmap, bitmapPath(closeBitmap))
        .addBitmap(pauseBitmap, bitmapPath(pauseBitmap))
        .addBitmap(stopBitmap, bitmapPath(stopBitmap))
        .addBitmap(ejectBitmap, bitmapPath(ejectBitmap));
    // One loop serves both scan animations because both have kScanFrameCount frames. Frames 0 to 5
    // register 28957 to 28962 and 28963 to 28968. These runs meet without overlapping because the
    // backward run starts six ids after the forward one.
    for (unsigned long frame = 0; frame < kScanFrameCount; ++frame) {
        library.addBitmap(scanForwardFirstBitmap + frame, bitmapPath(scanForwardFirstBitmap + frame));
        library.addBitmap(scanBackwardFirstBitmap + frame, bitmapPath(scanBackwardFirstBitmap + frame));
    }
    // The play animation takes ids 28969 to 28973.
    for (unsigned long frame = 0; frame < kPlayFrameCount; ++frame)
        library.addBitmap(playFirstBitmap + frame, bitmapPath(playFirstBitmap + frame));
}
