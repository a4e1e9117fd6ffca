#pragma once

#include <string>

// Generous bounds for the real executable on a busy machine; the tests wait
// on conditions and only fail when one is not met within its bound.
constexpr int kWindowTimeoutMs = 30000;
constexpr int kExitTimeoutMs = 30000;

// The main window's title and the startup error box's.
constexpr const char* kMainWindowTitle = "Kestrune V0.21";
constexpr const char* kErrorBoxTitle = "Exeption Caught Ext";
// The name Qt gives the application: its executable's.
constexpr const char* kApplicationName = "kestrune";

// What Qt and the libraries under it wrote: every line but the player's own
// reports of its device (an audio output that gives up may say so at any time).
inline std::string foreignLines(const std::string& written)
{
    std::string foreign;
    std::size_t start = 0;
    while (start < written.size()) {
        std::size_t end = written.find('\n', start);
        end = end == std::string::npos ? written.size() : end + 1;
        const std::string line = written.substr(start, end - start);
        if (line.rfind("kestrune: ", 0) != 0)
            foreign += line;
        start = end;
    }
    return foreign;
}
