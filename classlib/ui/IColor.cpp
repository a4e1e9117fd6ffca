#include "IColor.h"

namespace {

struct Rgb {
    std::uint8_t r, g, b;
};

// Indexed by IColor::Color.
constexpr Rgb kNamed[] = {
    {255, 255, 255}, // white
    {0, 0, 0},       // black
    {0, 0, 255},     // blue
    {255, 0, 0},     // red
    {255, 0, 255},   // pink
    {0, 255, 0},     // green
    {0, 255, 255},   // cyan
    {255, 255, 0},   // yellow
    {128, 128, 128}, // darkGray
    {0, 0, 128},     // darkBlue
    {128, 0, 0},     // darkRed
    {128, 0, 128},   // darkPink
    {0, 128, 0},     // darkGreen
    {0, 128, 128},   // darkCyan
    {128, 128, 0},   // brown
    {204, 204, 204}, // paleGray
};

} // namespace

IColor::IColor(Color named)
{
    const Rgb& rgb = kNamed[static_cast<int>(named)];
    r = rgb.r;
    g = rgb.g;
    b = rgb.b;
}
