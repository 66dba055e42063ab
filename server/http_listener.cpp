// The HTTP layer on Boost.Beast's parser and Asio: acceptors, connections and replies.
//
// A connection lives on one event loop and runs one request at a time: its head, its body, the
// handler, the reply; then the next request, which may already be in the buffer (pipelining), so
// replies leave in order. Every phase but the handler's has a deadline the loop's sweep enforces:
//
//   phase      entered by                      leaves by                      deadline
//   Handshake  a TLS connection accepted       done -> Idle                   the head's time
//   Idle       accepted, or a reply written    a byte -> Head                 keep-alive (oldest first)
//   Head       the request's first byte        parsed -> Body or Handling     the head's time
//   Body       a head with a body              whole -> Handling              progress at the least rate
//   Handling   a whole request                 answered -> Writing            none: storage has its own
//   Writing    the answer                      written -> Idle or Lingering   progress at the least rate
//   Lingering  an answer that ends it          the client closes              two seconds
//
// Progress at the least rate: each byte moved buys 1/min-body-rate seconds, and no more than the
// head's time can be saved up, so a client that stops reading a large file or sending its body is
// closed that long after it stopped, however fast it was before. A web file goes from the disk to the
// socket (sendfile, or chunks through TLS), never whole in memory.
//
// A malformed request is answered at once and the connection closed; its remaining bytes are read and
// dropped for a moment first, so that closing does not reset the connection under the answer.
//
// On plain TCP the loop only waits for readiness: the reads and writes themselves are made at once,
// without a trip through the loop's queue, which a keep-alive client's next request would otherwise
// take twice.
#include "server/http_listener.h"

#include <array>
#include <boost/asio/dispatch.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/status.hpp>
#include <charconv>
#include <cstring>
#include <ctime>
#include <future>
#include <mutex>
#include <openssl/err.h>
#include <optional>
#include <sys/sendfile.h>
#include <unistd.h>

#include "server/client_limits.h"
#include "server/event_loops.h"
#include "server/request_parser.h"

namespace knifecase::server {
namespace asio = boost::asio;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;
using ErrorCode = boost::system::error_code;

struct HttpListener::Shared {
    Shared(EventLoops& loops, ListenerOptions options, RequestHandler handler, ResponseObserver observer)
        : loops(loops), options(std::move(options)), handler(std::move(handler)),
          observer(std::move(observer)), acceptor(loops.First().Context()), retry(loops.First().Context()) {}

    std::shared_ptr<ssl::context> Tls() {
        std::lock_guard lock(tlsMutex);
        return tls;
    }

    EventLoops& loops;
    ListenerOptions options;
    RequestHandler handler;
    ResponseObserver observer;
    std::string url;
    tcp::acceptor acceptor; // used on the first loop's thread
    asio::steady_timer retry;
    bool stopped = false;
    std::mutex tlsMutex;
    std::shared_ptr<ssl::context> tls;
};

namespace {

constexpr size_t readChunk = 16 * 1024;
// A buffer larger than this is given back while its connection idles.
constexpr size_t idleBufferCapacity = 16 * 1024;
constexpr auto lingerTime = std::chrono::seconds(2);
constexpr auto acceptRetry = std::chrono::milliseconds(100);
// How much of a file one sendfile call or one TLS record batch moves.
constexpr size_t fileChunk = 256 * 1024;
constexpr size_t tlsFileChunk = 64 * 1024;

// "Date: ..." for the current second, made once per second and thread.
const std::string& DateHeader() {
    static constexpr const char* weekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                             "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    thread_local std::string header;
    thread_local std::time_t second = -1;
    std::time_t now = std::time(nullptr);
    if (now != second) {
        second = now;
        std::tm utc{};
        gmtime_r(&now, &utc);
        char text[64];
        std::snprintf(text, sizeof text, "Date: %s, %02d %s %04d %02d:%02d:%02d GMT\r\n",
                      weekdays[utc.tm_wday], utc.tm_mday, months[utc.tm_mon], utc.tm_year + 1900, utc.tm_hour,
                      utc.tm_min, utc.tm_sec);
        header = text;
    }
    return header;
}

enum class Ending { KeepAlive, KeepAlive10, Close };

// Into `head`, whose room is kept from reply to reply.
void ReplyHead(const HttpReply& reply, std::uint64_t bodySize, Ending ending, std::string& head) {
    head.clear();
    head += "HTTP/1.1 ";
    char status[8];
    head.append(status, std::to_chars(status, status + sizeof status, reply.status).ptr);
    head += ' ';
    auto reason = boost::beast::http::obsolete_reason(static_cast<boost::beast::http::status>(reply.status));
    head.append(reason.data(), reason.size());
    head += "\r\n";
    // Appended piece by piece: no temporary strings for each reply. 204 and 304 have no body to describe.
    if (reply.status != 204 && reply.status != 304) {
        head += "Content-Type: ";
        head += reply.contentType;
        head += "\r\nContent-Length: ";
        char digits[24];
        head.append(digits, std::to_chars(digits, digits + sizeof digits, bodySize).ptr);
        head += "\r\n";
    }
    for (const auto& [name, value] : reply.headers) {
        head += name;
        head += ": ";
        head += value;
        head += "\r\n";
    }
    head += DateHeader();
    if (ending == Ending::Close) head += "Connection: close\r\n";
    if (ending == Ending::KeepAlive10) head += "Connection: keep-alive\r\n";
    head += "\r\n";
}

// The deadline of a body or a reply that must keep moving at the least rate.
class Progress {
public:
    SteadyTime Start(const Limits& limits) { return deadline_ = Clock::now() + Saved(limits); }
    SteadyTime Moved(std::uint64_t bytes, const Limits& limits) {
        auto bought = std::chrono::microseconds(static_cast<std::int64_t>(
            static_cast<double>(bytes) * 1e6 / static_cast<double>(limits.minBodyRate)));
        deadline_ = std::min(deadline_ + bought, Clock::now() + Saved(limits));
        return deadline_;
    }

private:
    static std::chrono::seconds Saved(const Limits& limits) {
        return std::chrono::seconds(limits.headerTimeoutSeconds);
    }
    SteadyTime deadline_;
};

ClientAddress AddressOf(const tcp::endpoint& endpoint) {
    ClientAddress address;
    auto ip = endpoint.address();
    if (ip.is_v4()) {
        address.bytes[10] = address.bytes[11] = 0xff;
        auto bytes = ip.to_v4().to_bytes();
        std::copy(bytes.begin(), bytes.end(), address.bytes.begin() + 12);
    } else {
        auto bytes = ip.to_v6().to_bytes();
        std::copy(bytes.begin(), bytes.end(), address.bytes.begin());
    }
    return address;
}

template <class Stream>
class Connection : public LoopConnection, public std::enable_shared_from_this<Connection<Stream>> {
    static constexpr bool tlsStream = !std::is_same_v<Stream, tcp::socket>;
    enum class Phase { Handshake, Idle, Head, Body, Handling, Writing, Lingering };

public:
    Connection(EventLoop& loop, std::shared_ptr<HttpListener::Shared> shared, tcp::socket socket,
               std::shared_ptr<ssl::context> tls, ClientAddress peer, bool addressFull)
        : loop_(loop), shared_(std::move(shared)), tls_(std::move(tls)),
          stream_(MakeStream(std::move(socket))), peer_(peer), addressFull_(addressFull) {}

    void Start() {
        if constexpr (tlsStream) {
            phase_ = Phase::Handshake;
            loop_.MarkBusy(*this, Clock::now() + std::chrono::seconds(Settings().headerTimeoutSeconds));
            stream_.async_handshake(ssl::stream_base::server,
                                    [self = this->shared_from_this()](ErrorCode ec) {
                                        if (self->closed_) return;
                                        if (ec) return self->Close();
                                        self->Begin();
                                    });
        } else {
            ErrorCode ignored;
            stream_.non_blocking(true, ignored);
            Begin();
        }
    }

    void Abort() override {
        // A reply the client stopped taking is dropped at once, not left to the kernel to retry.
        if (phase_ == Phase::Writing) {
            ErrorCode ignored;
            Socket().set_option(tcp::socket::linger(true, 0), ignored);
        }
        Close();
    }

    bool HoldsRequest() const override {
        return phase_ == Phase::Body || phase_ == Phase::Handling || phase_ == Phase::Writing;
    }

private:
    Stream MakeStream(tcp::socket socket) {
        if constexpr (tlsStream)
            return Stream(std::move(socket), *tls_);
        else
            return socket;
    }

    tcp::socket& Socket() {
        if constexpr (tlsStream)
            return stream_.next_layer();
        else
            return stream_;
    }

    const Limits& Settings() const { return loop_.Settings(); }

    // An address past its share of connections is told so and the connection ends; its request is
    // read and dropped meanwhile, so that closing does not reset the connection under the answer.
    void Begin() {
        if (!addressFull_) return WaitForRequest();
        HttpReply reply = TextReply(429, "Too many connections from your address");
        reply.headers.emplace_back("Retry-After", "1");
        Write(std::move(reply), Ending::Close);
    }

    void WaitForRequest() {
        if (loop_.Stopping()) return Close();
        parser_.emplace(shared_->options.maxBody);
        if (buffer_.size() > 0) {
            EnterHead();
            return Parse();
        }
        phase_ = Phase::Idle;
        loop_.MarkIdle(*this);
        if (buffer_.capacity() > idleBufferCapacity) buffer_.shrink_to_fit();
        ReadSome();
    }

    void EnterHead() {
        phase_ = Phase::Head;
        loop_.MarkBusy(*this, Clock::now() + std::chrono::seconds(Settings().headerTimeoutSeconds));
    }

    void ReadSome() {
        // A buffer already held costs nothing to read into, and a read leaves alone what the loop's
        // epoll set waits for, which a wait changes each time (a system call per request).
        if constexpr (!tlsStream) {
            if (buffer_.capacity() - buffer_.size() < readChunk) return WaitReadable();
        }
        stream_.async_read_some(
            buffer_.prepare(readChunk),
            [self = this->shared_from_this()](ErrorCode ec, size_t bytes) { self->Received(ec, bytes); });
    }

    // Waiting without a buffer keeps a silent connection to a few hundred bytes.
    void WaitReadable() {
        stream_.async_wait(tcp::socket::wait_read, [self = this->shared_from_this()](ErrorCode ec) {
            if (self->closed_) return;
            if (ec) return self->Close();
            size_t bytes = self->stream_.read_some(self->buffer_.prepare(readChunk), ec);
            if (ec == asio::error::would_block) return self->ReadSome();
            self->Received(ec, bytes);
        });
    }

    void Received(ErrorCode ec, size_t bytes) {
        if (closed_) return;
        if (ec) return Close();
        buffer_.commit(bytes);
        if (phase_ == Phase::Idle) EnterHead();
        Parse();
    }

    void Parse() {
        boost::beast::error_code ec;
        while (buffer_.size() > 0 && !parser_->is_done()) {
            size_t used = parser_->put(buffer_.data(), ec);
            buffer_.consume(used);
            if (ec == boost::beast::http::error::need_more) {
                ec = {};
                break;
            }
            if (ec) return Refuse(ParseRefusal(ec));
            if (used == 0) break;
        }
        if (parser_->is_done()) return Dispatch();
        if (parser_->is_header_done() && phase_ == Phase::Head) return StartBody();
        if (phase_ == Phase::Body) BodyMoved();
        ReadSome();
    }

    void BodyMoved() {
        size_t received = parser_->request.body.size();
        loop_.MarkBusy(*this, progress_.Moved(received - bodyReceived_, Settings()));
        bodyReceived_ = received;
    }

    void StartBody() {
        phase_ = Phase::Body;
        progress_.Start(Settings());
        bodyReceived_ = 0;
        BodyMoved();
        if (!parser_->expectsContinue || parser_->version < 11) return ReadSome();
        static constexpr std::string_view proceed = "HTTP/1.1 100 Continue\r\n\r\n";
        asio::async_write(stream_, asio::buffer(proceed.data(), proceed.size()),
                          [self = this->shared_from_this()](ErrorCode ec, size_t) {
                              if (self->closed_) return;
                              if (ec) return self->Close();
                              self->ReadSome();
                          });
    }

    void Dispatch() {
        phase_ = Phase::Handling;
        loop_.MarkBusy(*this, SteadyTime::max());
        HttpRequest& request = parser_->request;
        request.peer = peer_;
        ClientLimits* limits = shared_->options.clientLimits;
        request.client = limits ? limits->ClientOf(peer_, request.forwardedFor) : peer_;
        method_ = request.method;
        path_ = request.path;
        headOnly_ = method_ == "HEAD";
        ending_ = !parser_->keep_alive()   ? Ending::Close
                  : parser_->version == 10 ? Ending::KeepAlive10
                                           : Ending::KeepAlive;
        dispatched_ = Clock::now();
        loop_.Metrics().RequestStarted();
        shared_->handler(std::move(request), [self = this->shared_from_this()](HttpReply reply) {
            asio::dispatch(self->stream_.get_executor(),
                           [self, reply = std::move(reply)]() mutable { self->Answer(std::move(reply)); });
        });
    }

    void Answer(HttpReply reply) {
        loop_.Metrics().RequestEnded();
        if (closed_) return;
        auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - dispatched_);
        shared_->observer(method_, path_, reply.status, elapsed);
        Write(std::move(reply), loop_.Stopping() ? Ending::Close : ending_);
    }

    // A request that cannot be parsed: answered at once, then the connection ends.
    void Refuse(HttpReply reply) {
        const HttpRequest& request = parser_->request;
        shared_->observer(request.method.empty() ? "-" : request.method,
                          request.path.empty() ? "-" : request.path, reply.status,
                          std::chrono::microseconds(0));
        headOnly_ = false;
        Write(std::move(reply), Ending::Close);
    }

    void Write(HttpReply reply, Ending ending) {
        reply_ = std::move(reply);
        ending_ = ending;
        bool withBody = !headOnly_ && reply_.status != 304;
        ReplyHead(reply_, reply_.BodySize(), ending, head_);
        if (!withBody) {
            reply_.body.clear();
            reply_.file.reset();
        }
        memorySent_ = 0;
        fileSent_ = 0;
        phase_ = Phase::Writing;
        loop_.MarkBusy(*this, progress_.Start(Settings()));
        Send(true);
    }

    std::array<asio::const_buffer, 2> MemoryLeft() const {
        std::array<asio::const_buffer, 2> buffers = {asio::buffer(head_), asio::buffer(reply_.body)};
        size_t skip = memorySent_;
        for (auto& buffer : buffers) {
            size_t done = std::min(skip, buffer.size());
            buffer += done;
            skip -= done;
        }
        return buffers;
    }

    bool HasMemoryLeft() const { return memorySent_ < head_.size() + reply_.body.size(); }
    std::uint64_t FileLeft() const { return reply_.file ? reply_.file->size - fileSent_ : 0; }

    void Moved(size_t bytes) { loop_.MarkBusy(*this, progress_.Moved(bytes, Settings())); }

    // Moves what the socket takes now and waits for room for the rest; `atOnce` while still inside the
    // call that read the request.
    void Send(bool atOnce) {
        if constexpr (tlsStream) {
            return SendTls();
        } else {
            for (;;) {
                ErrorCode ec;
                size_t moved = 0;
                if (HasMemoryLeft()) {
                    moved = stream_.write_some(MemoryLeft(), ec);
                    memorySent_ += moved;
                } else if (FileLeft() > 0) {
                    moved = SendFile(ec);
                } else {
                    return Written(atOnce);
                }
                if (ec == asio::error::would_block) break;
                if (ec) return Close();
                Moved(moved);
            }
            stream_.async_wait(tcp::socket::wait_write, [self = this->shared_from_this()](ErrorCode ec) {
                if (self->closed_) return;
                if (ec) return self->Close();
                self->Send(false);
            });
        }
    }

    size_t SendFile(ErrorCode& ec) {
        off_t offset = static_cast<off_t>(fileSent_);
        size_t count = static_cast<size_t>(std::min<std::uint64_t>(FileLeft(), fileChunk));
        ssize_t sent = ::sendfile(Socket().native_handle(), reply_.file->fd, &offset, count);
        if (sent < 0) {
            ec = errno == EAGAIN ? make_error_code(asio::error::would_block)
                                 : ErrorCode(errno, boost::system::system_category());
            return 0;
        }
        // A file that shrank while it is sent cannot be finished.
        if (sent == 0) ec = asio::error::eof;
        fileSent_ += static_cast<std::uint64_t>(sent);
        return static_cast<size_t>(sent);
    }

    // Through TLS the file is read a chunk at a time into memory and sent from there.
    void SendTls() {
        if (!HasMemoryLeft() && FileLeft() > 0) {
            chunk_.resize(static_cast<size_t>(std::min<std::uint64_t>(FileLeft(), tlsFileChunk)));
            ssize_t got =
                ::pread(reply_.file->fd, chunk_.data(), chunk_.size(), static_cast<off_t>(fileSent_));
            if (got <= 0) return Close();
            chunk_.resize(static_cast<size_t>(got));
            fileSent_ += static_cast<std::uint64_t>(got);
            head_.clear();
            std::swap(reply_.body, chunk_);
            memorySent_ = 0;
        }
        if (!HasMemoryLeft()) return Written(false);
        stream_.async_write_some(MemoryLeft(), [self = this->shared_from_this()](ErrorCode ec, size_t bytes) {
            if (self->closed_) return;
            if (ec) return self->Close();
            self->memorySent_ += bytes;
            self->Moved(bytes);
            self->SendTls();
        });
    }

    // `atOnce`: written without waiting, so still inside the call that read the request.
    void Written(bool atOnce) {
        reply_ = HttpReply();
        if (ending_ == Ending::Close) return Linger();
        // A pipelined request goes through the loop's queue, so that a long pipeline cannot deepen
        // the stack one request at a time.
        if (atOnce && buffer_.size() > 0) {
            asio::post(stream_.get_executor(), [self = this->shared_from_this()] {
                if (!self->closed_) self->WaitForRequest();
            });
            return;
        }
        WaitForRequest();
    }

    void Linger() {
        if constexpr (tlsStream) {
            Close();
        } else {
            ErrorCode ignored;
            Socket().shutdown(tcp::socket::shutdown_send, ignored);
            phase_ = Phase::Lingering;
            loop_.MarkBusy(*this, Clock::now() + lingerTime);
            Drop();
        }
    }

    void Drop() {
        buffer_.clear();
        stream_.async_read_some(buffer_.prepare(readChunk),
                                [self = this->shared_from_this()](ErrorCode ec, size_t) {
                                    if (self->closed_) return;
                                    if (ec) return self->Close();
                                    self->Drop();
                                });
    }

    void Close() {
        if (closed_) return;
        closed_ = true;
        loop_.Forget(*this);
        ClientLimits* limits = shared_->options.clientLimits;
        if (limits && !addressFull_) limits->CloseConnection(peer_);
        --loop_.Metrics().openConnections;
        loop_.Left();
        ErrorCode ignored;
        Socket().close(ignored);
    }

    EventLoop& loop_;
    std::shared_ptr<HttpListener::Shared> shared_;
    std::shared_ptr<ssl::context> tls_; // before the stream, which refers to it
    Stream stream_;
    boost::beast::flat_buffer buffer_;
    std::optional<RequestParser> parser_;
    Phase phase_ = Phase::Idle;
    bool closed_ = false;
    bool headOnly_ = false;
    Ending ending_ = Ending::KeepAlive;
    ClientAddress peer_;
    bool addressFull_;
    Progress progress_;
    size_t bodyReceived_ = 0;
    size_t memorySent_ = 0;
    std::uint64_t fileSent_ = 0;
    std::string chunk_;
    SteadyTime dispatched_;
    std::string method_;
    std::string path_;
    std::string head_;
    HttpReply reply_;
};

// Beyond the connection limit with no idle connection to give way: a short 503 and the end.
void RefuseConnection(tcp::socket& socket, bool tls) {
    ErrorCode ignored;
    if (!tls) {
        static constexpr std::string_view busy =
            "HTTP/1.1 503 Service Unavailable\r\n"
            "Content-Type: text/plain; charset=utf-8\r\n"
            "Content-Length: 37\r\nRetry-After: 1\r\nConnection: close\r\n\r\n"
            "The server is at its connection limit";
        socket.non_blocking(true, ignored);
        socket.write_some(asio::buffer(busy.data(), busy.size()), ignored);
        socket.shutdown(tcp::socket::shutdown_send, ignored);
    }
    socket.close(ignored);
}

void Accept(const std::shared_ptr<HttpListener::Shared>& shared);

void Accepted(const std::shared_ptr<HttpListener::Shared>& shared, EventLoop& loop, tcp::socket socket) {
    auto tls = shared->Tls();
    ServerMetrics& metrics = shared->loops.Metrics();
    ErrorCode failed;
    tcp::endpoint remote = socket.remote_endpoint(failed);
    if (failed) return;
    ClientAddress peer = AddressOf(remote);
    ClientLimits* limits = shared->options.clientLimits;
    bool addressFull = limits && !limits->OpenConnection(peer);
    if (addressFull) metrics.CountRefusal(Refusal::AddressConnections);
    if (metrics.openConnections.load() >= shared->loops.Settings().maxConnections &&
        !shared->loops.EvictOldestIdle()) {
        if (limits && !addressFull) limits->CloseConnection(peer);
        metrics.CountRefusedConnection();
        RefuseConnection(socket, tls != nullptr);
        return;
    }
    ++metrics.openConnections;
    loop.Joined();
    ErrorCode ignored;
    socket.set_option(tcp::no_delay(true), ignored);
    asio::post(loop.Context(), [shared, &loop, socket = std::move(socket), tls = std::move(tls), peer,
                                addressFull]() mutable {
        using Plain = Connection<tcp::socket>;
        using Secure = Connection<ssl::stream<tcp::socket>>;
        if (tls)
            std::make_shared<Secure>(loop, shared, std::move(socket), tls, peer, addressFull)->Start();
        else
            std::make_shared<Plain>(loop, shared, std::move(socket), nullptr, peer, addressFull)->Start();
    });
}

void Accept(const std::shared_ptr<HttpListener::Shared>& shared) {
    EventLoop& loop = shared->loops.Next();
    shared->acceptor.async_accept(loop.Context(), [shared, &loop](ErrorCode ec, tcp::socket socket) {
        if (shared->stopped) return;
        if (!ec) {
            Accepted(shared, loop, std::move(socket));
            return Accept(shared);
        }
        // Out of file descriptors, say: try again shortly rather than spin.
        shared->retry.expires_after(acceptRetry);
        shared->retry.async_wait([shared](ErrorCode waited) {
            if (!waited && !shared->stopped) Accept(shared);
        });
    });
}

// OpenSSL's reason for the failure just now: the system's when a file could not be read, else the
// first one OpenSSL gives ("no start line" for a file that is not PEM).
std::string TlsReason() {
    std::string reason;
    for (unsigned long code; (code = ERR_get_error()) != 0;) {
        if (ERR_SYSTEM_ERROR(code)) return ERR_clear_error(), std::strerror(ERR_GET_REASON(code));
        const char* text = ERR_reason_error_string(code);
        if (reason.empty()) reason = text ? text : "OpenSSL error " + std::to_string(code);
    }
    return reason.empty() ? "unknown reason" : reason;
}

std::shared_ptr<ssl::context> MakeTlsContext(const ListenerOptions& options, std::string* error) {
    auto context = std::make_shared<ssl::context>(ssl::context::tls_server);
    context->set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 | ssl::context::no_sslv3 |
                         ssl::context::no_tlsv1 | ssl::context::no_tlsv1_1 | ssl::context::single_dh_use);
    SSL_CTX* native = context->native_handle();
    ERR_clear_error();
    if (SSL_CTX_use_certificate_chain_file(native, options.certFile.c_str()) != 1) {
        *error = "cannot load the TLS certificate " + options.certFile + ": " + TlsReason();
        return nullptr;
    }
    if (SSL_CTX_use_PrivateKey_file(native, options.keyFile.c_str(), SSL_FILETYPE_PEM) != 1) {
        *error = "cannot load the TLS key " + options.keyFile + ": " + TlsReason();
        return nullptr;
    }
    if (SSL_CTX_check_private_key(native) != 1) {
        *error = "the TLS key " + options.keyFile + " does not belong to the certificate " +
                 options.certFile + ": " + TlsReason();
        return nullptr;
    }
    return context;
}

bool Bind(HttpListener::Shared& shared, std::string* error) {
    const ListenAddress& address = shared.options.address;
    ErrorCode ec;
    tcp::resolver resolver(shared.loops.First().Context());
    auto found = resolver.resolve(address.host, std::to_string(address.port),
                                  tcp::resolver::passive | tcp::resolver::numeric_service, ec);
    tcp::acceptor& acceptor = shared.acceptor;
    if (!ec && !found.empty()) {
        tcp::endpoint endpoint = found.begin()->endpoint();
        acceptor.open(endpoint.protocol(), ec);
        if (!ec) acceptor.set_option(tcp::acceptor::reuse_address(true), ec);
        if (!ec) acceptor.bind(endpoint, ec);
        if (!ec) acceptor.listen(tcp::socket::max_listen_connections, ec);
    }
    if (ec || found.empty()) {
        *error = "cannot listen on " + address.host + ":" + std::to_string(address.port) + ": " +
                 (ec ? ec.message() : "no such address");
        return false;
    }
    const std::string& host = address.host;
    bool ipv6 = host.find(':') != std::string::npos;
    shared.url = std::string(shared.tls ? "https" : "http") + "://" + (ipv6 ? "[" + host + "]" : host) + ":" +
                 std::to_string(acceptor.local_endpoint().port());
    return true;
}

} // namespace

std::unique_ptr<HttpListener> HttpListener::Start(EventLoops& loops, const ListenerOptions& options,
                                                  RequestHandler handler, ResponseObserver observer,
                                                  std::string* error) {
    if (options.certFile.empty() != options.keyFile.empty()) {
        *error = "HTTPS needs both a certificate and a key";
        return nullptr;
    }
    auto shared = std::make_shared<Shared>(loops, options, std::move(handler), std::move(observer));
    if (!options.certFile.empty() && !(shared->tls = MakeTlsContext(options, error))) return nullptr;
    if (!Bind(*shared, error)) return nullptr;
    asio::post(loops.First().Context(), [shared] { Accept(shared); });
    return std::unique_ptr<HttpListener>(new HttpListener(std::move(shared)));
}

HttpListener::HttpListener(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}

HttpListener::~HttpListener() {
    Stop();
}

std::string HttpListener::Url() const {
    return shared_->url;
}

bool HttpListener::ReloadTls(std::string* error) {
    if (!shared_->Tls()) return true;
    auto context = MakeTlsContext(shared_->options, error);
    if (!context) return false;
    std::lock_guard lock(shared_->tlsMutex);
    shared_->tls = std::move(context);
    return true;
}

void HttpListener::Stop() {
    if (stopped_) return;
    stopped_ = true;
    std::promise<void> done;
    auto shared = shared_;
    asio::post(shared->loops.First().Context(), [shared, &done] {
        if (!shared->stopped) {
            shared->stopped = true;
            ErrorCode ignored;
            shared->acceptor.close(ignored);
            shared->retry.cancel();
        }
        done.set_value();
    });
    done.get_future().wait();
}

} // namespace knifecase::server
