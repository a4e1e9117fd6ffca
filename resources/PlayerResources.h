#pragma once

class IResourceLibrary;

// Registers the player's strings, icon, bitmaps, accelerator table and the
// About box's dialog template. The pictures are compiled into the program
// under ":/kestrune/".
void installPlayerResources(IResourceLibrary& library);
