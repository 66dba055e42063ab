// The game's own icon, drawn at every size a desktop's icon theme asks for.
#pragma once

#include <filesystem>
#include <string>

#include "content/assetgen/raster.h"

namespace assetgen {

inline constexpr int appIconSizes[] = {16, 24, 32, 48, 64, 128, 256, 512};

// A gold-edged knife across a dark case on a rounded tile, `size` pixels square.
Image AppIcon(int size);
// Writes Icons/<size>.png below `out` for every size; returns an error message, empty on success.
std::string WriteAppIcons(const std::filesystem::path& out);

} // namespace assetgen
