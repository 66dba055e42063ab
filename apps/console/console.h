// The automation console: one command per line in, one JSON reply per command out.
#pragma once

#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

#include "platform/engine.h"

namespace console {

// The embedded backend's operator controls, when the game runs one in-process.
struct ServerControl {
    std::function<std::string(const std::string& name, const std::string& value)> set; // error text or empty
    std::function<void(long long seconds)> moveClock;
    std::function<std::optional<std::string>(const std::string& id)> record;
};

class Console {
public:
    Console(platform::Engine& engine, ServerControl server);

    // The reply line for one command line; empty for a comment or a blank line.
    std::string Execute(std::string_view line);
    bool QuitRequested() const { return quit_; }

private:
    // quoted tells which words were written as quoted strings.
    platform::Json Run(const std::vector<std::string>& words, const std::vector<bool>& quoted);

    platform::Engine& engine_;
    ServerControl server_;
    bool quit_ = false;
};

// Reads commands until the end of input or quit; returns the exit status.
int RunConsole(Console& console, std::istream& in, std::ostream& out);

} // namespace console
