// Game time: scaled and real time since start, the frame's durations and the physics step.
#pragma once

#include <cstdint>

namespace platform {

struct GameTime {
    double time = 0;         // game time, scaled
    double unscaledTime = 0; // real (or virtual) time since start
    double fixedTime = 0;    // game time of the last physics step
    float deltaTime = 0;     // of the current frame, or 0.02 inside a physics step
    float unscaledDeltaTime = 0;
    float timeScale = 1;
    std::int64_t frameCount = 0;
    static constexpr double kFixedStep = 0.02;
    static constexpr double kTimeEpsilon =
        1e-9; // a physics step is due when its time is reached this closely
};

} // namespace platform
