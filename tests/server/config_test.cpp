// Configuration: listen addresses, the config file, operator value checks, clock and day numbers.
#include <cstdlib>
#include <gtest/gtest.h>

#include "server/config.h"
#include "server/store.h"
#include "tests/server/support.h"

namespace knifecase::server {
namespace {

TEST(ParseListenAddress, ReadsHostAndPort) {
    std::string error;
    auto v4 = ParseListenAddress("0.0.0.0:8080", &error);
    ASSERT_TRUE(v4);
    EXPECT_EQ(v4->host, "0.0.0.0");
    EXPECT_EQ(v4->port, 8080);
    auto v6 = ParseListenAddress("[::1]:0", &error);
    ASSERT_TRUE(v6);
    EXPECT_EQ(v6->host, "::1");
    EXPECT_EQ(v6->port, 0);
    for (const char* bad : {"8080", ":8080", "host:", "host:65536", "host:-1", "host:80x"}) {
        EXPECT_FALSE(ParseListenAddress(bad, &error)) << bad;
    }
}

TEST(PostgresOnThisMachine, OnlyWhenEveryHostIsThisMachine) {
    struct Case {
        const char* url;
        bool local;
    };
    const Case cases[] = {
        {"postgresql://knifecase@127.0.0.1:5432/knifecase", true},
        {"postgres://user:secret@localhost/db", true},
        {"postgresql://[::1]:5432/db", true},
        {"postgresql:///db", true},
        {"postgresql://%2Fvar%2Frun%2Fpostgresql/db", true},
        {"postgresql://user@/db?host=/tmp/pgq", true},
        {"postgresql://127.0.0.1,localhost:5433/db", true},
        {"postgresql://db.example.com/db", false},
        {"postgresql://user@10.0.0.5:5432/db", false},
        {"postgresql://127.0.0.1,db.example.com/db", false},
        {"postgresql://localhost/db?hostaddr=10.0.0.5", false},
        {"postgresql://user:p@ss@db.example.com/db", false},
        {"postgresql://[2001:db8::1]:5432/db", false},
        {"postgresql://127.example.com/db", false},
        {"sqlite:knifecase.db", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PostgresOnThisMachine(c.url), c.local) << c.url;
    // Without a host libpq takes PGHOST's.
    setenv("PGHOST", "db.example.com", 1);
    EXPECT_FALSE(PostgresOnThisMachine("postgresql:///db"));
    EXPECT_TRUE(PostgresOnThisMachine("postgresql://localhost/db"));
    unsetenv("PGHOST");
}

TEST(ConfigFile, SettingsApplyInOrder) {
    support::TempDir dir("knifecase-config");
    support::WriteFile(dir.File("token"), "0123456789abcdef-token\n");
    support::WriteFile(dir.File("banner.png"), support::TinyPng());
    support::WriteFile(dir.File("server.conf"), "# a comment\n"
                                                "\n"
                                                "listen = 0.0.0.0:8080, [::]:8080\n"
                                                "db = postgresql://knifecase@db/knifecase\n"
                                                "admin-listen = 127.0.0.1:8081\n"
                                                "admin-token-file = " +
                                                    dir.File("token") +
                                                    "\n"
                                                    "log-level = warn\n"
                                                    "timezone = Europe/Moscow\n"
                                                    "dailycase = 007\n"
                                                    "write-limit = 8M/60\n"
                                                    "account-limit = 5/3600\n"
                                                    "trusted-proxy = 10.0.0.1, ::1\n"
                                                    "server-name = Knifecase.Example, play.example\n"
                                                    "no-client-limits = true\n"
                                                    "metrics-on-game-port = true\n"
                                                    "max-connections-per-address = 8\n"
                                                    "dailycase = 12\n"
                                                    "promo.015 = \"  SPACED  \"\n"
                                                    "promotion.image = " +
                                                    dir.File("banner.png") + "\n");
    std::string error;
    auto settings = ReadConfigFile(dir.File("server.conf"), &error);
    ASSERT_TRUE(settings) << error;
    ServerConfig config;
    for (const auto& [key, value] : *settings)
        ASSERT_TRUE(ApplySetting(config, key, value, &error)) << error;
    ASSERT_EQ(config.listen.size(), 2u);
    EXPECT_EQ(config.listen[1].host, "::");
    EXPECT_EQ(config.store.database, "postgresql://knifecase@db/knifecase");
    EXPECT_EQ(config.adminListen->port, 8081);
    EXPECT_EQ(config.adminToken, "0123456789abcdef-token");
    EXPECT_EQ(config.logLevel, LogLevel::Warn);
    EXPECT_EQ(config.timeZone, "Europe/Moscow");
    EXPECT_EQ(config.values["dailycase"], "12");
    EXPECT_EQ(config.clientLimits.writeBytes.amount, 8.0 * 1024 * 1024);
    EXPECT_EQ(config.clientLimits.writeBytes.seconds, 60);
    EXPECT_EQ(config.clientLimits.accounts.amount, 5);
    ASSERT_EQ(config.clientLimits.trustedProxies.size(), 2u);
    EXPECT_EQ(config.clientLimits.trustedProxies[1].Text(), "::1");
    EXPECT_EQ(config.serverNames, (std::vector<std::string>{"Knifecase.Example", "play.example"}));
    EXPECT_FALSE(config.clientLimits.enabled);
    EXPECT_TRUE(config.metricsOnGamePort);
    EXPECT_EQ(config.clientLimits.connectionsPerAddress, 8);
    EXPECT_EQ(config.values["promo.015"], "  SPACED  ");
    EXPECT_EQ(config.values["promotion.image"], support::TinyPng());
}

TEST(ConfigFile, BadSettingsAreNamed) {
    support::TempDir dir("knifecase-config");
    support::WriteFile(dir.File("short"), "short\n");
    support::WriteFile(dir.File("private.pem"),
                       "-----BEGIN PRIVATE KEY-----\nMIIB\n-----END PRIVATE KEY-----\n");
    support::WriteFile(dir.File("broken.conf"), "listen 8080\n");
    struct Case {
        const char* key;
        std::string value;
        const char* mentions;
    };
    const Case cases[] = {
        {"colour", "blue", "unknown setting colour"},
        {"promo.16", "X", "unknown setting promo.16"},
        {"listen", "nowhere", "HOST:PORT"},
        {"threads", "two", "threads"},
        {"log-level", "loud", "log-level"},
        {"timezone", "Mars/Olympus", "time zone"},
        {"timezone", "../../etc/passwd", "time zone"},
        {"admin-token-file", dir.File("short"), "at least 16"},
        {"admin-token-file", dir.File("missing"), "cannot read"},
        {"dailycase", "0", "dailycase"},
        {"write-limit", "64M", "AMOUNT/SECONDS"},
        {"account-limit", "0/60", "AMOUNT/SECONDS"},
        {"proof-failure-limit", "10/0", "AMOUNT/SECONDS"},
        {"new-account-limit", "4M/soon", "AMOUNT/SECONDS"},
        {"trusted-proxy", "proxy.internal", "IP addresses"},
        {"no-client-limits", "maybe", "true or false"},
        {"max-connections-per-address", "0", "max-connections-per-address"},
        {"loop-spin", "20000", "loop-spin must be a whole number from 0 to 10000"},
        {"promotion.image", dir.File("short"), "PNG"},
        {"allow-unproved", "sometimes", "allow-unproved must be true or false"},
        {"token-issuer", "https://id.example.com", "ISSUER,AUDIENCE,KEYFILE"},
        {"token-issuer", ",knifecase," + dir.File("short"), "ISSUER,AUDIENCE,KEYFILE"},
        {"token-issuer", "https://id.example.com,knifecase," + dir.File("missing"), "cannot read"},
        {"token-issuer", "https://id.example.com,knifecase," + dir.File("private.pem"), "no PEM public key"},
    };
    for (const auto& c : cases) {
        ServerConfig config;
        std::string error;
        EXPECT_FALSE(ApplySetting(config, c.key, c.value, &error)) << c.key;
        EXPECT_NE(error.find(c.mentions), std::string::npos) << c.key << ": " << error;
    }
    std::string error;
    EXPECT_FALSE(ReadConfigFile(dir.File("broken.conf"), &error));
    EXPECT_NE(error.find("broken.conf:1"), std::string::npos) << error;
}

TEST(OperatorValues, NormalizeChecksEachName) {
    struct Case {
        const char* name;
        std::string value;
        std::optional<std::string> served;
    };
    const Case cases[] = {
        {"day", "auto", "auto"},
        {"day", "20458", "20458"},
        {"day", "-1", std::nullopt},
        {"day", "2147483648", std::nullopt},
        {"dailymoney", "0", "0"},
        {"dailymoney", "0050", "50"},
        {"dailymoney", "5 ", std::nullopt},
        {"dailycase", "1", "1"},
        {"dailycase", "0", std::nullopt},
        {"version", "1.0.3", "1.0.3"},
        {"version", "", std::nullopt},
        {"version", "1.0\n", std::nullopt},
        {"promo.015", "SUMMER", "SUMMER"},
        {"promo.15", "", ""},
        {"promo.16", "X", std::nullopt},
        {"promo.", "X", std::nullopt},
        {"promotion", "3", "3"},
        {"promotion", "x", std::nullopt},
        {"promotion.url", "https://example.com/game?id=1", "https://example.com/game?id=1"},
        {"promotion.image", support::TinyPng(), support::TinyPng()},
        {"promotion.image", "GIF89a", std::nullopt},
        {"colour", "blue", std::nullopt},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_EQ(OperatorValues::Normalize(c.name, c.value, &error), c.served) << c.name << " " << c.value;
    }
}

TEST(Clock, FormatsUtcAndCountsDays) {
    using namespace std::chrono;
    auto noon = support::FixedTime();
    EXPECT_EQ(FormatUtc(noon), "2026-01-05 12:00:00");
    EXPECT_EQ(FormatUtc(noon + milliseconds(999)), "2026-01-05 12:00:00");
    EXPECT_EQ(DayNumber(noon, false), 20458);
    EXPECT_EQ(DayNumber(sys_days{year{1970} / January / 1}, false), 0);
    EXPECT_EQ(DayNumber(sys_days{year{1969} / December / 31} + hours{23}, false), -1);
    ServerClock clock([noon] { return noon; });
    clock.Move(hours(-13));
    EXPECT_EQ(FormatUtc(clock.Now()), "2026-01-04 23:00:00");
}

} // namespace
} // namespace knifecase::server
