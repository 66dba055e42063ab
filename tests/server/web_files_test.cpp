// The browser build's files at "/": which paths name a file, content types, revalidation, and the
// backend beside them.
#include <filesystem>
#include <gtest/gtest.h>
#include <httplib.h>

#include "protocol/paths.h"
#include "server/server.h"
#include "server/web_files.h"
#include "tests/server/support.h"

namespace knifecase::server::support {
namespace {

namespace fs = std::filesystem;

class Web : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(Root() + "/sub/deeper");
        WriteFile(Root() + "/index.html", "<!doctype html><title>knifecase</title>");
        WriteFile(Root() + "/knifecase.wasm", std::string("\0asm\1\0\0\0", 8));
        WriteFile(Root() + "/knifecase.js", "console.log(1)");
        WriteFile(Root() + "/sub/index.html", "sub");
        WriteFile(Root() + "/sub/deeper/a b.png", TinyPng());
        WriteFile(Root() + "/.hidden", "hidden");
        WriteFile(dir_.File("secret.txt"), "secret");
        fs::create_symlink(dir_.File("secret.txt"), Root() + "/link-out");
        fs::create_symlink(dir_.Path(), Root() + "/dir-out");
        fs::create_symlink(Root() + "/knifecase.js", Root() + "/link-in.js");
    }

    std::string Root() const { return fs::canonical(dir_.Path()).string() + "/web"; }

    TempDir dir_{"knifecase-web"};
};

TEST_F(Web, OnlyFilesBelowTheFolderAreNamed) {
    WebFiles files(Root());
    struct Case {
        const char* path;
        std::string file; // empty: none
    };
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
    ASSERT_TRUE(ApplySetting(config, "web", dir_.Path() + "/web/", &error)) << error;
    auto server = Server::Start(std::move(config), &error);
    ASSERT_TRUE(server) << error;
    httplib::Client client(server->Urls().front());
    struct Case {
        const char* path;
        int status;
        const char* type;
    };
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
        ASSERT_TRUE(reply) << c.path;
        EXPECT_EQ(reply->status, c.status) << c.path;
        EXPECT_EQ(reply->get_header_value("Content-Type"), c.type) << c.path;
    }
    auto page = client.Get("/");
    EXPECT_EQ(page->body, "<!doctype html><title>knifecase</title>");
    EXPECT_EQ(page->get_header_value("Cache-Control"), "no-cache");
    std::string tag = page->get_header_value("ETag");
    ASSERT_FALSE(tag.empty());
    auto again = client.Get("/", {{"If-None-Match", tag}});
    EXPECT_EQ(again->status, 304);
    EXPECT_EQ(again->body, "");
    auto head = client.Head("/knifecase.js");
    EXPECT_EQ(head->status, 200);
    EXPECT_EQ(head->get_header_value("Content-Length"), "14");
    EXPECT_EQ(head->body, "");
    // A folder named without its closing slash moves there, so its page's relative links resolve inside it.
    auto folder = client.Get("/sub?automate=1");
    EXPECT_EQ(folder->status, 301);
    EXPECT_EQ(folder->get_header_value("Location"), "/sub/?automate=1");
    EXPECT_EQ(client.Get("/sub/deeper/a%20b.png/")->status, 404);
    auto post = client.Post("/index.html", "x", "text/plain");
    EXPECT_EQ(post->status, 405);
    EXPECT_EQ(post->get_header_value("Allow"), "GET, HEAD");

    ServerConfig bad;
    EXPECT_FALSE(ApplySetting(bad, "web", dir_.File("missing"), &error));
    EXPECT_NE(error.find("folder"), std::string::npos) << error;
}

} // namespace
} // namespace knifecase::server::support
