// The automation console: one command per line in, one JSON reply per command out.
#pragma once

#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

#include "platform/scene.h"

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
    // Execute in steps, for a caller that must not block on the backend: the reply of a command that is
    // done at once, or nothing for wait and until, which then run frame by frame through Advance.
    std::optional<std::string> Begin(std::string_view line);
    // Gives the reply of the command begun last once it is done; otherwise runs its next frame.
    std::optional<std::string> Advance();
    bool QuitRequested() const { return quit_; }

private:
    // quoted tells which words were written as quoted strings. A command that runs frames leaves its
    // check in advance_ and returns null.
    platform::Json Run(const std::vector<std::string>& words, const std::vector<bool>& quoted);

    platform::Engine& engine_;
    ServerControl server_;
    // Checked before each frame of wait and until: the reply once the command is done.
    std::function<std::optional<platform::Json>()> advance_;
    bool quit_ = false;
};

// Reads commands until the end of input or quit; returns the exit status.
int RunConsole(Console& console, std::istream& in, std::ostream& out);

} // namespace console
