// The HTTP/1.1 request parser: Beast's framing rules, keeping only what the services read.
//
// Beast refuses a header line without a colon, bare line feeds, control bytes in the target,
// Content-Length headers that disagree and Content-Length beside Transfer-Encoding. On top of that a
// Transfer-Encoding other than a lone "chunked" is refused: no endpoint takes an encoded body, and a
// request whose length two parties read differently is how requests are smuggled past a proxy.
#pragma once

#include <boost/beast/core/string.hpp>
#include <boost/beast/http/basic_parser.hpp>
#include <boost/beast/http/error.hpp>

#include "server/http_types.h"

namespace knifecase::server {

inline constexpr size_t maxHeaderCount = 100;
inline constexpr size_t maxHeaderBytes = 32 * 1024;

class RequestParser : public boost::beast::http::basic_parser<true> {
public:
    explicit RequestParser(size_t maxBody) {
        body_limit(maxBody);
        header_limit(maxHeaderBytes);
        eager(true);
    }

    HttpRequest request;
    bool expectsContinue = false;
    int version = 11;

private:
    using string_view = boost::beast::string_view;
    using error_code = boost::beast::error_code;
    using field = boost::beast::http::field;
    using error = boost::beast::http::error;

    void on_request_impl(boost::beast::http::verb verb, string_view method, string_view target,
                         int httpVersion, error_code& ec) override {
        request.method.assign(method.data(), method.size());
        const size_t mark = target.find('?');
        string_view path = target.substr(0, mark);
        request.path.assign(path.data(), path.size());
        if (mark != string_view::npos)
            request.query.assign(target.data() + mark + 1, target.size() - mark - 1);
        version = httpVersion;
        if (verb == boost::beast::http::verb::unknown) ec = error::bad_method;
    }

    void on_field_impl(field name, string_view nameText, string_view value, error_code& ec) override {
        if (++fields_ > maxHeaderCount) {
            ec = error::header_limit;
            return;
        }
        switch (name) {
        case field::host:
            // Two Host headers leave it open which site is meant.
            if (hostSeen_) ec = error::bad_value;
            hostSeen_ = true;
            request.host.assign(value.data(), value.size());
            break;
        case field::origin:
            request.origin.assign(value.data(), value.size());
            break;
        case field::sec_fetch_site:
            request.secFetchSite.assign(value.data(), value.size());
            break;
        case field::accept_encoding:
            if (!request.acceptEncoding.empty()) request.acceptEncoding += ',';
            request.acceptEncoding.append(value.data(), value.size());
            break;
        case field::content_type:
            request.contentType.assign(value.data(), value.size());
            break;
        case field::authorization:
            request.authorization.assign(value.data(), value.size());
            break;
        case field::if_none_match:
            request.ifNoneMatch.assign(value.data(), value.size());
            break;
        case field::expect:
            expectsContinue = boost::beast::iequals(value, "100-continue");
            break;
        case field::transfer_encoding:
            if (!boost::beast::iequals(value, "chunked")) ec = error::bad_transfer_encoding;
            break;
        case field::unknown:
            if (boost::beast::iequals(nameText, "X-Forwarded-For")) {
                if (!request.forwardedFor.empty()) request.forwardedFor += ',';
                request.forwardedFor.append(value.data(), value.size());
            }
            break;
        default:
            break;
        }
    }

    void on_header_impl(error_code&) override {}

    void on_body_init_impl(const boost::optional<std::uint64_t>& length, error_code&) override {
        if (length) request.body.reserve(static_cast<size_t>(*length));
    }

    size_t on_body_impl(string_view body, error_code&) override {
        request.body.append(body.data(), body.size());
        return body.size();
    }

    void on_chunk_header_impl(std::uint64_t, string_view, error_code&) override {}

    size_t on_chunk_body_impl(std::uint64_t, string_view body, error_code&) override {
        request.body.append(body.data(), body.size());
        return body.size();
    }

    void on_response_impl(int, string_view, int, error_code& ec) override { ec = error::bad_version; }
    void on_finish_impl(error_code&) override {}

    size_t fields_ = 0;
    bool hostSeen_ = false;
};

// The status and text a request that failed to parse is answered with.
inline HttpReply ParseRefusal(const boost::beast::error_code& ec) {
    using error = boost::beast::http::error;
    if (ec == error::header_limit) return TextReply(431, "The request headers are too large");
    if (ec == error::body_limit) return TextReply(413, "The request body is too large");
    if (ec == error::bad_method) return TextReply(400, "Unknown method");
    if (ec == error::multiple_content_length) return TextReply(400, "Content-Length headers disagree");
    if (ec == error::bad_content_length)
        return TextReply(400, "Content-Length is malformed or given beside Transfer-Encoding");
    if (ec == error::bad_transfer_encoding)
        return TextReply(400, "Transfer-Encoding must be chunked alone, without Content-Length");
    return TextReply(400, "Malformed request");
}

} // namespace knifecase::server
