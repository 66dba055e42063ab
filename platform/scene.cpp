// Scene tree bookkeeping: activation and lifecycle, copies, destruction.
#include "platform/scene.h"

#include <unordered_map>

#include "platform/engine.h"

namespace platform {

// ---- Component ---------------------------------------------------------------------------------

Component::~Component() {
    // StopAll matches entries by the component's address, so they have to go before that address
    // can be reused. A component that was not attached has no owner to reach the engine through.
    if (owner_) owner_->scene().engine().routines.StopAll(*this);
}

// Needs owner_, which Attach or CloneTree sets after construction, so a component's constructor
// cannot use this or the accessors built on it. Awake is the earliest call that can.
Engine& Component::engine() const {
    return owner_->scene().engine();
}

Scene& Component::scene() const {
    return engine().scene;
}

Prefs& Component::prefs() const {
    return engine().prefs;
}

GameTime& Component::time() const {
    return engine().time;
}

Random& Component::random() const {
    return engine().random;
}

Resources& Component::resources() const {
    return engine().resources;
}

LocalStore& Component::local() const {
    return engine().local;
}

Device& Component::device() const {
    return engine().device;
}

AdsClient& Component::ads() const {
    return engine().ads;
}

GamesPlatform& Component::gamesPlatform() const {
    return engine().gamesPlatform;
}

SocialNetwork& Component::social() const {
    return engine().social;
}

GoogleSignIn& Component::google() const {
    return engine().google;
}

DateTime Component::Now() const {
    return engine().Now();
}

std::string Component::Config(const std::string& name, const std::string& absent) const {
    return engine().Config(name, absent);
}

void Component::OpenURL(const std::string& url) const {
    engine().OpenURL(url);
}

WaitForReply Component::Get(std::string url) const {
    return engine().Get(std::move(url));
}

WaitForReply Component::PostForm(std::string url,
                                 std::vector<std::pair<std::string, std::string>> form) const {
    return engine().PostForm(std::move(url), std::move(form));
}

void Component::StartRoutine(Routine routine) {
    engine().routines.Start(*this, std::move(routine));
}

bool Component::StartRoutine(std::string_view name) {
    const OpInfo* op = Info().Op(name);
    // The checks run in this order because arity can be read only from an operation that was
    // found, and invoke gets an empty argument list. An empty error string means the routine was
    // started.
    std::string error = !op              ? "no such operation"
                        : op->arity != 0 ? "it takes arguments"
                                         : op->invoke(*this, NoArguments());
    if (error.empty()) return true;
    Log("StartRoutine: " + Info().name + "." + std::string(name) + " did not start: " + error);
    return false;
}

WaitForSeconds Component::Seconds(float s) const {
    return WaitForSeconds{&engine().routines, s};
}

WaitForNextFrame Component::NextFrame() const {
    return WaitForNextFrame{&engine().routines};
}

void Component::Log(const std::string& text) const {
    engine().Log(text);
}

void StartRoutineOn(Component& owner, Routine routine) {
    owner.StartRoutine(std::move(routine));
}

// ---- GameObject ---------------------------------------------------------------------------------

GameObject::GameObject(Scene& scene, std::string objectName) : name(std::move(objectName)), scene_(&scene) {}

GameObject::~GameObject() {
    // Components go first, while the object they belong to is still whole.
    components_.clear();
    children_.clear();
}

// Walks up to the top, so one hidden ancestor hides the whole subtree. Objects below a template do
// not carry the template flag themselves; they count as inactive because the walk reaches the
// template.
bool GameObject::activeInHierarchy() const {
    for (const GameObject* o = this; o; o = o->parent_)
        if (!o->active_ || o->isTemplate_) return false;
    return Alive();
}

void GameObject::SetActive(bool active) {
    if (active == active_) return; // an object already shown has its subtree awake
    scene_->activationEpoch_++;
    active_ = active;
    // Before Load nothing is woken here, since Load wakes the whole active tree. Showing an object
    // again does not repeat Awake, because AwakeActive skips components already marked awoken_.
    if (active && scene_->Loaded() && activeInHierarchy()) scene_->AwakeSubtree(*this);
}

void GameObject::SetParent(GameObject* newParent, bool keepWorldPosition) {
    if (!newParent) newParent = &scene_->Root();
    if (newParent == parent_) return;
    if (!parent_) {
        scene_->engine().Log("SetParent: " + name + " is a template or the scene root and stays where it is");
        return;
    }
    // Starts at newParent itself, so moving an object under itself is refused too. A cycle would
    // cut the subtree off from the root and make every walk up through parent_ endless.
    for (GameObject* p = newParent; p; p = p->parent_) {
        if (p != this) continue;
        scene_->engine().Log("SetParent: " + name + " cannot move under its own descendant " +
                             newParent->name);
        return;
    }
    // The move may hide or show the subtree: a walk over the active components in progress re-checks.
    scene_->activationEpoch_++;
    // Read before the move, because the same rect gives another place on screen under another
    // parent.
    const Vec3 world = position();
    auto& siblings = parent_->children_;
    for (auto it = siblings.begin(); it != siblings.end(); ++it) {
        if (it->get() != this) continue;
        // The parent's list owns this object, so ownership is taken out first; erasing the slot
        // while it still held the pointer would delete the object in the middle of its own method.
        std::unique_ptr<GameObject> self = std::move(*it);
        siblings.erase(it);
        newParent->children_.push_back(std::move(self));
        break;
    }
    parent_ = newParent;
    if (keepWorldPosition) SetPosition(world);
    if (scene_->Loaded() && activeInHierarchy()) scene_->AwakeSubtree(*this);
}

void GameObject::SetSiblingIndex(std::size_t index) {
    if (!parent_) return;
    auto& siblings = parent_->children_;
    const std::size_t from = GetSiblingIndex();
    std::unique_ptr<GameObject> self = std::move(siblings[from]);
    siblings.erase(siblings.begin() + static_cast<std::ptrdiff_t>(from));
    // The index counts positions after the object has been taken out, so it is the final place.
    // With A, B, C, D, moving A to 2 leaves B, C, D and gives B, C, A, D; an index of 9 is cut to
    // 3 and puts A last.
    index = std::min(index, siblings.size());
    siblings.insert(siblings.begin() + static_cast<std::ptrdiff_t>(index), std::move(self));
}

std::size_t GameObject::GetSiblingIndex() const {
    if (!parent_) return 0;
    const auto& siblings = parent_->children_;
    for (std::size_t i = 0; i < siblings.size(); ++i)
        if (siblings[i].get() == this) return i;
    return 0;
}

// Takes one name per round and follows the first child that bears it, without going back: if two
// children are named Panel and only the second holds Button, "Panel/Button" gives null. An empty
// path gives this object, and hidden objects are found as well.
GameObject* GameObject::Find(std::string_view path) const {
    const GameObject* at = this;
    while (!path.empty() && at) {
        const std::size_t slash = path.find('/');
        const std::string_view step = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        const GameObject* next = nullptr;
        for (const auto& child : at->children_) {
            if (child->name == step) {
                next = child.get();
                break;
            }
        }
        at = next;
    }
    return const_cast<GameObject*>(at);
}

void GameObject::Attach(std::unique_ptr<Component> component) {
    component->owner_ = this;
    Component* raw = component.get();
    components_.push_back(std::move(component));
    if (scene_->Loaded() && activeInHierarchy() && !raw->awoken_) {
        // Set before the call, so an Awake that shows objects or adds components cannot cause
        // itself to be run again. Start is left to StartPending.
        raw->awoken_ = true;
        scene_->engine().Guard(*raw, "Awake", [raw] { raw->Awake(); });
    }
}

// Ends the life of the whole subtree but frees no memory. StopAll passes over a routine that is
// running, so a routine may destroy its own object and still go on to its next wait.
void GameObject::Die() {
    for (auto& c : components_) {
        scene_->engine().routines.StopAll(*c);
        c->EndLife();
    }
    for (auto& child : children_)
        child->Die();
    EndLife();
}

// ---- Scene --------------------------------------------------------------------------------------

Scene::Scene(Engine& engine, Vec2 screenSize)
    : engine_(engine), screenSize_(screenSize), root_(std::make_unique<GameObject>(*this, "Canvas")) {
    root_->rect.anchorMin = {0, 0};
    root_->rect.anchorMax = {1, 1};
    root_->rect.sizeDelta = {0, 0};
}

// Component destructors reach the engine's scheduler through their object and this scene, so the
// trees are torn down here while the scene is whole, and the engine's routines must still exist.
Scene::~Scene() {
    root_.reset();
    templates_.clear();
    destroyed_.clear();
}

GameObject* Scene::Find(std::string_view path) const {
    // With the root named "Canvas", both "Canvas/MainMenu" and "MainMenu" lead to the same object.
    // A child that shares the root's name is reached as "Canvas/Canvas".
    if (path.empty() || path == root_->name) return root_.get();
    if (path.starts_with(root_->name + "/")) path.remove_prefix(root_->name.size() + 1);
    return root_->Find(path);
}

// Nothing needs waking here, as the new object has no components yet; Attach wakes those added
// later if the object is active in a loaded scene.
GameObject& Scene::Create(std::string name, GameObject* parent) {
    auto object = std::make_unique<GameObject>(*this, std::move(name));
    GameObject* raw = object.get();
    if (!parent) parent = root_.get();
    raw->parent_ = parent;
    raw->isTemplate_ = false;
    parent->children_.push_back(std::move(object));
    return *raw;
}

// A template keeps a null parent_, which is why SetParent refuses to move it and Destroy ignores
// it.
GameObject& Scene::CreateTemplate(std::string name) {
    auto object = std::make_unique<GameObject>(*this, std::move(name));
    object->isTemplate_ = true;
    templates_.push_back(std::move(object));
    return *templates_.back();
}

// Copies the subtree and records each original with its copy, but wakes nothing and leaves
// references in fields as they were cloned. The template flag is not carried over, so the copy of
// a template can be shown.
std::unique_ptr<GameObject> Scene::CloneTree(const GameObject& original,
                                             std::vector<std::pair<Object*, Object*>>& map) {
    auto copy = std::make_unique<GameObject>(*this, original.name);
    copy->tag = original.tag;
    copy->rect = original.rect;
    copy->localScale = original.localScale;
    copy->localRotation = original.localRotation;
    copy->mirrored = original.mirrored;
    copy->active_ = original.active_;
    map.emplace_back(const_cast<GameObject*>(&original), copy.get());
    for (const auto& c : original.components_) {
        auto cloned = c->Info().clone(*c);
        cloned->owner_ = copy.get();
        map.emplace_back(c.get(), cloned.get());
        copy->components_.push_back(std::move(cloned));
    }
    for (const auto& child : original.children_) {
        auto childCopy = CloneTree(*child, map);
        childCopy->parent_ = copy.get();
        copy->children_.push_back(std::move(childCopy));
    }
    return copy;
}

namespace {

using ObjectMap = std::unordered_map<Object*, Object*>;

// Follows the type description down through lists and records to the references inside. A target
// found in the map is replaced by its copy; one outside the copied subtree is not in the map and
// stays shared with the original.
void Remap(void* value, const TypeInfo& type, const ObjectMap& map) {
    switch (type.kind) {
    case Kind::Object:
    case Kind::Component:
        if (type.target) {
            if (auto found = map.find(type.target(value)); found != map.end())
                type.retarget(value, found->second);
        }
        break;
    case Kind::List:
        for (std::size_t i = 0, n = type.size(value); i < n; ++i)
            Remap(type.at(value, i), *type.element, map);
        break;
    case Kind::Record:
        for (const FieldInfo& f : type.cls->fields)
            Remap(f.address(value), *f.type, map);
        break;
    case Kind::Value:
        break;
    }
}

} // namespace

GameObject& Scene::Instantiate(const GameObject& original, GameObject* parent) {
    std::vector<std::pair<Object*, Object*>> pairs;
    std::unique_ptr<GameObject> copy = CloneTree(original, pairs);
    const ObjectMap map(pairs.begin(), pairs.end());
    // A second pass, because a field may refer to an object that is cloned later than its holder.
    // If a row's component refers to the row's own label, the copied component now refers to the
    // copied label.
    for (const auto& [from, to] : pairs) {
        auto* component = dynamic_cast<Component*>(to);
        if (!component) continue;
        for (const FieldInfo& f : component->Info().fields)
            if (void* at = f.address(component)) Remap(at, *f.type, map);
    }
    if (!parent) parent = root_.get();
    GameObject* raw = copy.get();
    raw->parent_ = parent;
    parent->children_.push_back(std::move(copy));
    // Comes last, so Awake sees the remapped references and the final parent.
    if (loaded_ && raw->activeInHierarchy()) AwakeSubtree(*raw);
    return *raw;
}

void Scene::Destroy(GameObject& object) {
    // An object already dead is ignored, so destroying it twice, or destroying a child after its
    // parent, does nothing.
    if (&object == root_.get() || !object.Alive() || !object.parent_) return;
    auto& siblings = object.parent_->children_;
    for (auto it = siblings.begin(); it != siblings.end(); ++it) {
        if (it->get() != &object) continue;
        // Keeps the memory until FreeDestroyed, so a component can destroy its own object from
        // inside one of its methods and still return.
        destroyed_.push_back(std::move(*it));
        siblings.erase(it);
        break;
    }
    object.Die();
}

void Scene::FreeDestroyed() {
    destroyed_.clear();
}

void Scene::Load() {
    // Set before waking, because Attach, SetActive and Instantiate wake new arrivals only in a
    // loaded scene, and an Awake may call them.
    loaded_ = true;
    AwakeSubtree(*root_);
    StartPending();
}

void Scene::AwakeSubtree(GameObject& object) {
    // The ancestors are checked once here; on the way down AwakeActive then needs to test only
    // each child's own flag.
    if (object.activeInHierarchy()) AwakeActive(object);
}

void Scene::AwakeActive(GameObject& object) {
    // Awake may add components or children; walk by index so additions are reached too.
    for (std::size_t i = 0; i < object.components_.size(); ++i) {
        Component* c = object.components_[i].get();
        if (c->awoken_) continue;
        c->awoken_ = true;
        engine_.Guard(*c, "Awake", [c] { c->Awake(); });
    }
    for (std::size_t i = 0; i < object.children_.size(); ++i) {
        GameObject* child = object.children_[i].get();
        if (child->active_) AwakeActive(*child);
    }
}

void Scene::StartPending() {
    std::vector<Component*> active;
    // The list is fixed before the first Start runs, so components added by a Start wait for a
    // later call.
    CollectActive(active);
    StartPending(active);
}

void Scene::StartPending(const std::vector<Component*>& active) {
    for (Component* c : active) {
        // An earlier Start may have destroyed a listed component, so Alive is checked at its turn.
        // The pointer can still be read as long as FreeDestroyed has not run since the list was
        // collected.
        if (!c->Alive() || c->started_ || !c->awoken_) continue;
        c->started_ = true;
        engine_.Guard(*c, "Start", [c] { c->Start(); });
    }
}

void Scene::CollectActive(std::vector<Component*>& out) const {
    out.clear();
    CollectActive(*root_, out);
}

void Scene::CollectActive(GameObject& object, std::vector<Component*>& out) const {
    // A hidden object cuts off its whole subtree. The enabled flag is not looked at, so disabled
    // components are listed too.
    if (!object.active_) return;
    for (const auto& c : object.components_)
        out.push_back(c.get());
    for (const auto& child : object.children_)
        CollectActive(*child, out);
}

} // namespace platform
