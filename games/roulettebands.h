// The colour roulette's wheel: its thirteen colour bands by wheel angle and what each colour pays.
#pragma once

#include <array>
#include <cstdint>

namespace games {

enum class RouletteColour { Orange, Black, Green };

// Whole wheel angles first..last (inclusive) that show one colour.
struct ColourBand {
    int first, last;
    RouletteColour colour;
};

inline constexpr std::array<ColourBand, 13> colourBands{{
    {0, 28, RouletteColour::Orange},
    {29, 55, RouletteColour::Black},
    {56, 83, RouletteColour::Orange},
    {84, 110, RouletteColour::Black},
    {111, 138, RouletteColour::Orange},
    {139, 166, RouletteColour::Black},
    {167, 193, RouletteColour::Green},
    {194, 221, RouletteColour::Orange},
    {222, 249, RouletteColour::Black},
    {250, 276, RouletteColour::Orange},
    {277, 304, RouletteColour::Black},
    {305, 331, RouletteColour::Orange},
    {332, 359, RouletteColour::Black},
}};

// A rotation in degrees as the wheel angle 0..359: any number of turns dropped, rounded to the nearest
// whole degree with halves to even, and 360 counted as 0.
int WheelAngle(float rotation);

// The rotation brought into [0, 360) degrees, the same orientation.
float WrapDegrees(float rotation);

// The colour of the band holding a wheel angle 0..359.
RouletteColour BandColour(int angle);

// What a winning stake is multiplied by before the tenth is taken off.
std::int32_t Multiplier(RouletteColour colour);

} // namespace games
