#pragma once

#include <string>

// Text and byte strings alike: a value may hold zero bytes.
using IString = std::string;
