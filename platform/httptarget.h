// Where an HTTP request goes and the form it carries, read the same way by every HTTP client.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/http.h"

namespace platform {

constexpr const char* kFormContentType = "application/x-www-form-urlencoded";

struct HttpTarget {
    bool https = false;
    std::string host; // without the brackets of an IPv6 address
    int port = 0;
    std::string server; // "scheme://host:port": requests with the same one leave one after another
    std::string path;   // path and query as they go on the request line
    std::string error;  // why the URL cannot be used; empty when it can
};

HttpTarget ParseHttpUrl(const std::string& url);
// Where a request goes; error says why it cannot go out: a bad URL, a GET with form fields, no network.
HttpTarget RequestTarget(const HttpRequest& request, bool reachable);

// application/x-www-form-urlencoded, fields in the given order.
std::string EncodeForm(const std::vector<std::pair<std::string, std::string>>& form);
// What a request sends: a POST its form, a GET nothing.
std::string RequestBody(const HttpRequest& request);

} // namespace platform
