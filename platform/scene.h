// The scene tree: objects with a layout rectangle, components with the engine's calls, and the tree's owner.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/geometry.h"
#include "platform/object.h"
#include "platform/reflect.h"
#include "platform/routine.h"

namespace platform {

class Engine;
class Prefs;
class Random;
class Resources;
class LocalStore;
class DateTime;
class AdsClient;
class GamesPlatform;
class SocialNetwork;
class GoogleSignIn;
struct Device;
struct GameTime;
class GameObject;
class Scene;
class BoxCollider2D;

// A behaviour attached to a scene object. Controllers and UI elements are components.
class Component : public Object {
public:
    Component() = default;
    // A copy (from a template) is a fresh component: not attached, not started, no routines.
    Component(const Component& other) : Object(other), enabled(other.enabled) {}
    Component& operator=(const Component&) = delete;
    ~Component() override;

    virtual const ClassInfo& Info() const = 0;
    virtual void Awake() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void OnTriggerEnter2D(BoxCollider2D&) {}

    bool enabled = true;

    GameObject& gameObject() const { return *owner_; }
    Engine& engine() const;
    // The two services nearly every controller uses, reachable without the engine's header.
    Scene& scene() const;
    Prefs& prefs() const;
    // The engine's other services, each reachable with only its own header.
    GameTime& time() const;
    Random& random() const;
    Resources& resources() const;
    LocalStore& local() const;
    Device& device() const;
    AdsClient& ads() const;
    GamesPlatform& gamesPlatform() const;
    SocialNetwork& social() const;
    GoogleSignIn& google() const;
    DateTime Now() const;
    std::string Config(const std::string& name, const std::string& absent = "") const;
    void OpenURL(const std::string& url) const;
    // Requests for routines: co_await Get(url).
    WaitForReply Get(std::string url) const;
    WaitForReply PostForm(std::string url, std::vector<std::pair<std::string, std::string>> form) const;
    // Starts a routine at once; it runs until its first wait and belongs to this component.
    void StartRoutine(Routine routine);
    // Starts an operation that returns a routine, by its registered name; a name that starts nothing
    // is logged as an error.
    bool StartRoutine(std::string_view name);
    WaitForSeconds Seconds(float s) const;
    WaitForNextFrame NextFrame() const;
    void Log(const std::string& text) const;

private:
    friend class GameObject;
    friend class Scene;
    GameObject* owner_ = nullptr;
    bool awoken_ = false;
    bool started_ = false;
};

// Layout rectangle: anchors in the parent's rectangle, a pivot, an offset and a size.
struct RectTransform {
    Vec2 anchorMin{0.5f, 0.5f}, anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition;
    Vec2 sizeDelta{100, 100};
    float z = 0;
};

class GameObject : public Object {
public:
    GameObject(Scene& scene, std::string name);
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;
    ~GameObject() override;

    std::string name;
    std::string tag = "Untagged";
    RectTransform rect;
    Vec3 localScale{1, 1, 1};
    float localRotation = 0; // degrees about the axis perpendicular to the screen
    // Laid out mirrored, left to right, in its parent while the scene reads right to left, its text
    // aligned to the other side: a panel's rows and captions follow the reading direction (moving
    // parts such as wheels and strips do not).
    bool mirrored = false;

    Scene& scene() const { return *scene_; }
    bool activeSelf() const { return active_; }
    bool activeInHierarchy() const;
    void SetActive(bool active);

    GameObject* parent() const { return parent_; }
    std::size_t childCount() const { return children_.size(); }
    GameObject* GetChild(std::size_t i) const { return i < children_.size() ? children_[i].get() : nullptr; }
    const std::vector<std::unique_ptr<GameObject>>& children() const { return children_; }
    // Moves the object under a new parent (appended last); keeps its place on screen when asked.
    void SetParent(GameObject* newParent, bool keepWorldPosition = true);
    void SetSiblingIndex(std::size_t index);
    std::size_t GetSiblingIndex() const;
    // Child by slash-separated names below this object ("Panel/Button"), or null.
    GameObject* Find(std::string_view path) const;

    template <class T> T* AddComponent() {
        auto owned = std::make_unique<T>();
        T* raw = owned.get();
        Attach(std::move(owned));
        return raw;
    }
    // Game and engine components derive from Component only, so the exact class is the match.
    template <class T> T* GetComponent() const {
        const ClassInfo* wanted = &T::StaticClass();
        for (const auto& c : components_)
            if (&c->Info() == wanted) return static_cast<T*>(c.get());
        return nullptr;
    }
    template <class T> T* GetComponentInChildren() const {
        if (T* own = GetComponent<T>()) return own;
        for (const auto& child : children_)
            if (T* found = child->GetComponentInChildren<T>()) return found;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // Geometry in screen units (origin bottom left, y up).
    Vec2 Size() const;
    Affine LocalToWorld() const;
    Vec3 position() const;
    void SetPosition(Vec3 world);
    Vec3 localPosition() const;
    void SetLocalPosition(Vec3 local);
    // The rectangle's corners in world space.
    Quad WorldQuad() const;
    Quad WorldQuad(Vec2 size, Vec2 offset) const;
    // The same from a walk that carries the parent's size and the object's world matrix down the tree.
    Vec2 SizeIn(Vec2 parentSize) const;
    Affine LocalMatrixIn(Vec2 parentSize) const;
    Quad QuadIn(const Affine& world, Vec2 size, Vec2 offset) const;

private:
    friend class Scene;
    void Attach(std::unique_ptr<Component> component);
    Vec2 ParentSize() const;
    Vec2 AnchorReference() const;
    Vec2 AnchorReference(Vec2 parentSize) const;
    Affine LocalMatrix() const;
    void Die();

    Scene* scene_;
    GameObject* parent_ = nullptr;
    bool active_ = true;
    bool isTemplate_ = false;
    std::vector<std::unique_ptr<GameObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;
};

// Shows or hides an object the scene wired; one it did not wire is skipped.
inline void Show(const Ref<GameObject>& object, bool shown) {
    if (object) object->SetActive(shown);
}

class Scene {
public:
    Scene(Engine& engine, Vec2 screenSize);
    ~Scene();

    Engine& engine() const { return engine_; }
    GameObject& Root() const { return *root_; }
    // An object by slash-separated path from the root ("MainMenu/Note"); the root's own name may lead.
    GameObject* Find(std::string_view path) const;
    GameObject& Create(std::string name, GameObject* parent = nullptr);
    // Templates are kept outside the tree: never shown, never started, only copied.
    GameObject& CreateTemplate(std::string name);
    // A deep copy under a parent; references inside the copied subtree point into the copy.
    GameObject& Instantiate(const GameObject& original, GameObject* parent);
    // Takes an object out of the tree now; its memory goes at the end of the frame.
    void Destroy(GameObject& object);
    void FreeDestroyed();
    Vec2 ScreenSize() const { return screenSize_; }
    bool Loaded() const { return loaded_; }
    // The reading direction of the player's language. Right to left: every text is a right-to-left
    // paragraph, and the objects marked mirrored swap left and right.
    bool rightToLeft = false;

    // Lifecycle, driven by the engine.
    void Load();
    void AwakeSubtree(GameObject& object);
    void StartPending();
    void StartPending(const std::vector<Component*>& active);
    // Changes whenever an object is shown or hidden, so a walk knows when its list went stale.
    std::uint64_t ActivationEpoch() const { return activationEpoch_; }
    // Components active in the hierarchy, in tree order (the parent before its children).
    void CollectActive(std::vector<Component*>& out) const;

private:
    friend class GameObject;
    void CollectActive(GameObject& object, std::vector<Component*>& out) const;
    // The first activation of every component below an object known to be active in the hierarchy.
    void AwakeActive(GameObject& object);
    std::unique_ptr<GameObject> CloneTree(const GameObject& original,
                                          std::vector<std::pair<Object*, Object*>>& map);

    Engine& engine_;
    Vec2 screenSize_;
    std::unique_ptr<GameObject> root_;
    std::vector<std::unique_ptr<GameObject>> templates_;
    std::vector<std::unique_ptr<GameObject>> destroyed_;
    bool loaded_ = false;
    std::uint64_t activationEpoch_ = 0;
};

} // namespace platform
