// The engine: owns the scene and every service, and runs frames, physics steps and routines on one thread.
#pragma once

#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/clients.h"
#include "platform/datetime.h"
#include "platform/device.h"
#include "platform/gametime.h"
#include "platform/http.h"
#include "platform/localstore.h"
#include "platform/physics2d.h"
#include "platform/prefs.h"
#include "platform/random.h"
#include "platform/reflect.h"
#include "platform/resources.h"
#include "platform/routine.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace platform {

struct EngineOptions {
    std::string assetsDir;
    std::uint64_t seed = 1;
    Vec2 screenSize{1280, 720};
    // Headless runs wait for every HTTP reply before the next frame, so a script repeats exactly.
    bool waitForReplies = true;
    DateTime clockStart = DateTime::FromCivil(2026, 1, 5, 12, 0, 0);
    bool virtualClock = true;
    // The sign-in simulators answer (the console and the tests); a player's window or page has none.
    bool simulatedSignIn = true;
};

class Engine {
public:
    explicit Engine(EngineOptions options);
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;
    ~Engine();

    // Declared first so that routines outlive the scene that owns their components.
    Scheduler routines;
    Registry registry;
    Random random;
    Prefs prefs;
    LocalStore local; // what lasts on this device across starts
    Resources resources;
    HttpClient http;
    Device device;
    AdsClient ads;
    GamesPlatform gamesPlatform;
    SocialNetwork social;
    GoogleSignIn google;
    AudioOutput audio;
    GameTime time;
    std::int32_t targetFrameRate = -1;
    // The game's configuration: backend address, store links, client identifiers, by name.
    std::map<std::string, std::string> config;
    Scene scene;

    // First activation of everything active, then every scene-start step.
    void StartScene();
    // One frame of the given real duration.
    void Frame(double realSeconds);
    // The duration of a frame at the frame-rate target (60 frames a second when none is set).
    double FrameSeconds() const;
    // Frames until at least the given game time has passed; returns the game time reached.
    double RunFor(double gameSeconds);

    // Events of the run, for the console's log.
    void Log(const std::string& text);
    void Event(Json event);
    std::vector<Json> TakeEvents();

    void Post(std::function<void()> task);
    // Runs one engine call of a component; an error stops only that call and is logged.
    template <class Call> void Guard(Component& component, const char* step, Call&& call) {
        try {
            call();
        } catch (const std::exception& e) {
            LogStepError(component, step, e);
        }
    }
    void SetReachable(bool reachable);
    DateTime Now() const;
    // The local clock as last seen by the main loop; safe to read from any thread.
    DateTime NowFromAnyThread() const { return DateTime::FromMicros(clockMicros_.load()); }
    std::string Config(const std::string& name, const std::string& absent = "") const;
    void OpenURL(const std::string& url);
    void PlaySound(const AudioSource& source, const AudioClip& clip, float volume);
    void StopSound(const AudioSource& source);

    // Requests for routines: co_await engine().Get(url).
    WaitForReply Get(std::string url);
    WaitForReply PostForm(std::string url, std::vector<std::pair<std::string, std::string>> form);

    // The first trigger area a ray from a screen point meets, within a distance.
    RaycastHit2D Raycast(Vec2 origin, Vec2 direction, float distance = kUnlimited);
    void ApplyLayouts();

private:
    ClientHooks Hooks();
    void PhysicsStep();
    void LogStepError(Component& component, const char* step, const std::exception& error);
    void RunOnActive(void (Component::*step)(), const char* name);
    void ApplyLayouts(GameObject& object);
    struct PlacedCollider {
        BoxCollider2D* collider;
        Quad quad;
    };
    // Every enabled trigger area below the root with its quad, placed in one walk down the tree.
    void CollectColliders(std::vector<PlacedCollider>& out) const;
    void CollectColliders(GameObject& object, const Affine& parentWorld, Vec2 parentSize,
                          std::vector<PlacedCollider>& out) const;
    void RunPosted();

    EngineOptions options_;
    std::vector<Json> events_;
    std::deque<std::function<void()>> posted_;
    std::vector<Component*> active_;
    std::vector<std::pair<const BoxCollider2D*, const BoxCollider2D*>> contacts_;
    std::atomic<std::int64_t> clockMicros_{0};
};

} // namespace platform
