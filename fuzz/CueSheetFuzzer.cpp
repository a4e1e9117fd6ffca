// The input is a CUE sheet, written next to a data file it may name and
// opened as the drive's image.
#include "FuzzTray.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::filesystem::path sheet = fuzzDirectory() / "disc.cue";
    writeFile(sheet, std::string_view(reinterpret_cast<const char*>(data), size));
    try {
        const auto drive = DiscDrive::open(sheet.string());
        playThrough(*drive);
    } catch (const IException&) {
    }
    return 0;
}
