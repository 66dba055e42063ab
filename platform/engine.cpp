// The main loop: physics steps at 0.02 s of game time, frames, routines, replies and tree edits, in that
// order.
#include "platform/engine.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>

#include "platform/json.h"

namespace platform {

namespace {
// Builds the services, wires them together and drives them all from Frame. A frame moves the
// clocks, starts new components, takes the physics steps that have come due and calls Update;
// replies, posted tasks and routines follow, then layouts and the freeing of destroyed objects.
// Errors thrown by component steps and posted tasks are caught per call and become events, in the
// same bounded list that records requests, links and sounds until TakeEvents empties it. Frame and
// RunOnActive share active_ as scratch space, so a list collected before a physics step does not
// survive it.
constexpr std::size_t kMaxEvents = 100000;
constexpr double kTimeEpsilon = GameTime::kTimeEpsilon;

std::string UrlPath(const std::string& url) {
    const std::size_t scheme = url.find("://");
    // The search starts after "://" so that the scheme's own slashes are not taken for the path. A
    // query stays attached to the result.
    const std::size_t slash = url.find('/', scheme == std::string::npos ? 0 : scheme + 3);
    return slash == std::string::npos ? "/" : url.substr(slash);
}

// The wall clock in the local time zone, with the system clock's fraction of a second.
DateTime SystemLocalNow() {
    using namespace std::chrono;
    const auto now = floor<microseconds>(system_clock::now());
    const std::time_t whole = system_clock::to_time_t(floor<seconds>(now));
    std::tm local{};
    localtime_r(&whole, &local);
    const DateTime civil = DateTime::FromCivil(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                                               local.tm_hour, local.tm_min, local.tm_sec);
    // FromCivil was given whole seconds only, so the microseconds cut off above are added back
    // here.
    return DateTime::FromMicros(civil.Micros() + (now - floor<seconds>(now)).count());
}
} // namespace

ClientHooks Engine::Hooks() {
    return ClientHooks{[this](auto task) { Post(std::move(task)); }, [this](Json e) { Event(std::move(e)); },
                       [this] { return NowFromAnyThread().Micros() / 1'000'000; }};
}

// options_ is declared after the members built from options, so the move out of options happens
// last, whatever the order written here.
Engine::Engine(EngineOptions options)
    : random(options.seed), resources(options.assetsDir), ads(Hooks()), gamesPlatform(Hooks()),
      social(Hooks()), google(Hooks()), scene(*this, options.screenSize), options_(std::move(options)) {
    gamesPlatform.enabled = social.enabled = google.enabled = options_.simulatedSignIn;
    routines.gameTime = [this] { return time.time; };
    routines.unscaledTime = [this] { return time.unscaledTime; };
    routines.frameCount = [this] { return time.frameCount; };
    routines.reportError = [this](const std::string& text) { Log(text); };
    // The virtual clock moves only with frames: after 90 s of unscaled time it stands 90 s past
    // clockStart, however long the run really took.
    if (options_.virtualClock) {
        device.localClock = [this] { return options_.clockStart.AddSeconds(time.unscaledTime); };
    } else {
        device.localClock = SystemLocalNow;
    }
    // HttpClient::Deliver calls this before the request's own callback, so the http event precedes
    // any event that callback adds. A status of 0, meaning no HTTP answer, is logged as null.
    http.onComplete = [this](const HttpRequest& request, const HttpReply& reply) {
        Json fields = Json::object();
        // The proofs are credentials: the log shows that one went, never what it was.
        for (const auto& [name, value] : request.form)
            fields[name] =
                name == "Secret" || name == "IdToken" || name == "Code" ? Json("(hidden)") : Json(value);
        Event(Json{{"kind", "http"},
                   {"method", request.method == HttpMethod::Get ? "GET" : "POST"},
                   {"path", UrlPath(request.url)},
                   {"fields", fields},
                   {"status", reply.status ? Json(reply.status) : Json(nullptr)}});
    };
    // Needs localClock set above; without it NowFromAnyThread would give time zero until the first
    // frame.
    clockMicros_ = device.localClock().Micros();
    for (const ClassInfo* info :
         {&Text::StaticClass(), &Image::StaticClass(), &InputField::StaticClass(), &Dropdown::StaticClass(),
          &ScrollRect::StaticClass(), &Button::StaticClass(), &Outline::StaticClass(),
          &LayoutGroup::StaticClass(), &AudioSource::StaticClass(), &BoxCollider2D::StaticClass()})
        registry.Add(*info);
}

Engine::~Engine() {
    // Done while all members still exist. Members are destroyed in reverse order, so routines,
    // declared first, would go only after the scene and the services.
    routines.StopEverything();
}

void Engine::StartScene() {
    scene.Load();
    ApplyLayouts();
}

double Engine::FrameSeconds() const {
    return 1.0 / (targetFrameRate > 0 ? targetFrameRate : 60);
}

void Engine::Frame(double realSeconds) {
    // Waits before the clocks move, so the replies are handed out by Deliver in this same frame.
    // After 30 s the frame goes on even if some are still pending.
    if (options_.waitForReplies) http.WaitIdle(std::chrono::seconds(30));
    time.frameCount++;
    time.unscaledDeltaTime = static_cast<float>(realSeconds);
    time.deltaTime = static_cast<float>(realSeconds * time.timeScale);
    time.unscaledTime += realSeconds;
    time.time += realSeconds * time.timeScale;
    clockMicros_ = device.localClock().Micros();
    scene.CollectActive(active_);
    scene.StartPending(active_);

    // At 60 frames a second the first frame reaches 0.0167 and takes no step, the second reaches
    // 0.0333 and takes the one at 0.02; six frames take five steps. The epsilon keeps rounding in
    // the summed times from delaying a step by a frame. At time scale 0 none comes due.
    while (time.fixedTime + GameTime::kFixedStep <= time.time + kTimeEpsilon) {
        time.fixedTime += GameTime::kFixedStep;
        PhysicsStep();
    }
    // PhysicsStep left deltaTime at 0.02; Update must see the frame's own duration.
    time.deltaTime = static_cast<float>(realSeconds * time.timeScale);

    // Collected again because starting components and physics steps may have changed the tree and
    // reused active_.
    scene.CollectActive(active_);
    for (Component* c : active_) {
        if (c->Alive() && c->enabled && c->gameObject().activeInHierarchy())
            Guard(*c, "Update", [c] { c->Update(); });
    }

    // Replies go before posted tasks, so a task posted by a reply callback still runs in this
    // frame.
    http.Deliver();
    RunPosted();
    routines.ResumeDue();
    ApplyLayouts();
    // Comes last because active_ holds raw pointers, which the walks above still ask whether they
    // are alive.
    scene.FreeDestroyed();
}

double Engine::RunFor(double gameSeconds) {
    const double until = time.time + gameSeconds;
    // A paused game (time scale 0) still runs frames; give up after the same number of real seconds.
    const double realLimit = time.unscaledTime + std::max(gameSeconds, 0.0) + 1.0;
    // The real-time limit can end the run early: RunFor(2) at time scale 0.5 stops after about 3
    // real seconds with only 1.5 s of game time passed, so callers should look at the returned
    // time.
    while (time.time + kTimeEpsilon < until && time.unscaledTime < realLimit)
        Frame(FrameSeconds());
    return time.time;
}

void Engine::PhysicsStep() {
    time.deltaTime = static_cast<float>(GameTime::kFixedStep);
    ApplyLayouts();
    RunOnActive(&Component::FixedUpdate, "FixedUpdate");

    std::vector<PlacedCollider> placed;
    // Placed after FixedUpdate, so overlaps are judged where this step has moved things.
    CollectColliders(placed);
    std::vector<std::pair<const BoxCollider2D*, const BoxCollider2D*>> now;
    std::vector<std::pair<Ref<BoxCollider2D>, Ref<BoxCollider2D>>> entered;
    for (std::size_t i = 0; i < placed.size(); ++i) {
        for (std::size_t j = i + 1; j < placed.size(); ++j) {
            BoxCollider2D* a = placed[i].collider;
            BoxCollider2D* b = placed[j].collider;
            // One trigger in the pair is enough; two solid colliders are not reported.
            if (!a->isTrigger && !b->isTrigger) continue;
            if (!QuadsOverlap(placed[i].quad, placed[j].quad)) continue;
            const std::pair<const BoxCollider2D*, const BoxCollider2D*> pair(a, b);
            now.push_back(pair);
            // Only a pair that did not overlap in the previous step counts as entering. Once apart
            // for a step, it is reported again at the next overlap.
            if (std::find(contacts_.begin(), contacts_.end(), pair) == contacts_.end())
                entered.emplace_back(a, b);
        }
    }
    contacts_ = std::move(now);
    for (auto& [a, b] : entered) {
        // Both sides are told: the components beside a hear of b, then those beside b hear of a.
        for (const auto& pair : {std::pair{a, b}, std::pair{b, a}}) {
            // Names, not a structured binding: the browser build's compiler cannot capture one in a lambda.
            const Ref<BoxCollider2D>& self = pair.first;
            const Ref<BoxCollider2D>& other = pair.second;
            // A listener called earlier in this loop may have destroyed either collider.
            if (!self || !other) continue;
            // A copy of the list, since a listener may add or remove components on the object
            // being walked.
            std::vector<Ref<Component>> listeners;
            for (const auto& c : self->gameObject().components())
                listeners.emplace_back(c.get());
            for (Ref<Component>& listener : listeners) {
                if (listener && listener->enabled && other)
                    Guard(*listener, "OnTriggerEnter2D", [&] { listener->OnTriggerEnter2D(*other); });
            }
        }
    }
}

// Calls a step on every component active in the hierarchy, in tree order. The list is taken afresh;
// while no object is shown or hidden during the walk, every entry is known to be active.
void Engine::RunOnActive(void (Component::*step)(), const char* name) {
    scene.CollectActive(active_);
    const std::uint64_t epoch = scene.ActivationEpoch();
    for (Component* c : active_) {
        if (!c->Alive() || !c->enabled) continue;
        if (scene.ActivationEpoch() != epoch && !c->gameObject().activeInHierarchy()) continue;
        Guard(*c, name, [c, step] { (c->*step)(); });
    }
}

void Engine::CollectColliders(std::vector<PlacedCollider>& out) const {
    CollectColliders(scene.Root(), Affine{}, scene.ScreenSize(), out);
}

void Engine::CollectColliders(GameObject& object, const Affine& parentWorld, Vec2 parentSize,
                              std::vector<PlacedCollider>& out) const {
    if (!object.activeSelf()) return;
    // The local matrix applies first, then the parent's: a child moved by 10 inside a parent moved
    // by 100 lands at 110.
    const Affine world = parentWorld * object.LocalMatrixIn(parentSize);
    const Vec2 size = object.SizeIn(parentSize);
    static const ClassInfo* colliderClass = &BoxCollider2D::StaticClass();
    for (const auto& c : object.components()) {
        // Matches the exact class by its ClassInfo address, which is what makes the static_cast
        // below valid.
        if (&c->Info() != colliderClass || !c->enabled) continue;
        auto* box = static_cast<BoxCollider2D*>(c.get());
        out.push_back({box, box->QuadIn(world, size)});
    }
    for (const auto& child : object.children())
        CollectColliders(*child, world, size, out);
}

RaycastHit2D Engine::Raycast(Vec2 origin, Vec2 direction, float distance) {
    const float length = std::sqrt(direction.x * direction.x + direction.y * direction.y);
    if (length <= 0) return {};
    // With a unit direction, hit distances are in scene units: (3, 4) becomes (0.6, 0.8), and a
    // longer direction does not reach further.
    const Vec2 unit{direction.x / length, direction.y / length};
    std::vector<PlacedCollider> placed;
    CollectColliders(placed);
    BoxCollider2D* nearest = nullptr;
    float nearestDistance = 0;
    for (const PlacedCollider& p : placed) {
        const float d = RayQuadDistance(p.quad, origin, unit);
        // Skips misses, which are negative. On equal distances the collider earlier in tree order
        // wins, and isTrigger is not considered.
        if (d < 0 || d > distance || (nearest && d >= nearestDistance)) continue;
        nearest = p.collider;
        nearestDistance = d;
    }
    if (!nearest) return {};
    return RaycastHit2D{Ref<BoxCollider2D>(nearest), origin + unit * nearestDistance, nearestDistance};
}

void Engine::ApplyLayouts() {
    ApplyLayouts(scene.Root());
}

void Engine::ApplyLayouts(GameObject& object) {
    if (!object.activeSelf()) return;
    // Children first: a container that fits its content needs its children's final sizes.
    for (const auto& child : object.children())
        ApplyLayouts(*child);
    if (object.components().empty()) return;
    if (auto* layout = object.GetComponent<LayoutGroup>(); layout && layout->enabled) layout->Arrange();
}

void Engine::Log(const std::string& text) {
    Event(Json{{"kind", "debug"}, {"text", text}});
}

void Engine::Event(Json event) {
    // Drops the older half at once, as erasing from a vector's front shifts all the rest; one by
    // one, a full list would pay that for each event.
    if (events_.size() >= kMaxEvents) events_.erase(events_.begin(), events_.begin() + kMaxEvents / 2);
    events_.push_back(std::move(event));
}

std::vector<Json> Engine::TakeEvents() {
    return std::exchange(events_, {});
}

void Engine::Post(std::function<void()> task) {
    posted_.push_back(std::move(task));
}

void Engine::RunPosted() {
    // Tasks posted while these run wait for the next frame.
    std::deque<std::function<void()>> due = std::exchange(posted_, {});
    for (auto& task : due) {
        // The tasks have already left posted_, so an exception escaping here would lose the ones
        // still due.
        try {
            task();
        } catch (const std::exception& e) {
            Log(std::string("callback stopped: ") + e.what());
        }
    }
}

void Engine::LogStepError(Component& component, const char* step, const std::exception& error) {
    Log(component.Info().name + "." + step + ": " + error.what());
}

void Engine::SetReachable(bool reachable) {
    device.reachable = reachable;
    // Requests go by the client's own flag, so setting device.reachable alone would not stop them.
    http.SetReachable(reachable);
}

DateTime Engine::Now() const {
    // Asks the clock at each call, so with the system clock two calls in one frame can differ.
    return device.localClock();
}

std::string Engine::Config(const std::string& name, const std::string& absent) const {
    auto found = config.find(name);
    return found == config.end() ? absent : found->second;
}

void Engine::OpenURL(const std::string& url) {
    Event(Json{{"kind", "link"}, {"url", url}});
    if (device.linkOpener) device.linkOpener(url);
}

void Engine::PlaySound(const AudioSource& source, const AudioClip& clip, float volume) {
    Event(Json{{"kind", "sound"}, {"clip", clip.name}, {"source", source.gameObject().name}});
    if (audio.play) audio.play(source, clip, volume);
}

void Engine::StopSound(const AudioSource& source) {
    if (audio.stop) audio.stop(source);
}

WaitForReply Engine::Get(std::string url) {
    // The result points into this engine's scheduler and client and must not outlive it.
    return WaitForReply{&routines, &http, HttpRequest{HttpMethod::Get, std::move(url), {}}};
}

WaitForReply Engine::PostForm(std::string url, std::vector<std::pair<std::string, std::string>> form) {
    return WaitForReply{&routines, &http, HttpRequest{HttpMethod::Post, std::move(url), std::move(form)}};
}

} // namespace platform
