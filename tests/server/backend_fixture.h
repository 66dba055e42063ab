// A test fixture run once on SQLite and once on a throwaway PostgreSQL cluster.
#pragma once

#include <gtest/gtest.h>
#include <ostream>

#include "server/server.h"
#include "tests/server/support.h"

namespace knifecase::server::support {

enum class Backend { Sqlite, Postgres };

inline void PrintTo(Backend backend, std::ostream* out) {
    *out << (backend == Backend::Sqlite ? "SQLite" : "PostgreSQL");
}

class BackendTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override {
        if (GetParam() != Backend::Postgres) return;
        std::string error;
        bool installed = false;
        cluster_ = PostgresCluster::Start(&error, &installed);
        if (!cluster_ && !installed) GTEST_SKIP() << "PostgreSQL cannot run here: " << error;
        ASSERT_TRUE(cluster_) << error;
    }

    std::string Database() const {
        return cluster_ ? cluster_->Url() : "sqlite:" + dir_.File("knifecase.db");
    }

    ServerConfig Config(ValueMap values = {}) const {
        ServerConfig config;
        config.listen = {{"127.0.0.1", 0}};
        config.store.database = Database();
        config.values = std::move(values);
        config.clock = [] { return FixedTime(); };
        config.logLevel = LogLevel::Warn;
        // The requests of a client that sends no proof, as before accounts were bound.
        config.proofs.allowUnproved = true;
        return config;
    }

    std::unique_ptr<Server> StartServer(ServerConfig config) {
        std::string error;
        auto server = Server::Start(std::move(config), &error);
        EXPECT_TRUE(server) << error;
        return server;
    }

    TempDir dir_{"knifecase-server-test"};
    std::unique_ptr<PostgresCluster> cluster_;
};

inline std::string BackendName(const ::testing::TestParamInfo<Backend>& info) {
    return info.param == Backend::Sqlite ? "Sqlite" : "Postgres";
}

#define KNIFECASE_ON_BOTH_BACKENDS(Fixture)                                                                  \
    INSTANTIATE_TEST_SUITE_P(Storage, Fixture, ::testing::Values(Backend::Sqlite, Backend::Postgres),        \
                             BackendName)

} // namespace knifecase::server::support
