// The content check: every rule the game relies on in the catalogue, the cases and the wheel lists.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "content/catalogue.h"

namespace content {

// Reds are worth at least this many times the dearest case on average.
inline constexpr int redPriceFactor = 5;

// The rules on the records alone. Each message reads "<file>: <entry>: <rule>".
std::vector<std::string> CheckContent(const Content& content);

// The pictures and clips the content names exist in a built assets folder.
std::vector<std::string> CheckAssetFiles(const Content& content, const std::filesystem::path& assetsDir);

// What the game runs at start-up: loads assetsDir/data, then both checks. Empty errors: good to go.
Loaded LoadAndCheck(const std::filesystem::path& assetsDir);

} // namespace content
