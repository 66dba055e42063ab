// Where each generated picture and clip lives in the built assets folder.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "content/catalogue.h"

namespace content {

// The sound clips: the sound-effect controller's clips, then the case strip's tick and drop.
inline constexpr std::array<const char*, 13> clipNames{
    "Click",          "BuySom",    "ErrorSound", "coinUp", "Contract", "clicktabs", "rouletteclick",
    "rouletteclick2", "winroulet", "loseroulet", "bet",    "tick",     "drop"};

inline constexpr int rankIconCount = 18;

// The main tabs' normal and pressed pictures and the item area's sub-tab pictures, named as the
// main menu's sprite fields.
inline constexpr std::array<const char*, 14> tabPictureNames{
    "profilesp", "profilesppres", "casesp",   "casesppres", "inventsp",      "inventsppres", "tradesp",
    "tradepres", "chatsp",        "chatpres", "settimgsp",  "settimgsppres", "Active",       "Noactive"};

// The interface pictures beside the tabs: the wheels and their marks, the rating stars, the close mark
// and the spinner.
inline constexpr std::array<const char*, 8> interfacePictureNames{
    "fortunewheel", "colourwheel", "pointer", "sectorglow", "star_on", "star_off", "close", "spinner"};

inline constexpr const char* dataFolder = "data";

// Relative paths below the assets folder.
std::string SpritePath(const std::string& name);           // Sprites/<name>.png
std::string SmokePath(const std::string& name);            // Smokes/<name>.png
std::string RankIconPath(int rank);                        // RanksIco/<rank>.png
std::string CaseArtworkPath(const std::string& name);      // UI/Cases/<name>.png
std::string TabPicturePath(const std::string& name);       // UI/Tabs/<name>.png
std::string InterfacePicturePath(const std::string& name); // UI/<name>.png
std::string CoinPicturePath();                             // UI/coin.png
std::string AvatarPicturePath();                           // UI/avatar.png
std::string ClipPath(const std::string& name);             // Sounds/<name>.wav

// Every file the generator writes for this content, data copies included.
std::vector<std::string> ExpectedAssetFiles(const Content& content);

} // namespace content
