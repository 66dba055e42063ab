// The HTTP layer on cpp-httplib.
//
// Two limits of the packaged library are worked around here. Its server refuses URL-encoded bodies
// over 8 KiB before an ordinary handler runs, so every request goes to a catch-all handler that
// reads the body itself; and it listens with a backlog of 5, too short for a burst of connections.
// Each keep-alive connection holds a pool thread, so the pool is sized for the clients expected.
#include "server/http_listener.h"

#include <httplib.h>
#include <map>
#include <sys/socket.h>

namespace knifecase::server {
namespace {

constexpr size_t maxHeaderCount = 100;
constexpr size_t maxHeaderBytes = 32 * 1024;
constexpr size_t keepAliveRequests = 10000;

thread_local std::chrono::steady_clock::time_point requestStart;

class Widenable {
public:
    virtual ~Widenable() = default;
    virtual bool WidenBacklog() = 0;
};

template <class Base> class WideBacklogServer : public Base, public Widenable {
public:
    using Base::Base;
    bool WidenBacklog() override { return ::listen(this->svr_sock_, SOMAXCONN) == 0; }
};

// The body of an error the library answers by itself, which has none.
std::string StatusText(int status) {
    static const std::map<int, const char*> texts = {
        {400, "Bad request"},
        {404, "Not found"},
        {405, "Method not allowed"},
        {413, "Payload too large"},
        {414, "URI too long"},
        {415, "Unsupported media type"},
        {431, "Request header fields too large"},
        {500, "Internal server error"},
        {503, "Service unavailable"},
    };
    auto found = texts.find(status);
    return found != texts.end() ? found->second : "Error " + std::to_string(status);
}

bool HeadersWithinLimits(const httplib::Request& request) {
    size_t bytes = 0;
    for (const auto& [name, value] : request.headers)
        bytes += name.size() + value.size() + 4;
    return request.headers.size() <= maxHeaderCount && bytes <= maxHeaderBytes;
}

void WriteReply(const HttpReply& reply, httplib::Response& response) {
    response.status = reply.status;
    for (const auto& [name, value] : reply.headers)
        response.set_header(name, value);
    response.set_content(reply.body, reply.contentType);
}

HttpRequest MakeRequest(const httplib::Request& request, std::string body) {
    return {request.method, request.path, request.get_header_value("Content-Type"),
            request.get_header_value("Authorization"), std::move(body)};
}

// Reads the body within the limit; a multipart body is read and dropped, since no endpoint takes one.
std::optional<std::string> ReadBody(const httplib::Request& request, httplib::Response& response,
                                    const httplib::ContentReader& reader, size_t maxBody) {
    // A request with neither header has no body; the library would wait for the connection to close.
    if (!request.has_header("Content-Length") && !request.has_header("Transfer-Encoding"))
        return std::string();
    std::string body;
    bool tooLarge = false;
    auto receive = [&](const char* data, size_t length) {
        tooLarge = body.size() + length > maxBody;
        if (!tooLarge) body.append(data, length);
        return !tooLarge;
    };
    bool ok = request.is_multipart_form_data()
                  ? reader([](const httplib::MultipartFormData&) { return true; },
                           [](const char*, size_t) { return true; })
                  : reader(receive);
    if (ok) return body;
    if (tooLarge || response.status == 413)
        WriteReply(TextReply(413, "The request body is too large"), response);
    else
        WriteReply(TextReply(400, "The request body is malformed"), response);
    return std::nullopt;
}

std::unique_ptr<httplib::Server> MakeServer(const ListenerOptions& options, std::string* error) {
    if (options.certFile.empty() != options.keyFile.empty()) {
        *error = "HTTPS needs both a certificate and a key";
        return nullptr;
    }
    if (options.certFile.empty()) return std::make_unique<WideBacklogServer<httplib::Server>>();
    auto server = std::make_unique<WideBacklogServer<httplib::SSLServer>>(options.certFile.c_str(),
                                                                          options.keyFile.c_str());
    if (!server->is_valid()) {
        *error = "cannot load the TLS certificate " + options.certFile + " and key " + options.keyFile;
        return nullptr;
    }
    return server;
}

void Configure(httplib::Server& server, const ListenerOptions& options) {
    const Limits& limits = options.limits;
    size_t threads = static_cast<size_t>(limits.threads);
    server.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    server.set_keep_alive_max_count(keepAliveRequests);
    server.set_keep_alive_timeout(limits.keepAliveSeconds);
    server.set_read_timeout(limits.readTimeoutSeconds);
    server.set_write_timeout(limits.writeTimeoutSeconds);
    server.set_payload_max_length(options.maxBody);
    server.set_tcp_nodelay(true);
}

void Route(httplib::Server& server, const ListenerOptions& options, RequestHandler handler,
           ResponseObserver observer) {
    size_t maxBody = options.maxBody;
    auto withoutBody = [handler](const httplib::Request& request, httplib::Response& response) {
        WriteReply(handler(MakeRequest(request, {})), response);
    };
    auto withBody = [handler, maxBody](const httplib::Request& request, httplib::Response& response,
                                       const httplib::ContentReader& reader) {
        if (auto body = ReadBody(request, response, reader, maxBody)) {
            WriteReply(handler(MakeRequest(request, std::move(*body))), response);
        }
    };
    server.set_pre_routing_handler([](const httplib::Request& request, httplib::Response& response) {
        requestStart = std::chrono::steady_clock::now();
        if (HeadersWithinLimits(request)) return httplib::Server::HandlerResponse::Unhandled;
        WriteReply(TextReply(431, "The request headers are too large"), response);
        return httplib::Server::HandlerResponse::Handled;
    });
    server.Get(".*", withoutBody);
    server.Options(".*", withoutBody);
    server.Post(".*", withBody);
    server.Put(".*", withBody);
    server.Patch(".*", withBody);
    server.Delete(".*", withBody);
    server.set_exception_handler(
        [](const httplib::Request&, httplib::Response& response, std::exception_ptr) {
            WriteReply(TextReply(500, "Internal server error"), response);
        });
    server.set_error_handler([](const httplib::Request&, httplib::Response& response) {
        if (response.body.empty())
            response.set_content(StatusText(response.status), "text/plain; charset=utf-8");
    });
    server.set_logger([observer](const httplib::Request& request, const httplib::Response& response) {
        auto elapsed = std::chrono::steady_clock::now() - requestStart;
        observer(request.method, request.path, response.status,
                 std::chrono::duration_cast<std::chrono::microseconds>(elapsed));
    });
}

} // namespace

std::unique_ptr<HttpListener> HttpListener::Start(const ListenerOptions& options, RequestHandler handler,
                                                  ResponseObserver observer, std::string* error) {
    auto server = MakeServer(options, error);
    if (!server) return nullptr;
    Configure(*server, options);
    Route(*server, options, std::move(handler), std::move(observer));
    const std::string& host = options.address.host;
    int port = options.address.port;
    if (port == 0)
        port = server->bind_to_any_port(host);
    else if (!server->bind_to_port(host, port))
        port = -1;
    if (port < 0) {
        *error = "cannot listen on " + host + ":" + std::to_string(options.address.port);
        return nullptr;
    }
    dynamic_cast<Widenable&>(*server).WidenBacklog();
    auto listener = std::unique_ptr<HttpListener>(new HttpListener());
    bool ipv6 = host.find(':') != std::string::npos;
    listener->url_ = std::string(options.certFile.empty() ? "http" : "https") + "://" +
                     (ipv6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
    listener->server_ = std::move(server);
    auto* raw = listener->server_.get();
    auto* ended = &listener->ended_;
    listener->thread_ = std::thread([raw, ended] {
        raw->listen_after_bind();
        *ended = true;
    });
    // stop() only takes effect once the accept loop runs.
    while (!raw->is_running() && !*ended)
        std::this_thread::yield();
    return listener;
}

HttpListener::~HttpListener() {
    Stop();
}

void HttpListener::Stop() {
    if (!thread_.joinable()) return;
    server_->stop();
    thread_.join();
}

} // namespace knifecase::server
