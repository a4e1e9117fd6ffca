#pragma once

#include <string>

class TestDisc;

// Writes `disc` as a CUE sheet at `cuePath` and, next to it, a BIN file of raw
// CD-DA sectors named like the sheet with the extension ".bin" (".BIN" for a
// sheet named "*.CUE", as the player expects). The 2-second
// pregap before track 1 is not stored, as CD images usually do it. The BIN is
// written first, so a reader that sees the sheet finds its data complete.
// Returns the BIN's path; IAccessError naming the file when writing fails.
std::string writeCueBin(const TestDisc& disc, const std::string& cuePath);
