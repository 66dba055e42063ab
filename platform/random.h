// The one seedable random source of a game run.
#pragma once

#include <cstdint>
#include <random>

namespace platform {

class Random {
public:
    explicit Random(std::uint64_t seed = 1) : engine_(seed) {}

    void Seed(std::uint64_t seed) { engine_.seed(seed); }

    // Uniform integer in [low, high); returns low when the range is empty.
    int Range(int low, int high) {
        if (high <= low) return low;
        std::uniform_int_distribution<int> dist(low, high - 1);
        return dist(engine_);
    }

    // Uniform float in [low, high], both ends included.
    float Range(float low, float high) {
        if (high <= low) return low;
        // Map onto the closed interval: the top draw of the 2^53 grid lands exactly on high.
        const double unit = static_cast<double>(engine_() >> 11) / static_cast<double>((1ull << 53) - 1);
        return static_cast<float>(low + (high - low) * unit);
    }

private:
    std::mt19937_64 engine_;
};

} // namespace platform
