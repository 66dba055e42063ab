// Admin endpoints. The token is compared in constant time and never logged; neither are the values.
#include "server/admin_service.h"

#include <openssl/crypto.h>
#include <vector>

#include "server/game_service.h"

namespace knifecase::server::admin {
namespace {

struct Route {
    const char* path;
    const char* method;
};

const std::vector<Route> routes = {
    {ValuesPath, "GET"}, {SetPath, "POST"}, {UnsetPath, "POST"}, {UndoPath, "POST"}};

std::string Shown(const std::string& name, const std::optional<std::string>& value) {
    if (!value) return name + " (not set)\n";
    if (name == "promotion.image") return name + " = <PNG, " + std::to_string(value->size()) + " bytes>\n";
    return name + " = " + *value + "\n";
}

} // namespace

AdminService::AdminService(OperatorValues& values, Store& store, std::string token, Log& log)
    : values_(values), store_(store), token_(std::move(token)), log_(log) {}

HttpReply AdminService::Handle(const HttpRequest& request) {
    if (!Authorized(request)) {
        log_.Warn("admin: refused a request without the right token");
        HttpReply reply = TextReply(401, "The admin token is missing or wrong");
        reply.headers.emplace_back("WWW-Authenticate", "Bearer");
        return reply;
    }
    HttpReply refusal;
    const Route* route = FindRoute(routes, request, &refusal);
    if (!route) return refusal;
    if (route->path == std::string(ValuesPath)) return List();
    if (route->path == std::string(UndoPath)) return Undo(request);
    return route->path == std::string(SetPath) ? Set(request) : Unset(request);
}

bool AdminService::Authorized(const HttpRequest& request) const {
    const std::string prefix = "Bearer ";
    if (token_.empty() || !request.authorization.starts_with(prefix)) return false;
    std::string_view given = std::string_view(request.authorization).substr(prefix.size());
    return given.size() == token_.size() && CRYPTO_memcmp(given.data(), token_.data(), token_.size()) == 0;
}

HttpReply AdminService::List() {
    std::string text;
    for (const auto& name : OperatorValues::Names()) {
        Lookup lookup = values_.Get(name);
        if (!lookup.ok) return TextReply(503, "Storage failure");
        text += Shown(name, lookup.value);
    }
    return TextReply(200, text);
}

HttpReply AdminService::Set(const HttpRequest& request) {
    HttpReply refusal;
    auto form = ReadForm(request, &refusal);
    if (!form) return refusal;
    const std::string* name = FindField(*form, "name");
    const std::string* value = FindField(*form, "value");
    if (!name || !value) return TextReply(400, "Give name and value");
    std::string error;
    if (!OperatorValues::Normalize(*name, *value, &error)) return TextReply(400, error);
    if (!values_.Set(*name, *value, &error)) {
        log_.Error("admin: storage failure: " + error);
        return TextReply(503, "Storage failure");
    }
    log_.Info("admin: set " + ForLog(*name));
    return TextReply(200, "ok");
}

HttpReply AdminService::Unset(const HttpRequest& request) {
    HttpReply refusal;
    auto form = ReadForm(request, &refusal);
    if (!form) return refusal;
    const std::string* name = FindField(*form, "name");
    if (!name) return TextReply(400, "Give name");
    std::string error;
    if (!values_.Unset(*name, &error)) {
        bool unknown = error.starts_with("unknown");
        if (!unknown) log_.Error("admin: storage failure: " + error);
        return unknown ? TextReply(400, error) : TextReply(503, "Storage failure");
    }
    log_.Info("admin: unset " + ForLog(*name));
    return TextReply(200, "ok");
}

// Swaps the account's record with the one it replaced, so that a second undo brings it back.
HttpReply AdminService::Undo(const HttpRequest& request) {
    HttpReply refusal;
    auto form = ReadForm(request, &refusal);
    if (!form) return refusal;
    const std::string* id = FindField(*form, "id");
    if (!id || id->empty()) return TextReply(400, "Give id");
    std::string error;
    WriteResult result = store_.WriteAndWait({StoreWrite::Kind::Undo, *id, "", std::nullopt}, &error);
    if (result == WriteResult::Failed) {
        log_.Error("admin: storage failure: " + error);
        return TextReply(503, "Storage failure");
    }
    if (result == WriteResult::Refused) return TextReply(404, "No previous record is kept for " + *id);
    log_.Info("admin: restored the previous record of " + ForLog(*id));
    return TextReply(200, "ok");
}

} // namespace knifecase::server::admin
