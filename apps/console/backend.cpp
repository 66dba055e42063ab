// Starting the embedded backend and handing its operator controls to the console.
#include "apps/console/backend.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/engine.h"

namespace console {

namespace fs = std::filesystem;

// Each failure returns null with a text for the caller in *error. The half-built backend is then
// destroyed with its unique_ptr, so the destructor undoes whatever was already set up.
std::unique_ptr<Backend> Backend::Start(platform::Engine& engine, const std::string& dataDir,
                                        const BackendOptions& backendOptions, std::string* error) {
    // The constructor is private, so std::make_unique could not reach it.
    std::unique_ptr<Backend> backend(new Backend());
    fs::path folder = dataDir;
    if (folder.empty()) {
        std::string pattern = (fs::temp_directory_path() / "knifecase-XXXXXX").string();
        // mkdtemp replaces the six X's in place and creates the folder, so pattern holds the real
        // name afterwards.
        if (!mkdtemp(pattern.data())) {
            *error = "cannot make a temporary folder for the embedded backend";
            return nullptr;
        }
        // Noted at once, so that a later failure removes the folder too. It stays empty for a
        // folder the caller named, and the destructor then deletes nothing.
        backend->temporaryDir_ = pattern;
        folder = pattern;
    }
    std::error_code ec;
    // A folder that already exists is no error here.
    fs::create_directories(folder, ec);
    if (ec) {
        *error = "cannot make the data folder " + folder.string() + ": " + ec.message();
        return nullptr;
    }
    knifecase::server::EmbeddedOptions options;
    options.sqlitePath = (folder / "knifecase.db").string();
    options.trustSimulatedSignIn = backendOptions.trustSimulatedSignIn;
    options.allowUnproved = backendOptions.allowUnproved;
    // The lambda keeps a reference to the engine, which must therefore outlive the server.
    options.clock = [&engine] {
        return std::chrono::system_clock::time_point(
            std::chrono::microseconds(engine.NowFromAnyThread().Micros()));
    };
    backend->server_ = knifecase::server::EmbeddedServer::Start(options, error);
    if (!backend->server_) return nullptr;
    // The embedded backend serves the game's own version, so the game is never told it is outdated.
    if (!backend->server_->SetValue("version", engine.device.appVersion, error)) return nullptr;
    return backend;
}

// The server goes first because its database file lies in the folder removed below. server_ is
// null when Start gave up early.
Backend::~Backend() {
    if (server_) server_->Stop();
    server_.reset();
    if (!temporaryDir_.empty()) {
        std::error_code ec;
        fs::remove_all(temporaryDir_, ec);
    }
}

ServerControl Backend::Control() {
    ServerControl control;
    // The three functions hold this, so a ServerControl must not be called after its Backend is
    // gone.
    control.set = [this](const std::string& name, const std::string& value) {
        std::string error;
        return server_->SetValue(name, value, &error) ? std::string() : error;
    };
    control.moveClock = [this](long long seconds) { server_->MoveClock(std::chrono::seconds(seconds)); };
    control.record = [this](const std::string& id) { return server_->Record(id); };
    return control;
}

} // namespace console
