// What the benchmarks that start the player in child processes share.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

std::int64_t monotonicNs();

// Lets the child processes run offscreen when there is no display, and on
// the demo disc of scripts/run.sh, written into trayDirectory, unless
// CDAUDIO_DRIVE names a drive already. Raises IException when the disc
// cannot be written.
void prepareChildEnvironment(const std::string& trayDirectory);

// Waits until the first top-level window is exposed (or a few seconds have
// passed) and prints "shown <monotonic ns>".
void reportWindowShown();

struct ChildRun {
    std::int64_t startedNs = 0;
    std::string output;
    bool succeeded = false;
};

// Starts this program again as "<self> --child <arguments...>" and collects
// what it prints until it ends.
ChildRun runSelfAsChild(const std::vector<std::string>& arguments);

// The rest of the line after "<key> " in output, or "" when there is none.
std::string valueAfter(const std::string& output, const std::string& key);

const char* verdict(bool met);
