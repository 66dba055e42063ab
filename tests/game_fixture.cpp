// The bodies of the headless game fixture, compiled once rather than in every test file.
#include "game_fixture.h"

#include "platform/engine.h"

namespace testing_support {

// Assembles a running game for one test. The constructor makes the engine from a seed and the test
// assets; SetUp then starts a backend, puts its address and the simulated sign-in settings in the
// engine's config, builds the content and starts the scene, in that order. Tests act on the game
// through console lines answered in JSON, which Value checks for success, and through references
// to the engine's own members.
platform::EngineOptions HeadlessOptions(std::uint64_t seed) {
    platform::EngineOptions options;
    options.assetsDir = KNIFECASE_ASSETS_DIR;
    options.seed = seed;
    return options;
}

// ownedEngine_ is declared before engine in the class, so the engine exists by the time the
// reference is bound to it.
GameFixture::GameFixture()
    : ownedEngine_(std::make_unique<platform::Engine>(HeadlessOptions())), engine(*ownedEngine_) {}
// Defined here because destroying the unique_ptr needs the whole type of Engine, which the header
// only declares.
GameFixture::~GameFixture() = default;

void GameFixture::SetUp() {
    std::string error;
    backend = console::Backend::Start(engine, "", console::BackendOptions{}, &error);
    ASSERT_TRUE(backend) << error;
    engine.config["backend"] = backend->BaseUrl();
    // As in the console, the simulators stand in for configured sign-in providers.
    for (const char* provider : RankManager::providerKeys)
        engine.config[provider] = "simulated";
    error = content::BuildGame(engine);
    ASSERT_EQ(error, "");
    engine.StartScene();
}

platform::Prefs& GameFixture::prefs() const {
    return engine.prefs;
}
platform::Scene& GameFixture::scene() const {
    return engine.scene;
}
std::map<std::string, std::string>& GameFixture::config() const {
    return engine.config;
}
platform::Random& GameFixture::random() const {
    return engine.random;
}
platform::DateTime GameFixture::Now() const {
    return engine.Now();
}
void GameFixture::Frame() {
    engine.Frame(engine.FrameSeconds());
}

std::vector<Knifes>& GameFixture::Knifelist() {
    return engine.scene.Root().GetComponent<Catalogue>()->knifelist;
}

console::ServerControl GameFixture::BackendControl() {
    console::ServerControl control;
    // The console member is built before SetUp, while backend is still null, so the lambdas keep
    // this and look backend up at each call.
    control.set = [this](const std::string& name, const std::string& value) {
        return backend->Control().set(name, value);
    };
    control.moveClock = [this](long long seconds) { backend->Control().moveClock(seconds); };
    control.record = [this](const std::string& id) { return backend->Control().record(id); };
    return control;
}

platform::Json GameFixture::Run(const std::string& line) {
    return platform::Json::parse(console.Execute(line));
}

platform::Json GameFixture::Value(const std::string& line) {
    platform::Json reply = Run(line);
    EXPECT_EQ(reply["ok"], true) << line << " -> " << reply.dump();
    return reply.contains("value") ? reply["value"] : reply;
}

std::vector<std::string> GameFixture::Clips() {
    std::vector<std::string> clips;
    const platform::Json reply = Value("log");
    for (const platform::Json& event : reply["events"])
        if (event["kind"] == "sound") clips.push_back(event["clip"].get<std::string>());
    return clips;
}

} // namespace testing_support
