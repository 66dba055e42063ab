// The backend server: storage, values, and the game, HTTPS and admin listeners, started as one.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "server/config.h"

namespace knifecase::server {

class Server {
public:
    static std::unique_ptr<Server> Start(ServerConfig config, std::string* error);
    ~Server();

    // The listeners' addresses: plain HTTP ones first, then HTTPS, as configured.
    std::vector<std::string> Urls() const;
    std::optional<std::string> AdminUrl() const;

    OperatorValues& Values();
    ServerClock& Clock();
    Store& Storage();

    // Reads the TLS certificates and keys again (SIGHUP); on failure the old ones stay in use.
    bool ReloadTls();

    // Stops every listener once the requests in progress are answered.
    void Stop();

private:
    struct Parts;
    explicit Server(std::unique_ptr<Parts> parts);

    std::unique_ptr<Parts> parts_;
};

} // namespace knifecase::server
