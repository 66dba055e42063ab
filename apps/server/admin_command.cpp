// The admin command's client side.
#include "admin_command.h"

#include <httplib.h>
#include <iostream>

#include "server/admin_service.h"
#include "server/config.h"
#include "server/form.h"
#include "server/values.h"

namespace knifecase::server {
namespace {

// Turns the words of an admin command into one HTTP request, and the answer into output and an
// exit status. CommandForm checks the words and builds the form body before any connection is
// opened; RunAdminCommand then sends it with the bearer token and prints the reply. A status of 2
// means that nothing was sent, 1 that no answer came or that it was not a 200, and 0 success. The
// caller has to catch help through AsksForHelp first, because CommandForm answers it with the
// usage error.
constexpr const char* usage = "usage: knifecase-server admin [--config FILE] [--url URL] [--token-file FILE] "
                              "list | set NAME VALUE | unset NAME | undo ID | help\n";

constexpr const char* commands =
    "Commands (each talks to the running server's admin listener with the admin token):\n"
    "  list              every value with the one in force, or (not set)\n"
    "  set NAME VALUE    sets a value; it is kept in the database, outlives restarts and holds for\n"
    "                    every server on the same database (promotion.image: VALUE is a PNG file)\n"
    "  unset NAME        drops the value set while running, so that the config file's holds again\n"
    "  undo ID           gives the account ID back its previous save record (the one it replaced)\n"
    "  help              this text\n"
    "The admin listener is the config's admin-listen unless --url names one; the token is read from\n"
    "the config's admin-token-file unless --token-file names one.\n";

// The request's form for set and unset; nullopt with the reason when the words make no command.
std::optional<std::string> CommandForm(const std::vector<std::string>& words, std::string* error) {
    if (words.size() == 2 && words[0] == "unset") return "name=" + EncodeFormValue(words[1]);
    if (words.size() == 2 && words[0] == "undo") return "id=" + EncodeFormValue(words[1]);
    // Whatever is left must be a set with exactly two more words; an empty list or an unset with
    // two names ends here as well.
    if (words.size() != 3 || words[0] != "set") {
        *error = usage;
        return std::nullopt;
    }
    std::string value = words[2];
    if (words[1] == "promotion.image") {
        // The file is read on this side and its bytes travel in the form, so the path means
        // nothing to the server.
        auto picture = ReadFile(words[2], error);
        if (!picture) return std::nullopt;
        value = std::move(*picture);
    }
    return "name=" + EncodeFormValue(words[1]) + "&value=" + EncodeFormValue(value);
}

} // namespace

bool AsksForHelp(const std::vector<std::string>& words) {
    return words.size() == 1 && (words[0] == "help" || words[0] == "--help");
}

void PrintAdminHelp(std::ostream& out) {
    out << usage << "\n" << commands << "Values:";
    for (const std::string& name : OperatorValues::Names())
        out << " " << name;
    out << "\n  day: auto or a day number; dailymoney, promotion: 0 or more; dailycase: 1 or more\n";
}

int RunAdminCommand(const AdminCommand& command) {
    std::string error;
    std::optional<std::string> form;
    bool list = command.words.size() == 1 && command.words[0] == "list";
    // The assignment runs only when the command is not list, so form holds a value whenever the
    // POST below dereferences it.
    if (!list && !(form = CommandForm(command.words, &error))) {
        // The usage text brings its own line end, while other reasons may not.
        std::cerr << error << (error.ends_with("\n") ? "" : "\n");
        return 2;
    }
    httplib::Client client(command.url);
    client.set_connection_timeout(5);
    client.set_read_timeout(30);
    httplib::Headers headers = {{"Authorization", "Bearer " + command.token}};
    // CommandForm has already refused unknown words, so the last branch stands for unset; list
    // also lands there but does not use the path.
    std::string path = command.words[0] == "set"    ? admin::SetPath
                       : command.words[0] == "undo" ? admin::UndoPath
                                                    : admin::UnsetPath;
    auto result = list ? client.Get(admin::ValuesPath, headers)
                       : client.Post(path.c_str(), headers, *form, "application/x-www-form-urlencoded");
    // Empty only when no HTTP response arrived; a refusal with an error status goes on to the
    // lines below, which print its body to standard error.
    if (!result) {
        std::cerr << "cannot reach the admin listener at " << command.url << ": "
                  << httplib::to_string(result.error()) << "\n";
        return 1;
    }
    bool ok = result->status == 200;
    (ok ? std::cout : std::cerr) << result->body << (result->body.ends_with("\n") ? "" : "\n");
    return ok ? 0 : 1;
}

} // namespace knifecase::server
