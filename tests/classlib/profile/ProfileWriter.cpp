// A second program sharing a profile file with the profile tests.
//
//   profile_writer file application key-prefix count
// writes `count` keys "<prefix><i>" with the value "value <i>" into one
// application, one write per key. Exits with 1 and the error's text on failure.
//
//   profile_writer hold file
// takes the profile's write lock as a writer holds it during a write, prints
// "locked" and keeps it until it is killed or its input ends.
#include "IException.h"
#include "IProfile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

int hold(const char* fileName)
{
    const int fd = open(fileName, O_RDONLY | O_CREAT, 0666);
    if (fd < 0 || flock(fd, LOCK_EX) != 0) {
        std::perror(fileName);
        return 1;
    }
    std::printf("locked\n");
    std::fflush(stdout);
    char byte;
    while (read(STDIN_FILENO, &byte, 1) > 0) {
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "hold") == 0)
        return hold(argv[2]);
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s file application key-prefix count | %s hold file\n", argv[0],
                     argv[0]);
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
        std::fprintf(stderr, "%s\n", error.text().c_str());
        return 1;
    }
    return 0;
}
