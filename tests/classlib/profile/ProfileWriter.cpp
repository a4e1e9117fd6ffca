// Writes `count` keys "<prefix><i>" with the value "value <i>" into one
// application of a profile file, one write per key, as a second program sharing
// the file with the profile tests. Exits with 1 and the error's text on failure.
#include "IException.h"
#include "IProfile.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s file application key-prefix count\n", argv[0]);
        return 2;
    }
    try {
        IProfile profile(argv[1]);
        const int count = std::stoi(argv[4]);
        for (int i = 0; i < count; ++i) {
            const std::string key = argv[3] + std::to_string(i);
            profile.addOrReplaceElementWithKey(key.c_str(), "value " + std::to_string(i), argv[2]);
        }
    } catch (const IException& error) {
        std::fprintf(stderr, "%s\n", error.text());
        return 1;
    }
    return 0;
}
