// A 5x7 pixel font for the few words drawn into pictures (badges, rank numbers).
#pragma once

#include <string>

#include "content/assetgen/raster.h"

namespace assetgen {

// Draws digits and the capitals S and T, each glyph cell `scale` pixels per dot; top-left at `at`.
void DrawText(Image& image, const std::string& text, Vec at, float scale, Rgba colour);

// The width in pixels that DrawText takes for the text.
float TextWidth(const std::string& text, float scale);

} // namespace assetgen
