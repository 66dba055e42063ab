// URL parsing and form encoding for the HTTP clients.
#include "platform/httptarget.h"

#include <algorithm>
#include <string_view>

namespace platform {
namespace {

// The ranges are spelled out, so the result does not hang on the C locale. Bytes of 0x80 and above
// always fail, which makes form text escape them and host names refuse them.
bool IsAsciiAlnum(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

std::string Lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// Writes the high half of the byte first, then the low half: 0xE9 gives 14 and 9, so "%E9". The
// parameter must stay unsigned, since a negative char would index outside kHex.
void AppendEscaped(std::string& out, unsigned char c) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    out += '%';
    out += kHex[c >> 4];
    out += kHex[c & 15];
}

// application/x-www-form-urlencoded: space becomes '+', everything but [A-Za-z0-9*-._] is escaped.
std::string EncodeFormText(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        // Bytes are judged one at a time, so a UTF-8 character becomes one escape per byte ("é"
        // gives "%C3%A9"). A literal '+' is escaped to "%2B", which keeps it apart from an encoded
        // space.
        if (IsAsciiAlnum(c) || std::string_view("*-._").find(static_cast<char>(c)) != std::string_view::npos)
            out += static_cast<char>(c);
        else if (c == ' ')
            out += '+';
        else
            AppendEscaped(out, c);
    }
    return out;
}

// The path and query go out as given, except bytes a request line cannot carry (spaces, controls,
// non-ASCII), which are escaped so that no text can break the request apart.
std::string EscapeTarget(std::string_view path) {
    std::string out;
    for (unsigned char c : path) {
        // '%' passes through unchanged, so a "%20" already in the URL is not escaped twice. CR and
        // LF become "%0D" and "%0A" and cannot end the request line early.
        if (c <= 0x20 || c >= 0x7F)
            AppendEscaped(out, c);
        else
            out += static_cast<char>(c);
    }
    return out;
}

// Splits "host[:port]" or "[v6]:port" into target.host and the port text; returns an error text.
std::string SplitAuthority(const std::string& authority, HttpTarget& target, std::string& port) {
    std::size_t portColon = 0;
    if (!authority.empty() && authority[0] == '[') {
        const std::size_t close = authority.find(']');
        if (close == std::string::npos) return "unclosed [ in the host";
        target.host = authority.substr(1, close - 1);
        portColon = close + 1;
        // For "[::1]:8080" close is 4, the host is "::1" and portColon is 5. Only a colon or the
        // end of the text may follow the bracket.
        if (portColon < authority.size() && authority[portColon] != ':') return "text after the IPv6 address";
        if (target.host.empty() ||
            target.host.find_first_not_of("0123456789abcdefABCDEF:.") != std::string::npos)
            return "bad IPv6 address";
    } else {
        // Splits at the first colon, so an IPv6 address without brackets is not accepted: "::1"
        // has its colon at 0 and ends as "no host".
        portColon = authority.find(':');
        target.host = authority.substr(0, portColon);
        if (target.host.empty()) return "no host";
        for (unsigned char c : target.host)
            if (!IsAsciiAlnum(c) && c != '-' && c != '.' && c != '_') return "bad host name";
    }
    // Host names ignore case. Lowering them here gives "Example" and "example" the same server
    // text, and so the same sending order.
    target.host = Lower(target.host);
    // Without a port, portColon is npos or the length of the text; both fail the test and give an
    // empty port. "host:" gives an empty port as well.
    port = portColon < authority.size() ? authority.substr(portColon + 1) : "";
    return "";
}

std::string ParsePort(const std::string& text, HttpTarget& target) {
    if (text.empty()) {
        // The default depends on target.https, so the scheme must be settled before this is
        // called.
        target.port = target.https ? 443 : 80;
        return "";
    }
    // std::stoi would throw on a huge number and accept a sign or leading spaces; the length and
    // digit checks rule out all of these. "65536" still passes here and is refused by the range
    // test below.
    if (text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos) return "bad port";
    target.port = std::stoi(text);
    return target.port >= 1 && target.port <= 65535 ? "" : "port out of range";
}

// Fills target from left to right and stops at the first error. After an error the fields may be
// half filled, so error has to be looked at before anything else in target is used.
std::string ParseInto(const std::string& url, HttpTarget& target) {
    const std::size_t schemeEnd = url.find("://");
    if (schemeEnd == std::string::npos) return "not an absolute http:// or https:// address";
    const std::string scheme = Lower(url.substr(0, schemeEnd));
    if (scheme != "http" && scheme != "https") return "unsupported scheme";
    target.https = scheme == "https";

    const std::size_t authorityStart = schemeEnd + 3;
    // find_first_of gives npos when only a host follows the scheme; npos is the largest size, so
    // min turns it into the end of the URL.
    const std::size_t pathStart = std::min(url.find_first_of("/?#", authorityStart), url.size());
    const std::string authority = url.substr(authorityStart, pathStart - authorityStart);
    // Must come before the split: "user:pw@host" would otherwise be cut at the first colon and
    // blamed on its port.
    if (authority.find('@') != std::string::npos) return "user names in URLs are not supported";
    std::string port;
    if (std::string error = SplitAuthority(authority, target, port); !error.empty()) return error;
    if (std::string error = ParsePort(port, target); !error.empty()) return error;

    const bool bracketed = target.host.find(':') != std::string::npos;
    target.server = scheme + "://" + (bracketed ? "[" + target.host + "]" : target.host) + ":" +
                    std::to_string(target.port);
    std::string_view path = std::string_view(url).substr(pathStart);
    path = path.substr(0, path.find('#'));
    target.path = (path.empty() || path[0] != '/' ? "/" : "") + EscapeTarget(path);
    return "";
}

} // namespace

std::string EncodeForm(const std::vector<std::pair<std::string, std::string>>& form) {
    std::string body;
    bool first = true;
    for (const auto& [name, value] : form) {
        if (!first) body += '&';
        first = false;
        // The '=' is written even for an empty value: fields a="" and b="1 2" give "a=&b=1+2".
        body += EncodeFormText(name) + '=' + EncodeFormText(value);
    }
    return body;
}

HttpTarget ParseHttpUrl(const std::string& url) {
    HttpTarget target;
    // The URL is escaped in the message too, so control characters in it cannot garble a log line.
    if (std::string error = ParseInto(url, target); !error.empty())
        target.error = "bad URL \"" + EscapeTarget(url) + "\": " + error;
    return target;
}

HttpTarget RequestTarget(const HttpRequest& request, bool reachable) {
    HttpTarget target = ParseHttpUrl(request.url);
    if (target.error.empty() && request.method == HttpMethod::Get && !request.form.empty())
        target.error = "form fields on a GET request to " + target.server;
    // Checked last so that it replaces any earlier error: without a network even a bad URL reports
    // the missing connection.
    if (!reachable) target.error = "no network connection";
    return target;
}

std::string RequestBody(const HttpRequest& request) {
    return request.method == HttpMethod::Post ? EncodeForm(request.form) : "";
}

} // namespace platform
