// Reading and writing the window's remembered place.
#include "platform/desktop/windowstate.h"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <map>

namespace desktop {

namespace {

// Keeps a window's place as lines of `key = value` text, written by SaveWindowState and read back
// by LoadWindowState. Reading collects the lines in a map, turns five of them into whole numbers
// and then checks the size. A file that cannot be opened gives no state and no problem text; one
// with bad content gives no state and says why.
constexpr int kSmallest = 160;  // a window smaller than this is no state anyone chose
constexpr int kLargest = 32768; // nor one larger than any screen

std::string Trim(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return "";
    // For " 12 " first is 1 and the last kept character is at 2, so the length is 2. Stripping \r
    // lets files with Windows line ends load.
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

std::optional<int> Number(const std::map<std::string, std::string>& values, const std::string& key) {
    const auto found = values.find(key);
    if (found == values.end()) return std::nullopt;
    int value = 0;
    const std::string& text = found->second;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text has to be the number: "12px" stops at the p and is refused, as is an empty
    // value.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

} // namespace

std::optional<WindowState> LoadWindowState(const std::string& file, std::string* problem) {
    std::ifstream in(file);
    if (!in) return std::nullopt;
    std::map<std::string, std::string> values;
    for (std::string line; std::getline(in, line);) {
        const std::size_t equals = line.find('=');
        // Splits at the first equals sign; lines without one are skipped, and a repeated key keeps
        // its last value.
        if (equals != std::string::npos) values[Trim(line.substr(0, equals))] = Trim(line.substr(equals + 1));
    }
    const auto x = Number(values, "x"), y = Number(values, "y");
    const auto width = Number(values, "width"), height = Number(values, "height");
    const auto fullscreen = Number(values, "fullscreen");
    if (!x || !y || !width || !height || !fullscreen || (*fullscreen != 0 && *fullscreen != 1)) {
        *problem = file + " is not a window state (x, y, width, height, fullscreen)";
        return std::nullopt;
    }
    // Only the size is checked here; DesktopWindow::Open decides whether the position is still on
    // a screen.
    if (*width < kSmallest || *height < kSmallest || *width > kLargest || *height > kLargest) {
        *problem = file + ": a window of " + std::to_string(*width) + " x " + std::to_string(*height) +
                   " is not kept";
        return std::nullopt;
    }
    return WindowState{*x, *y, *width, *height, *fullscreen == 1};
}

std::string SaveWindowState(const std::string& file, const WindowState& state) {
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(file).parent_path(), ec);
    // Written beside and renamed over, so a crash mid-write never leaves half a state.
    const std::string temporary = file + ".new";
    {
        std::ofstream out(temporary, std::ios::trunc);
        out << "x = " << state.x << "\ny = " << state.y << "\nwidth = " << state.width
            << "\nheight = " << state.height << "\nfullscreen = " << (state.fullscreen ? 1 : 0) << "\n";
        // Flushing reports a failed write while the old file is still untouched, and the block
        // closes the stream before the rename.
        if (!out.flush()) return "cannot write " + temporary;
    }
    std::filesystem::rename(temporary, file, ec);
    return ec ? "cannot replace " + file + ": " + ec.message() : "";
}

} // namespace desktop
