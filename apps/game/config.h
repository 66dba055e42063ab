// The game's configuration: the backend's address and the outside services' identifiers, read from
// one file of "key = value" lines over built-in defaults.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace launch {

using Defaults = std::vector<std::pair<std::string, std::string>>;

// Every setting the game knows, with its default, in the order the example file lists them.
const Defaults& DefaultConfig();
// The same for a console run, whose simulators stand in for the sign-in providers.
const Defaults& SimulatedConfig();

// Where the game looks when no file is named: $XDG_CONFIG_HOME/knifecase/knifecase.conf, else
// ~/.config/knifecase/knifecase.conf.
std::string DefaultConfigPath();
// Where the window remembers its size, place and full-screen state: beside the config file.
std::string DefaultWindowStatePath();

// The defaults, then the file's settings over them. A missing file is only an error when it was
// named (`required`); an unknown key or a line without "=" always is.
std::optional<std::map<std::string, std::string>> LoadConfig(const std::string& path, bool required,
                                                             std::string* error,
                                                             const Defaults& defaults = DefaultConfig());

} // namespace launch
