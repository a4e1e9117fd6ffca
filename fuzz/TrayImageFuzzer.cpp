// The input's first byte chooses the name of the file that the rest of it is
// written to, in a tray directory that also holds disc.bin.
#include "FuzzTray.h"

#include <array>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::array<const char*, 6> names{"disc.cue", "disc.toc", "disc.nrg",
                                                  "disc.CUE", "disc.iso", "a.cue"};
    if (size == 0)
        return 0;
    const std::filesystem::path tray = fuzzDirectory();
    for (const char* name : names)
        std::filesystem::remove(tray / name);
    writeFile(tray / names[data[0] % names.size()],
              std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
    try {
        const auto drive = DiscDrive::open(tray.string());
        playThrough(*drive);
    } catch (const IException&) {
    }
    return 0;
}
