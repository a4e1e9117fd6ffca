#pragma once

// Generous bounds for the real executable on a busy machine; the tests wait
// on conditions and only fail when one is not met within its bound.
constexpr int kWindowTimeoutMs = 30000;
constexpr int kExitTimeoutMs = 30000;

// The main window's title and the startup error box's.
constexpr const char* kMainWindowTitle = "Kestrune V0.21";
constexpr const char* kErrorBoxTitle = "Exeption Caught Ext";
// The name Qt gives the application: its executable's.
constexpr const char* kApplicationName = "kestrune";
