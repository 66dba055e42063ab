// The one seedable random source of a game run: the same seed gives the same draws on every standard
// library, since every draw is made here from the engine's raw bits.
#pragma once

#include <algorithm>
#include <cstdint>
#include <random>

namespace platform {

class Random {
public:
    explicit Random(std::uint64_t seed = 1) : engine_(seed) {}

    void Seed(std::uint64_t seed) { engine_.seed(seed); }

    // Uniform integer in [low, high); returns low when the range is empty. Multiply-shift of 32 raw
    // bits, redrawing the few values that would favour the lower results.
    int Range(int low, int high) {
        if (high <= low) return low;
        const auto span = static_cast<std::uint32_t>(static_cast<std::int64_t>(high) - low);
        const std::uint32_t threshold = (0u - span) % span;
        std::uint64_t product = 0;
        do {
            product = static_cast<std::uint64_t>(engine_() >> 32) * span;
        } while (static_cast<std::uint32_t>(product) < threshold);
        return static_cast<int>(static_cast<std::int64_t>(low) + static_cast<std::int64_t>(product >> 32));
    }

    // Uniform float in [low, high], both ends included.
    float Range(float low, float high) {
        if (high <= low) return low;
        // Map onto the closed interval: the top draw of the 2^53 grid lands exactly on high.
        const double unit = static_cast<double>(engine_() >> 11) / static_cast<double>((1ull << 53) - 1);
        // Rounding to float may overshoot the top end by one step; keep the draw inside.
        return std::min(high, static_cast<float>(low + (high - low) * unit));
    }

private:
    std::mt19937_64 engine_;
};

} // namespace platform
