/*
 * Keeps the program's resources in one map per kind, keyed by id. Each add stores or overwrites an
 * entry, and each lookup goes through find, which throws IAccessError naming the kind and the id
 * when the id is absent.
 */
#include "IResourceLibrary.h"

#include "IException.h"

namespace {

template <typename Map>
const typename Map::mapped_type& find(const Map& map, unsigned long id, const char* kind)
{
    const auto it = map.find(id);
    if (it == map.end())
        throw IAccessError(std::string("No ") + kind + " resource with id " + std::to_string(id));
    // The reference points into the map and follows a later add with the same id, which assigns to
    // the same element.
    return it->second;
}

} // namespace

IResourceLibrary& IResourceLibrary::addString(unsigned long id, std::string text)
{
    // An id added twice keeps the last text; the same holds for every kind.
    strings[id] = std::move(text);
    return *this;
}

IResourceLibrary& IResourceLibrary::addBitmap(unsigned long id, std::string imagePath)
{
    bitmaps[id] = std::move(imagePath);
    return *this;
}

IResourceLibrary& IResourceLibrary::addIcon(unsigned long id, std::string imagePath)
{
    icons[id] = std::move(imagePath);
    return *this;
}

IResourceLibrary& IResourceLibrary::addAcceleratorTable(unsigned long id, std::vector<IAcceleratorEntry> entries)
{
    acceleratorTables[id] = std::move(entries);
    return *this;
}

IResourceLibrary& IResourceLibrary::addDialogTemplate(unsigned long id, IDialogTemplate dialog)
{
    dialogTemplates[id] = std::move(dialog);
    return *this;
}

const std::string& IResourceLibrary::loadString(unsigned long id) const
{
    return find(strings, id, "string");
}

const std::string& IResourceLibrary::bitmapPath(unsigned long id) const
{
    return find(bitmaps, id, "bitmap");
}

const std::string& IResourceLibrary::iconPath(unsigned long id) const
{
    return find(icons, id, "icon");
}

const std::vector<IAcceleratorEntry>& IResourceLibrary::acceleratorTable(unsigned long id) const
{
    return find(acceleratorTables, id, "accelerator table");
}

const IDialogTemplate& IResourceLibrary::dialogTemplate(unsigned long id) const
{
    return find(dialogTemplates, id, "dialog template");
}
