/*
 * Loads the picture of a bitmap resource from the file path the library gives for its id, throwing
 * IAccessError with the id and path when Qt cannot read it.
 */
#include "BitmapLoader.h"

#include "IException.h"
#include "IResourceLibrary.h"

#include <string>

QPixmap loadBitmap(const IResourceLibrary& library, unsigned long id)
{
    const std::string& path = library.bitmapPath(id);
    QPixmap picture;
    if (!picture.load(QString::fromStdString(path)))
        throw IAccessError("Cannot load bitmap " + std::to_string(id) + " from \"" + path + "\"");
    return picture;
}
