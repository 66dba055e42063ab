// The browser build's files at "/": which paths name a file, content types, compressed variants,
// caching, the page's security headers, the host names it is served under, and the backend beside it.
#include <filesystem>
#include <gtest/gtest.h>
#include <httplib.h>
#include <map>

#include "protocol/paths.h"
#include "server/server.h"
#include "server/web_files.h"
#include "tests/server/support.h"

namespace knifecase::server::support {
namespace {

namespace fs = std::filesystem;

// Checks how a folder of web files is served, at two levels: path resolution called directly, and
// whole replies from a server started on ports the kernel picks. The fixture builds a new folder
// tree for each test, mixing names that must resolve with hidden files and links that must not.
// Tests add the files they need before the server starts, then ask through an HTTP client or,
// where the body or the Host header must go untouched, through a raw socket. Expected results
// mostly sit in tables, one request per row.
class Web : public ::testing::Test {
protected:
    void SetUp() override {
        // The web folder sits one level below the temporary folder, which leaves room beside it
        // for files that must stay unreachable.
        fs::create_directories(Root() + "/sub/deeper");
        WriteFile(Root() + "/index.html", "<!doctype html><title>knifecase</title>");
        // The explicit length of 8 is needed because the content begins with a zero byte.
        WriteFile(Root() + "/knifecase.wasm", std::string("\0asm\1\0\0\0", 8));
        WriteFile(Root() + "/knifecase.js", "console.log(1)");
        // "/sub" has an index page while "/sub/deeper" has none, so both outcomes of naming a
        // folder can be tested.
        WriteFile(Root() + "/sub/index.html", "sub");
        // The space in the name can only be asked for percent-encoded, so this file shows that
        // paths are decoded.
        WriteFile(Root() + "/sub/deeper/a b.png", TinyPng());
        WriteFile(Root() + "/.hidden", "hidden");
        // Lies directly above the web folder, so a path that climbed out would find a real file
        // and not merely miss.
        WriteFile(dir_.File("secret.txt"), "secret");
        // Two links lead out of the web folder, one to a file and one to a folder, and the third
        // stays inside; only that last one may resolve.
        fs::create_symlink(dir_.File("secret.txt"), Root() + "/link-out");
        fs::create_symlink(dir_.Path(), Root() + "/dir-out");
        fs::create_symlink(Root() + "/knifecase.js", Root() + "/link-in.js");
    }

    // Resolved paths are compared as text, so a /tmp that is itself a link must be followed here
    // too. Only the temporary folder is passed to canonical, which needs an existing path: SetUp
    // calls this before "/web" is made.
    std::string Root() const { return fs::canonical(dir_.Path()).string() + "/web"; }

    std::unique_ptr<Server> Serve(ServerConfig config = {}) {
        // One listener is the default's, moved to a free port.
        if (config.listen.size() == 1) config.listen = {{"127.0.0.1", 0}};
        // The database goes beside the web folder, not in it, so it is not among the served files.
        config.store.database = "sqlite:" + dir_.File("knifecase.db");
        config.logLevel = LogLevel::Warn;
        std::string error;
        // EXPECT is used because this function returns a value, and the ASSERT macros only work in
        // functions returning void.
        EXPECT_TRUE(ApplySetting(config, "web", Root(), &error)) << error;
        auto server = Server::Start(std::move(config), &error);
        EXPECT_TRUE(server) << error;
        return server;
    }

    // A GET by raw bytes, so that the body arrives as sent, never decoded by a client library.
    static RawClient::Reply RawGet(int port, const std::string& path, const std::string& headers) {
        RawClient client(port);
        // Each line in `headers` must bring its own line end; the final one here is the blank line
        // that closes the head.
        client.Send("GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + headers + "\r\n");
        // Without a reply within 5 seconds the caller gets an empty one with status 0, which fails
        // its status check.
        auto replies = client.Read(1, 5);
        return replies.empty() ? RawClient::Reply{} : replies.front();
    }

    static std::string Header(const RawClient::Reply& reply, const std::string& name) {
        // Starting the search text with a line end ties it to the start of a line, so asking for
        // "Type" cannot match inside "Content-Type".
        std::string lower = reply.head, wanted = "\r\n" + name + ": ";
        for (auto& c : lower)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        for (auto& c : wanted)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        size_t at = lower.find(wanted);
        if (at == std::string::npos) return "";
        size_t begin = at + wanted.size();
        // Lowercasing keeps every byte in its place, so the offset found in the copy also fits the
        // original, whose casing matters for values such as ETags.
        return reply.head.substr(begin, reply.head.find("\r\n", begin) - begin);
    }

    TempDir dir_{"knifecase-web"};
};

TEST_F(Web, OnlyFilesBelowTheFolderAreNamed) {
    WebFiles files(Root());
    struct Case {
        const char* path;
        std::string file; // empty: none
    };
    // The first rows must resolve, with "/link-in.js" giving the link's target. The rest must not:
    // dot segments in plain and encoded form, links leading out, a hidden file, an encoded zero
    // byte, broken escapes, a folder without a page and a path without its leading slash.
    // "/sub/%2E%2E/%2E%2E/secret.txt", for one, would climb from sub to web to the temporary
    // folder, where secret.txt does exist.
    const Case cases[] = {
        {"/", "/index.html"},
        {"/index.html", "/index.html"},
        {"/knifecase.wasm", "/knifecase.wasm"},
        {"/sub/", "/sub/index.html"},
        {"/sub", "/sub/index.html"},
        {"/sub/deeper/a%20b.png", "/sub/deeper/a b.png"},
        {"/link-in.js", "/knifecase.js"},
        {"/missing.html", ""},
        {"/../secret.txt", ""},
        {"/%2e%2e/secret.txt", ""},
        {"/sub/%2E%2E/%2E%2E/secret.txt", ""},
        {"/sub/..%2f..%2fsecret.txt", ""},
        {"/./index.html", ""},
        {"//etc/passwd", ""},
        {"/link-out", ""},
        {"/dir-out/secret.txt", ""},
        {"/.hidden", ""},
        {"/index.html%00.png", ""},
        {"/%zz", ""},
        {"/index.html%", ""},
        {"/sub/deeper", ""},
        {"index.html", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(files.Resolve(c.path), c.file.empty() ? "" : Root() + c.file) << c.path;
}

TEST_F(Web, ServedBesideTheBackendWithTypesAndRevalidation) {
    ServerConfig config;
    config.listen = {{"127.0.0.1", 0}};
    config.store.database = "sqlite:" + dir_.File("knifecase.db");
    config.logLevel = LogLevel::Warn;
    std::string error;
    // The configuration is built here and not through Serve(), so that the folder is given with a
    // closing slash and without resolving links first.
    ASSERT_TRUE(ApplySetting(config, "web", dir_.Path() + "/web/", &error)) << error;
    auto server = Server::Start(std::move(config), &error);
    ASSERT_TRUE(server) << error;
    httplib::Client client(server->Urls().front());
    struct Case {
        const char* path;
        int status;
        const char* type;
    };
    // "/db/dailycase3.php" is not on disk: its 200 shows the backend answering beside the files.
    // "/link-out" shows that a path refused by resolution becomes a plain 404.
    const Case cases[] = {
        {"/", 200, "text/html; charset=utf-8"},
        {"/knifecase.wasm", 200, "application/wasm"},
        {"/knifecase.js", 200, "text/javascript; charset=utf-8"},
        {"/sub/deeper/a%20b.png", 200, "image/png"},
        {"/db/dailycase3.php", 200, "text/plain; charset=utf-8"},
        {"/link-out", 404, "text/plain; charset=utf-8"},
    };
    for (const auto& c : cases) {
        auto reply = client.Get(c.path);
        // Stops the test when no reply came, since the next lines dereference it.
        ASSERT_TRUE(reply) << c.path;
        EXPECT_EQ(reply->status, c.status) << c.path;
        EXPECT_EQ(reply->get_header_value("Content-Type"), c.type) << c.path;
    }
    auto page = client.Get("/");
    EXPECT_EQ(page->body, "<!doctype html><title>knifecase</title>");
    // no-cache lets a browser store the page but makes it ask again before each use, which is what
    // the tag below is for.
    EXPECT_EQ(page->get_header_value("Cache-Control"), "no-cache");
    std::string tag = page->get_header_value("ETag");
    ASSERT_FALSE(tag.empty());
    auto again = client.Get("/", {{"If-None-Match", tag}});
    EXPECT_EQ(again->status, 304);
    EXPECT_EQ(again->body, "");
    auto head = client.Head("/knifecase.js");
    EXPECT_EQ(head->status, 200);
    // 14 is the length of "console.log(1)": a HEAD reply states the size a GET would send while
    // its body stays empty.
    EXPECT_EQ(head->get_header_value("Content-Length"), "14");
    EXPECT_EQ(head->body, "");
    // A folder named without its closing slash moves there, so its page's relative links resolve inside it.
    auto folder = client.Get("/sub?automate=1");
    EXPECT_EQ(folder->status, 301);
    // The query must survive the redirect.
    EXPECT_EQ(folder->get_header_value("Location"), "/sub/?automate=1");
    // The closing slash asks for a folder, and this name is a file.
    EXPECT_EQ(client.Get("/sub/deeper/a%20b.png/")->status, 404);
    auto post = client.Post("/index.html", "x", "text/plain");
    EXPECT_EQ(post->status, 405);
    EXPECT_EQ(post->get_header_value("Allow"), "GET, HEAD");

    ServerConfig bad;
    // A missing folder is refused when the setting is applied, before any server starts, and the
    // message must mention the folder.
    EXPECT_FALSE(ApplySetting(bad, "web", dir_.File("missing"), &error));
    EXPECT_NE(error.find("folder"), std::string::npos) << error;
}

TEST_F(Web, TheBestVariantTheClientAcceptsIsSent) {
    WriteFile(Root() + "/app.js", "plain script");
    // The variants hold plain, distinct text and no compressed data, so the body alone tells which
    // file was sent.
    WriteFile(Root() + "/app.js.br", "brotli bytes");
    WriteFile(Root() + "/app.js.gz", "gzip bytes");
    WriteFile(Root() + "/style.css", "plain style");
    WriteFile(Root() + "/style.css.gz", "gzip style");
    // A folder with a variant's name must not be mistaken for one.
    fs::create_directories(Root() + "/knifecase.wasm.br");
    auto server = Serve();
    int port = PortOf(server->Urls().front());
    struct Case {
        const char* path;
        const char* acceptEncoding; // nullptr: no header
        std::string body;
        const char* encoding;
    };
    // A weight of 0 refuses an encoding, "*" stands for those not named, and brotli wins over gzip
    // when both are equally welcome. So "*, br;q=0" leaves gzip as the best choice. Names match in
    // either case, and x-gzip means gzip. The style sheet has no brotli file, so a client that
    // takes only br gets the plain one.
    const Case cases[] = {
        {"/app.js", "gzip, deflate, br", "brotli bytes", "br"},
        {"/app.js", "gzip", "gzip bytes", "gzip"},
        {"/app.js", "br;q=0, gzip;q=0.5", "gzip bytes", "gzip"},
        {"/app.js", "x-gzip", "gzip bytes", "gzip"},
        {"/app.js", "*", "brotli bytes", "br"},
        {"/app.js", "*, br;q=0", "gzip bytes", "gzip"},
        {"/app.js", "BR", "brotli bytes", "br"},
        {"/app.js", "identity", "plain script", ""},
        {"/app.js", "gzip;q=0", "plain script", ""},
        {"/app.js", nullptr, "plain script", ""},
        {"/style.css", "br, gzip", "gzip style", "gzip"},
        {"/style.css", "br", "plain style", ""},
        {"/knifecase.wasm", "br", std::string("\0asm\1\0\0\0", 8), ""}, // a folder beside it is no variant
    };
    std::map<std::string, std::string> tags; // encoding -> ETag of /app.js
    for (const auto& c : cases) {
        std::string header =
            c.acceptEncoding ? std::string("Accept-Encoding: ") + c.acceptEncoding + "\r\n" : "";
        RawClient::Reply reply = RawGet(port, c.path, header);
        std::string what = std::string(c.path) + " with " + (c.acceptEncoding ? c.acceptEncoding : "nothing");
        ASSERT_EQ(reply.status, 200) << what;
        EXPECT_EQ(reply.body, c.body) << what;
        EXPECT_EQ(Header(reply, "Content-Encoding"), c.encoding) << what;
        // Expected on the plain replies as well, because a shared cache must know that another
        // client could get a different body for the same path.
        EXPECT_EQ(Header(reply, "Vary"), "Accept-Encoding") << what;
        if (std::string_view(c.path) == "/app.js") {
            EXPECT_EQ(Header(reply, "Content-Type"), "text/javascript; charset=utf-8") << what;
            tags[c.encoding] = Header(reply, "ETag");
        }
    }
    // The three keys are plain, br and gzip. Checking first matters, because indexing the map
    // below would quietly add an empty tag for a missing one.
    ASSERT_EQ(tags.size(), 3u);
    EXPECT_NE(tags[""], tags["br"]);
    EXPECT_NE(tags["gzip"], tags["br"]);
    // A variant's tag revalidates that variant only; a list of tags holds if one matches.
    EXPECT_EQ(RawGet(port, "/app.js", "Accept-Encoding: br\r\nIf-None-Match: " + tags["br"] + "\r\n").status,
              304);
    // The brotli tag does not vouch for the gzip body this client would get, so the full reply is
    // sent.
    EXPECT_EQ(
        RawGet(port, "/app.js", "Accept-Encoding: gzip\r\nIf-None-Match: " + tags["br"] + "\r\n").status,
        200);
    // If-None-Match uses weak comparison, so the W/ prefix is ignored and the second tag in the
    // list matches.
    EXPECT_EQ(RawGet(port, "/app.js", "If-None-Match: \"x\", W/" + tags[""] + "\r\n").status, 304);
    // Even the 304 without a body must name the encoding it stands for.
    RawClient::Reply head =
        RawGet(port, "/app.js", "Accept-Encoding: br\r\nIf-None-Match: " + tags["br"] + "\r\n");
    EXPECT_EQ(Header(head, "Content-Encoding"), "br");
}

TEST_F(Web, HashedNamesAreKeptAYearAndOthersRevalidated) {
    // 31536000 seconds are 365 days of 86400 seconds each.
    const std::string immutable = "public, max-age=31536000, immutable";
    struct Case {
        const char* name;
        bool hashed;
    };
    // A name counts as hashed when exactly 16 lowercase hex digits stand between two dots after a
    // leading name. The last four rows each miss by one detail: uppercase digits, 15 digits, 17
    // digits, and no name in front.
    const Case cases[] = {
        {"knifecase.0123456789abcdef.wasm", true},
        {"knifecase.fedcba9876543210.data", true},
        {"icon-192.00000000000000ff.png", true},
        {"index.html", false},
        {"sw.js", false},
        {"manifest.webmanifest", false},
        {"knifecase.0123456789ABCDEF.wasm", false},
        {"knifecase.0123456789abcde.wasm", false},
        {"knifecase.0123456789abcdefa.wasm", false},
        {"0123456789abcdef.wasm", false},
    };
    for (const auto& c : cases) {
        WriteFile(Root() + "/" + c.name, "content");
        // With a brotli file beside each one, the loop below also shows that the rule goes by the
        // requested name and not by the variant sent.
        WriteFile(Root() + "/" + c.name + ".br", "brotli");
    }
    auto server = Serve();
    int port = PortOf(server->Urls().front());
    for (const auto& c : cases) {
        for (const char* encoding : {"", "Accept-Encoding: br\r\n"}) {
            RawClient::Reply reply = RawGet(port, std::string("/") + c.name, encoding);
            ASSERT_EQ(reply.status, 200) << c.name;
            EXPECT_EQ(Header(reply, "Cache-Control"), c.hashed ? immutable : "no-cache")
                << c.name << encoding;
            // Files kept for a year still carry a tag.
            EXPECT_FALSE(Header(reply, "ETag").empty()) << c.name;
        }
    }
}

TEST_F(Web, ThePageCarriesItsPolicyAndIsServedByAddressAndByItsNames) {
    ServerConfig config;
    // With two entries Serve() leaves the list alone, so both ports have to be 0 here. The second
    // one needs IPv6 loopback on the machine.
    config.listen = {{"127.0.0.1", 0}, {"::1", 0}};
    config.serverNames = {"knifecase.lan"};
    auto server = Serve(std::move(config));
    ASSERT_EQ(server->Urls().size(), 2u);
    // Compared as whole strings, so any change to the server's policy has to be repeated here.
    // 'wasm-unsafe-eval' allows compiling WebAssembly without also allowing JavaScript's eval.
    const std::map<std::string, std::string> policy = {
        {"Content-Security-Policy",
         "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self' 'unsafe-inline'; "
         "img-src 'self' data: blob:; media-src 'self' blob:; connect-src 'self'; worker-src 'self'; "
         "manifest-src 'self'; frame-ancestors 'self'; base-uri 'none'; object-src 'none'; form-action "
         "'self'"},
        {"X-Frame-Options", "SAMEORIGIN"},
        {"Referrer-Policy", "no-referrer"},
        {"X-Content-Type-Options", "nosniff"},
    };
    // The client puts the URL's address in the Host header, so this covers access by bare IPv4 and
    // IPv6 address, neither of which is among the configured names.
    for (const auto& url : server->Urls()) {
        httplib::Client client(url);
        auto page = client.Get("/");
        ASSERT_TRUE(page) << url;
        EXPECT_EQ(page->status, 200) << url;
        EXPECT_EQ(page->body, "<!doctype html><title>knifecase</title>") << url;
        for (const auto& [name, value] : policy)
            EXPECT_EQ(page->get_header_value(name), value) << url << " " << name;
        EXPECT_EQ(client.Get(paths::Day)->status, 200) << url;
    }
    int port = PortOf(server->Urls().front());
    struct Case {
        std::string host;
        int status;
    };
    // Letter case, a closing dot and a port make no difference to a name, and localhost and a
    // literal address are accepted without being configured. The refused names only contain an
    // accepted one, such as "knifecase.lan" at the front, so a match on part of the name would
    // fail here.
    const Case cases[] = {
        {"knifecase.lan", 200},
        {"KnifeCase.LAN.:" + std::to_string(port), 200},
        {"localhost:" + std::to_string(port), 200},
        {"[::1]:" + std::to_string(port), 200},
        {"rebind.evil.example", 421},
        {"knifecase.lan.evil.example", 421},
        {"127.0.0.1.evil.example", 421},
    };
    for (const auto& c : cases) {
        // Each request goes to the same loopback port; only the Host header differs, which is why
        // it is written by hand.
        RawClient client(port);
        client.Send("GET / HTTP/1.1\r\nHost: " + c.host + "\r\n\r\n");
        auto replies = client.Read(1, 5);
        ASSERT_EQ(replies.size(), 1u) << c.host;
        EXPECT_EQ(replies[0].status, c.status) << c.host;
    }
}

TEST_F(Web, LargeFilesArriveWholeOverHttpAndHttps) {
    std::string error;
    ASSERT_TRUE(MakeCertificate(dir_, "web", &error)) << error;
    std::string large;
    for (int i = 0; large.size() < 3 * 1024 * 1024 + 17; ++i)
        large += std::to_string(i * 7919) + ",";
    WriteFile(Root() + "/knifecase.data", large);
    ServerConfig config;
    // The plain listener stays at its default, which Serve() moves to a free port, so the server
    // ends up with one HTTP and one HTTPS address.
    config.tlsListen = {{"127.0.0.1", 0}};
    config.tlsCert = dir_.File("web-cert.pem");
    config.tlsKey = dir_.File("web-key.pem");
    auto server = Serve(std::move(config));
    ASSERT_EQ(server->Urls().size(), 2u);
    for (const auto& url : server->Urls()) {
        httplib::Client client(url);
        // The certificate is self-signed and in no trust store, so verification would reject it;
        // the plain address is unaffected.
        client.enable_server_certificate_verification(false);
        // The second round shows that the server can still send the whole file after having done
        // so once.
        for (int round = 0; round < 2; ++round) {
            auto reply = client.Get("/knifecase.data");
            ASSERT_TRUE(reply) << url;
            EXPECT_EQ(reply->status, 200) << url;
            // Compared inside EXPECT_TRUE so that a mismatch prints the two sizes and not
            // megabytes of text.
            EXPECT_TRUE(reply->body == large)
                << url << ": " << reply->body.size() << " bytes of " << large.size();
        }
    }
}

} // namespace
} // namespace knifecase::server::support
