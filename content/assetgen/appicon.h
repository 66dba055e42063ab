// The game's own icon, drawn at every size a desktop's icon theme asks for.
#pragma once

#include <filesystem>
#include <string>

#include "content/assetgen/raster.h"

namespace assetgen {

inline constexpr int appIconSizes[] = {16, 24, 32, 48, 64, 128, 192, 256, 512};

// A gold-edged knife across a dark case on a rounded tile, `size` pixels square.
Image AppIcon(int size);
// The same art on a full tile with room around it, for launchers that cut their own shape.
Image MaskableIcon(int size);
// Writes Icons/<size>.png below `out` for every size and Icons/maskable-512.png; returns an error message,
// empty on success.
std::string WriteAppIcons(const std::filesystem::path& out);

} // namespace assetgen
