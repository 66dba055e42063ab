// The fortune wheel's eight sectors: their object names, the whole wheel angles they hold and the
// kind of prize each one pays, shared by the scene and the wheel's artwork.
#pragma once

#include <array>

namespace games {

enum class SectorKind { Coins, Purple, Pink, Red, SuperRed };

struct FortuneSector {
    const char* name;
    int first, last; // whole wheel angles, inclusive
    SectorKind kind;
};

inline constexpr std::array<FortuneSector, 8> fortuneSectors{{
    {"yellow1", 0, 45, SectorKind::Coins},
    {"superred", 46, 90, SectorKind::SuperRed},
    {"purple1", 91, 135, SectorKind::Purple},
    {"pink1", 136, 180, SectorKind::Pink},
    {"yellow2", 181, 225, SectorKind::Coins},
    {"red", 226, 270, SectorKind::Red},
    {"purple2", 271, 315, SectorKind::Purple},
    {"pink2", 316, 359, SectorKind::Pink},
}};

// The sector holding a wheel angle 0..359.
inline const FortuneSector& SectorAt(int angle) {
    for (const FortuneSector& sector : fortuneSectors)
        if (angle >= sector.first && angle <= sector.last) return sector;
    return fortuneSectors[0];
}

} // namespace games
