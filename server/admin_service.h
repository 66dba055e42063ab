// The operators' admin endpoints: list, set and unset values, with a bearer token.
#pragma once

#include <string>

#include "server/http_types.h"
#include "server/log.h"
#include "server/values.h"

namespace knifecase::server::admin {

inline constexpr const char* ValuesPath = "/admin/values";
inline constexpr const char* SetPath = "/admin/set";
inline constexpr const char* UnsetPath = "/admin/unset";
// Room for the banner picture, percent-encoded.
inline constexpr size_t maxBody = 32 * 1024 * 1024;

class AdminService {
public:
    AdminService(OperatorValues& values, std::string token, Log& log);

    HttpReply Handle(const HttpRequest& request);

private:
    bool Authorized(const HttpRequest& request) const;
    HttpReply List();
    HttpReply Set(const HttpRequest& request);
    HttpReply Unset(const HttpRequest& request);

    OperatorValues& values_;
    std::string token_;
    Log& log_;
};

} // namespace knifecase::server::admin
