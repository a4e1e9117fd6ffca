// libFuzzer target over the profile text: any bytes either are refused as a
// damaged file or read the same through the index as through the parser, and
// come back the same after being written out.
#include "IException.h"
#include "ProfileText.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    ProfileContents contents;
    try {
        contents = parseProfileText(text, "fuzzed.ini");
    } catch (const IAccessError&) {
        return 0;
    }
    const ProfileIndex index = indexProfileText(text, "fuzzed.ini");
    for (const auto& application : contents) {
        const std::size_t at = index.find(application.name);
        if (at == ProfileIndex::npos)
            std::abort();
        const auto& range = index.applications[at];
        const std::string_view body = text.substr(range.bodyBegin, range.end - range.bodyBegin);
        for (const auto& [key, value] : application.entries) {
            const auto found = profileValue(body, key);
            if (!found || *found != value)
                std::abort();
        }
    }
    if (parseProfileText(profileText(contents), "written.ini") != contents)
        std::abort();
    return 0;
}
