// Drawing catalogue items: knives (shape by model, colours and pattern by finish), medals, stickers.
#pragma once

#include <string>
#include <vector>

#include "content/assetgen/raster.h"

namespace assetgen {

inline constexpr int itemWidth = 256;
inline constexpr int itemHeight = 192;

struct ItemLook {
    std::string shape;   // the model's shape: "drop", "hook", ..., "medal", "sticker"
    Rgba handle;         // the model's handle (a medal's ribbon, a sticker's border)
    std::string pattern; // the finish's pattern
    std::vector<Rgba> colours;
    bool statTrack = false; // StatTrack twins carry a badge
    int seed = 0;           // varies the noise between items of one finish
};

bool IsKnownShape(const std::string& shape);
bool IsKnownPattern(const std::string& shape, const std::string& pattern);

// Draws the item with its drawing placed by `placement` (knives are about 232 units long, medals
// and stickers about 180 across, centred on 0,0).
void DrawItem(Image& image, const ItemLook& look, const Placement& placement);

// The item's picture for "Sprites/": transparent background, item across the middle.
Image ItemPicture(const ItemLook& look);

// A text seed for noise, the same on every run.
int SeedOf(const std::string& text);

} // namespace assetgen
