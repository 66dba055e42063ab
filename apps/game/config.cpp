// Reading the game's config file: "#" starts a comment line, a value in double quotes keeps its
// surrounding spaces, a later line of the same key replaces an earlier one.
#include "apps/game/config.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "progression/GPGSIds.h"
#include "progression/RankManager.h"

namespace launch {

namespace {

// Builds the table of known settings and lays a config file's lines over it. The defaults double
// as the list of accepted keys: LoadConfig copies them into a map and refuses a file's key that is
// not already there, so a new setting has to enter BuildDefaults before a file may name it.
// DefaultConfig and SimulatedConfig each build their table once, on the first call, and hand out
// references to it. The path functions only compute names and create nothing on disk.
std::vector<std::pair<std::string, std::string>> BuildDefaults() {
    std::vector<std::pair<std::string, std::string>> defaults = {
        {"backend", ""}, // empty: the embedded backend
        {"store.game", "com.knifecase.game"},
        {"store.othergame", "com.knifecase.othergame"},
        {"link.vk", "https://vk.com/knifecasegame"},
        {"link.facebook", "https://www.facebook.com/groups/knifecasegame"},
        {"ads.appkey", std::string(48, '0')},
    };
    for (const auto& [name, member] : GPGSIds::Names())
        defaults.emplace_back(std::string(GPGSIds::configPrefix) + name, name);
    // No sign-in provider is configured out of the box: a player is offered only this device.
    for (const char* key : RankManager::providerKeys)
        defaults.emplace_back(key, "");
    return defaults;
}

// A console run signs in through the simulators, which stand in for configured providers.
std::vector<std::pair<std::string, std::string>> BuildSimulatedDefaults() {
    std::vector<std::pair<std::string, std::string>> defaults = BuildDefaults();
    // Only values change here, so both tables hold the same keys in the same order, and a key
    // known to one is known to the other.
    for (auto& [key, value] : defaults)
        if (std::find(RankManager::providerKeys.begin(), RankManager::providerKeys.end(), key) !=
            RankManager::providerKeys.end())
            value = "simulated";
    return defaults;
}

// "\r" is trimmed as well, since getline leaves it at the end of each line of a file with CRLF
// line ends.
std::string Trim(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t\r");
    // Text of blanks alone would otherwise reach substr with npos as its start, which throws.
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

} // namespace

const std::vector<std::pair<std::string, std::string>>& DefaultConfig() {
    static const auto defaults = BuildDefaults();
    return defaults;
}

const std::vector<std::pair<std::string, std::string>>& SimulatedConfig() {
    static const auto defaults = BuildSimulatedDefaults();
    return defaults;
}

std::string DefaultConfigPath() {
    namespace fs = std::filesystem;
    // An empty variable counts as unset and falls through to HOME.
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config)
        return (fs::path(config) / "knifecase" / "knifecase.conf").string();
    const char* home = std::getenv("HOME");
    return (fs::path(home ? home : ".") / ".config" / "knifecase" / "knifecase.conf").string();
}

std::string DefaultWindowStatePath() {
    // Follows the default config path, so a config file named elsewhere does not move it.
    return (std::filesystem::path(DefaultConfigPath()).parent_path() / "window-state").string();
}

std::optional<std::map<std::string, std::string>> LoadConfig(const std::string& path, bool required,
                                                             std::string* error, const Defaults& defaults) {
    std::map<std::string, std::string> config(defaults.begin(), defaults.end());
    std::ifstream file(path);
    if (!file) {
        // An empty path cannot be opened either, so a run without a config file gets the plain
        // defaults here.
        if (!required) return config;
        *error = "cannot read the config file " + path;
        return std::nullopt;
    }
    int number = 0;
    for (std::string line; std::getline(file, line);) {
        // Blank and comment lines are counted too, so that the number in an error matches the one
        // an editor shows.
        ++number;
        const std::string content = Trim(line);
        if (content.empty() || content.front() == '#') continue;
        // The first "=" splits the line and later ones stay in the value: "key = a=b" gives "a=b".
        const std::size_t equals = content.find('=');
        const std::string where = path + " line " + std::to_string(number);
        if (equals == std::string::npos) {
            *error = where + ": expected \"key = value\"";
            return std::nullopt;
        }
        const std::string key = Trim(content.substr(0, equals));
        std::string value = Trim(content.substr(equals + 1));
        // Quotes come off after trimming, so the spaces inside them survive. The size test keeps a
        // lone quote from counting as both the opening and the closing one.
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        if (!config.contains(key)) {
            *error = where + ": unknown setting \"" + key + "\"";
            return std::nullopt;
        }
        config[key] = value;
    }
    return config;
}

} // namespace launch
