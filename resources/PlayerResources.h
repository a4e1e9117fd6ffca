#pragma once

class IResourceLibrary;

// Registers the player's strings, icon, bitmaps and accelerator table. The
// pictures are compiled into the program under ":/kestrune/".
void installPlayerResources(IResourceLibrary& library);
