// 2D trigger areas on scene objects, and what a ray cast from a screen point meets.
#pragma once

#include <limits>

#include "platform/reflect.h"
#include "platform/scene.h"

namespace platform {

// A box on its object's rectangle (or a size of its own); overlaps call OnTriggerEnter2D on both objects.
class BoxCollider2D : public Component {
    KNIFECASE_COMPONENT(BoxCollider2D)
public:
    Vec2 size; // zero: the object's rectangle
    Vec2 offset;
    bool isTrigger = true;

    Quad WorldQuad() const;
    // The quad from its object's world matrix and size, as a walk down the tree knows them.
    Quad QuadIn(const Affine& world, Vec2 objectSize) const;
};

struct RaycastHit2D {
    Ref<BoxCollider2D> collider;
    Vec2 point;
    float distance = 0;

    explicit operator bool() const { return static_cast<bool>(collider); }
    GameObject* object() const { return collider ? &collider->gameObject() : nullptr; }
    static void Describe(ClassBuilder<RaycastHit2D>& c);
};

constexpr float kUnlimited = std::numeric_limits<float>::infinity();

} // namespace platform
