#pragma once

#include "IDialogTemplate.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// Keys that accelerator entries name by their key rather than by the character typed.
enum class IVirtualKey : std::uint16_t {
    backspace,
    tab,
    enter,
    escape,
    pause,
    pageUp,
    pageDown,
    home,
    end,
    left,
    right,
    up,
    down,
    insert,
    deleteKey,
};

struct IAcceleratorEntry {
    enum class Kind { character, virtualKey };
    Kind kind = Kind::character;
    char32_t character = 0; // Kind::character: the character as typed (Shift already applied)
    IVirtualKey key = IVirtualKey::enter;
    bool ctrl = false;
    bool shift = false;
    bool alt = false;
    unsigned long command = 0; // raised at the window the table is set on
};

// A program's resources, by numeric id: strings, bitmaps (the path of an
// image Qt can load, usually ":/..." inside the program), accelerator tables
// and dialog templates.
// The program fills one at start; the class library reads from it.
class IResourceLibrary {
public:
    IResourceLibrary& addString(unsigned long id, std::string text);
    IResourceLibrary& addBitmap(unsigned long id, std::string imagePath);
    IResourceLibrary& addIcon(unsigned long id, std::string imagePath);
    IResourceLibrary& addAcceleratorTable(unsigned long id, std::vector<IAcceleratorEntry> entries);
    IResourceLibrary& addDialogTemplate(unsigned long id, IDialogTemplate dialog);

    bool hasString(unsigned long id) const { return strings.count(id) != 0; }
    bool hasBitmap(unsigned long id) const { return bitmaps.count(id) != 0; }
    bool hasIcon(unsigned long id) const { return icons.count(id) != 0; }
    bool hasAcceleratorTable(unsigned long id) const { return acceleratorTables.count(id) != 0; }
    bool hasDialogTemplate(unsigned long id) const { return dialogTemplates.count(id) != 0; }

    // IAccessError naming the kind and the id when absent.
    const std::string& loadString(unsigned long id) const;
    const std::string& bitmapPath(unsigned long id) const;
    const std::string& iconPath(unsigned long id) const;
    const std::vector<IAcceleratorEntry>& acceleratorTable(unsigned long id) const;
    const IDialogTemplate& dialogTemplate(unsigned long id) const;

private:
    std::map<unsigned long, std::string> strings;
    std::map<unsigned long, std::string> bitmaps;
    std::map<unsigned long, std::string> icons;
    std::map<unsigned long, std::vector<IAcceleratorEntry>> acceleratorTables;
    std::map<unsigned long, IDialogTemplate> dialogTemplates;
};
