// `knifecase-server admin ...`: changes the values of a running server through its admin listener.
#pragma once

#include <string>
#include <vector>

namespace knifecase::server {

struct AdminCommand {
    std::string url; // the admin listener, "http://HOST:PORT"
    std::string token;
    std::vector<std::string> words; // list | set NAME VALUE | unset NAME
};

// Runs the command and prints the server's answer; returns the process exit status.
int RunAdminCommand(const AdminCommand& command);

} // namespace knifecase::server
