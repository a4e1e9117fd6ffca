#pragma once

#include "IDialogTemplate.h"

class DialogUnits;
class IFrameWindow;

// Creates the child windows of a dialog template in its frame, placed inside
// a box `boxHeight` pixels high. Each child deletes itself when the frame's
// window goes.
void createDialogItems(IFrameWindow& frame, const IDialogTemplate& dialog, const DialogUnits& units,
                       int boxHeight);
