// Mutated requests from a fixed seed: the server never fails, never answers 5xx, and a refused
// upload stores nothing.
#include <gtest/gtest.h>
#include <random>

#include "protocol/paths.h"
#include "server/server.h"
#include "tests/server/support.h"

namespace knifecase::server::support {
namespace {

// Sends damaged HTTP requests over raw connections to a server in the same process. Seeds builds
// valid requests for one account, Mutate damages one of them, and the test sends it and judges
// each reply. It then looks into the server's storage directly to see whether a refused request
// left a record. Request computes the length from the body, so a seed is consistent until a
// mutation breaks it.
std::string Request(const std::string& head, const std::string& body) {
    return head + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// Well-formed requests of every kind the game sends, for the account `id`.
std::vector<std::string> Seeds(const std::string& id) {
    const std::string form = "Content-Type: application/x-www-form-urlencoded\r\n";
    std::string upload =
        FormBody({{"Id", id}, {"SaveFile", SaveRecord(2, id)}, {"LastSeen", ""}, {"Coins", "5"}});
    return {
        Request("POST /db/getdata7.php HTTP/1.1\r\nHost: 127.0.0.1\r\n" + form, upload),
        Request("POST /db/regcase4.php HTTP/1.1\r\nHost: 127.0.0.1\r\n" + form,
                FormBody({{"Id", id}, {"SaveFile", SaveRecord(1, id)}})),
        "POST /db/getdata7.php HTTP/1.1\r\nHost: 127.0.0.1\r\n" + form +
            "Transfer-Encoding: chunked\r\n\r\n" +
            [&] {
                char size[16];
                // Chunk sizes are written in hexadecimal in chunked transfer coding. The whole
                // upload goes out as one chunk, followed by the closing chunk of size 0.
                std::snprintf(size, sizeof size, "%zx", upload.size());
                return std::string(size);
            }() +
            "\r\n" + upload + "\r\n0\r\n\r\n",
        Request("POST /db/lognew4.php HTTP/1.1\r\nHost: 127.0.0.1\r\n" + form, FormBody({{"Id", id}})),
        Request("POST /db/getdata8.php HTTP/1.1\r\nHost: 127.0.0.1\r\n" + form, "Promo=015&Idpromo=1"),
        "GET /db/day.php HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: keep-alive\r\n\r\n",
    };
}

// Applies one to three random changes and stops early if the request becomes empty. The request is
// taken by value, so the seed stays as it was.
std::string Mutate(std::string request, std::mt19937& random) {
    auto at = [&](size_t size) {
        // Size 0 is handled apart because size - 1 would wrap around to the largest size_t.
        return size == 0 ? 0 : std::uniform_int_distribution<size_t>(0, size - 1)(random);
    };
    int mutations = std::uniform_int_distribution<int>(1, 3)(random);
    for (int i = 0; i < mutations && !request.empty(); ++i) {
        size_t where = at(request.size());
        // Between 1 and 24 bytes, cut so that the span does not run past the end.
        size_t span = std::min<size_t>(request.size() - where, 1 + at(24));
        switch (random() % 8) {
        case 0:
            request[where] = static_cast<char>(random());
            break;
        case 1:
            request.erase(where, span);
            break;
        case 2:
            request.insert(where, request.substr(where, span));
            break;
        case 3:
            request.insert(where, std::string(1 + at(8), static_cast<char>(random())));
            break;
        case 4:
            // Removes only the carriage return and leaves a bare line feed.
            if (size_t crlf = request.find("\r\n", where); crlf != std::string::npos) request.erase(crlf, 1);
            break;
        case 5:
            if (size_t length = request.find("Length: "); length != std::string::npos)
                request[length + 8] = static_cast<char>('0' + random() % 10);
            break;
        case 6:
            // Puts a second, usually contradictory length right after the request line. If no line
            // end is left, npos + 2 wraps to 1, which is still a valid position in a non-empty
            // string.
            request.insert(request.find("\r\n") + 2,
                           "Content-Length: " + std::to_string(random() % 100) + "\r\n");
            break;
        default:
            // Cuts the request short; position 0 empties it and so ends the loop.
            request.resize(where);
            break;
        }
    }
    return request;
}

TEST(Fuzz, MutatedRequestsNeverFailTheServer) {
    TempDir dir("knifecase-fuzz");
    ServerConfig config;
    config.listen = {{"127.0.0.1", 0}};
    config.store.database = "sqlite:" + dir.File("knifecase.db");
    config.logLevel = LogLevel::Error;
    config.limits.headerTimeoutSeconds = 1;
    config.proofs.allowUnproved = true;
    std::string error;
    auto server = Server::Start(std::move(config), &error);
    ASSERT_TRUE(server) << error;
    const int port = PortOf(server->Urls().front());
    // The engine yields the same numbers everywhere, but the standard leaves the distributions to
    // the library, so the requests can differ between standard libraries.
    std::mt19937 random(20261224);
    int answered = 0;
    for (int n = 0; n < 600; ++n) {
        // The closing x keeps an Id that was cut short, such as fuzz1 from fuzz12x, from naming
        // the account of another round.
        std::string id = "fuzz" + std::to_string(n) + "x";
        auto seeds = Seeds(id);
        std::string request = Mutate(seeds[random() % seeds.size()], random);
        RawClient client(port);
        ASSERT_TRUE(client.Connected()) << "the server went away at request " << n;
        client.Send(request);
        // Ends the input, so a server waiting for the rest of a damaged body learns that nothing
        // more will come.
        client.CloseWrite();
        auto replies = client.Read(8, 5);
        // A mutation can make the rest of a request read as a further one, so several replies may
        // arrive and each is checked.
        for (const auto& reply : replies) {
            ++answered;
            EXPECT_GT(reply.status, 0) << n << ": " << reply.head;
            EXPECT_LT(reply.status, 500) << n << ": " << reply.head;
        }
        // Judged by the first reply; a round without a reply is not counted as refused.
        bool refused = !replies.empty() && replies.front().status >= 400;
        if (refused) {
            EXPECT_FALSE(server->Storage().Fetch(id).value) << n << ": stored after " << replies.front().head;
        }
    }
    // Requires replies to more than half of 600, so the checks in the loop cannot pass merely
    // because nothing was answered.
    EXPECT_GT(answered, 300);
    EXPECT_EQ(Get(server->Urls().front(), paths::Health).status, 200);
}

} // namespace
} // namespace knifecase::server::support
