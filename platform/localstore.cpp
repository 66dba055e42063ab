// The device's lasting values.
#include "platform/localstore.h"

#include "platform/device_secret.h"

#include <charconv>
#include <fstream>
#include <sstream>

namespace platform {
namespace {

// A file that cannot be opened adds nothing to text, so the result is empty rather than an error.
std::string ReadFile(const std::string& file) {
    std::ifstream in(file);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

void LocalStore::Open(std::string file) {
    Open(LocalKeeper{[file] { return ReadFile(file); },
                     [file](const std::string& lines) { return WritePrivateFile(file, lines); }});
}

void LocalStore::Open(LocalKeeper keeper) {
    keeper_ = std::move(keeper);
    // Old values go first, so opening a second store does not mix the two. The keeper's read must
    // be callable; only write may be left empty.
    values_.clear();
    std::istringstream in(keeper_.read());
    for (std::string line; std::getline(in, line);) {
        // The first '=' ends the key, so "a=b=c" stores "b=c" under "a". For a repeated key the
        // last line wins.
        const std::size_t at = line.find('=');
        if (at == std::string::npos || at == 0) continue;
        values_[line.substr(0, at)] = line.substr(at + 1);
    }
}

std::optional<std::int32_t> LocalStore::GetInt(const std::string& key) const {
    const auto found = values_.find(key);
    if (found == values_.end()) return std::nullopt;
    std::int32_t value = 0;
    const std::string& text = found->second;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text has to be a number in range: "12x", "+5" and 2147483648 all read as absent.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

bool LocalStore::SetInt(const std::string& key, std::int32_t value) {
    // Such a key would come back from the file as another key or another line.
    if (key.empty() || key.find_first_of("=\n") != std::string::npos) return false;
    // Memory changes before the write, so after a false return GetInt still gives the new value
    // until the store is opened again.
    values_[key] = std::to_string(value);
    if (!keeper_.write) return true;
    std::string lines;
    for (const auto& [name, text] : values_)
        lines += name + '=' + text + '\n';
    return keeper_.write(lines);
}

} // namespace platform
