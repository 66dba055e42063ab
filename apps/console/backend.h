// The embedded backend: the server's own code started in-process on a loopback port for the game.
#pragma once

#include <memory>
#include <string>

#include "apps/console/console.h"
#include "server/embedded.h"

namespace console {

struct BackendOptions {
    // The console's backend believes the sign-in simulators; a player's never does.
    bool trustSimulatedSignIn = true;
    // For clients that send no proof of their accounts.
    bool allowUnproved = false;
};

class Backend {
public:
    // Starts on a SQLite file in dataDir, or in a fresh temporary folder (removed again at the end)
    // when dataDir is empty. Its clock follows the game's local clock.
    static std::unique_ptr<Backend> Start(platform::Engine& engine, const std::string& dataDir,
                                          const BackendOptions& options, std::string* error);
    ~Backend();

    std::string BaseUrl() const { return server_->BaseUrl(); }
    ServerControl Control();

private:
    Backend() = default;

    std::unique_ptr<knifecase::server::EmbeddedServer> server_;
    std::string temporaryDir_;
};

} // namespace console
