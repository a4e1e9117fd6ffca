#pragma once

#include "IString.h"

#include <QString>

#include <cstdint>

// What a test puts in the settings file before the player starts. All six
// keys are written, so that the start shows no message box of its own.
struct StoredSettings {
    bool autoPlay = false;
    bool continuousPlay = false;
    std::int32_t volume = 100;
};

// A number as the settings file keeps it: four bytes, least significant first.
IString integerValue(std::int32_t number);

void writeSettings(const QString& file, const StoredSettings& settings = {});
