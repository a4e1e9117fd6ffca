#pragma once

#include <QPixmap>

class IResourceLibrary;

// The picture of bitmap resource `id` of `library`. IAccessError naming the
// bitmap when the library has no such bitmap or its image cannot be read.
[[nodiscard]] QPixmap loadBitmap(const IResourceLibrary& library, unsigned long id);
