// `knifecase-server admin ...`: changes the values of a running server, or restores an account's
// previous record, through its admin listener.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace knifecase::server {

struct AdminCommand {
    std::string url; // the admin listener, "http://HOST:PORT"
    std::string token;
    std::vector<std::string> words; // list | set NAME VALUE | unset NAME | undo ID
};

// True for `admin help`, which needs neither the listener nor the token.
bool AsksForHelp(const std::vector<std::string>& words);
// The commands, the values they set and where the listener and token come from.
void PrintAdminHelp(std::ostream& out);

// Runs the command and prints the server's answer; returns the process exit status.
int RunAdminCommand(const AdminCommand& command);

} // namespace knifecase::server
