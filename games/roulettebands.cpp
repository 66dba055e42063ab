// The wheel angle and the colour band under it.
#include "games/roulettebands.h"

#include <cmath>

namespace games {

float WrapDegrees(float rotation) {
    float wrapped = std::fmod(rotation, 360.0f);
    if (wrapped < 0) wrapped += 360.0f;
    return wrapped >= 360.0f ? 0.0f : wrapped;
}

int WheelAngle(float rotation) {
    // The default rounding mode rounds halves to even.
    const int angle = static_cast<int>(std::nearbyint(WrapDegrees(rotation)));
    return angle == 360 ? 0 : angle;
}

RouletteColour BandColour(int angle) {
    const int wrapped = (angle % 360 + 360) % 360;
    for (const ColourBand& band : colourBands)
        if (wrapped >= band.first && wrapped <= band.last) return band.colour;
    return colourBands.front().colour; // the bands cover every angle
}

std::int32_t Multiplier(RouletteColour colour) {
    return colour == RouletteColour::Green ? 14 : 2;
}

} // namespace games
