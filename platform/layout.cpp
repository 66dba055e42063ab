// Geometry of the scene's layout rectangles: an object's size and anchor in its parent, its transform
// and the quad it covers on the screen.
#include "platform/scene.h"

namespace platform {

// A root object is laid out in the screen. Size asks ParentSize and ParentSize asks the parent's
// Size, so one call climbs to the root.
Vec2 GameObject::ParentSize() const {
    return parent_ ? parent_->Size() : scene_->ScreenSize();
}

Vec2 GameObject::Size() const {
    return SizeIn(ParentSize());
}

// Anchors are fractions of the parent. When they coincide, sizeDelta is the whole size; anchors 0
// and 1 in a parent 800 wide with a sizeDelta of -20 give 780.
Vec2 GameObject::SizeIn(Vec2 parentSize) const {
    return {rect.sizeDelta.x + (rect.anchorMax.x - rect.anchorMin.x) * parentSize.x,
            rect.sizeDelta.y + (rect.anchorMax.y - rect.anchorMin.y) * parentSize.y};
}

Vec2 GameObject::AnchorReference() const {
    return AnchorReference(ParentSize());
}

// The point of the parent's rectangle that anchoredPosition counts from, in the parent's space.
Vec2 GameObject::AnchorReference(Vec2 parentSize) const {
    // An object's space has its origin at its pivot, so the parent's low corner lies at minus
    // pivot times size. For a root it is the screen's corner, (0, 0).
    const Vec2 parentMin =
        parent_ ? Vec2{-parent_->rect.pivot.x * parentSize.x, -parent_->rect.pivot.y * parentSize.y}
                : Vec2{0, 0};
    // The object's own pivot picks the point between its two anchors. With anchors 0 and 1, pivot
    // 0.5 and a parent 200 wide with pivot 0.5, ax is 0.5 and x is -100 + 100 = 0, the parent's
    // middle.
    const float ax = rect.anchorMin.x + (rect.anchorMax.x - rect.anchorMin.x) * rect.pivot.x;
    const float ay = rect.anchorMin.y + (rect.anchorMax.y - rect.anchorMin.y) * rect.pivot.y;
    return {parentMin.x + ax * parentSize.x, parentMin.y + ay * parentSize.y};
}

Affine GameObject::LocalMatrix() const {
    return LocalMatrixIn(ParentSize());
}

Affine GameObject::LocalMatrixIn(Vec2 parentSize) const {
    Vec2 at = AnchorReference(parentSize) + rect.anchoredPosition;
    if (mirrored && scene_->rightToLeft) {
        // The rectangle reflected about the parent's middle; the pivot keeps its place in it.
        const float middle = parent_ ? (0.5f - parent_->rect.pivot.x) * parentSize.x : parentSize.x / 2;
        // Root on a screen 1000 wide, pivot 0, width 200, at.x 100: it covers 100 to 300. The new
        // at.x is 1000 - 100 - 200 = 700, so it covers 700 to 900, the mirror image. The last term
        // is needed because a pivot off the centre changes sides.
        at.x = 2 * middle - at.x + (2 * rect.pivot.x - 1) * SizeIn(parentSize).x * localScale.x;
    }
    // The rightmost step applies first: scale, then rotation, both about the pivot, then the move
    // into the parent's space.
    return Affine::Translate(at) * Affine::Rotate(localRotation) *
           Affine::Scale({localScale.x, localScale.y});
}

Affine GameObject::LocalToWorld() const {
    return parent_ ? parent_->LocalToWorld() * LocalMatrix() : LocalMatrix();
}

Vec3 GameObject::position() const {
    const Vec2 p = LocalToWorld().Apply({0, 0});
    float z = 0;
    // Depth is a plain sum up the chain; scale and rotation do not touch it.
    for (const GameObject* o = this; o; o = o->parent_)
        z += o->rect.z;
    return {p.x, p.y, z};
}

void GameObject::SetPosition(Vec3 world) {
    const Affine parentWorld = parent_ ? parent_->LocalToWorld() : Affine{};
    const Vec2 local = parentWorld.Inverse().Apply({world.x, world.y});
    rect.anchoredPosition = local - AnchorReference();
    // position() adds up the depths of all parents, so only the difference is stored.
    rect.z = world.z - (parent_ ? parent_->position().z : 0);
}

Vec3 GameObject::localPosition() const {
    const Vec2 p = AnchorReference() + rect.anchoredPosition;
    return {p.x, p.y, rect.z};
}

void GameObject::SetLocalPosition(Vec3 local) {
    rect.anchoredPosition = Vec2{local.x, local.y} - AnchorReference();
    rect.z = local.z;
}

Quad GameObject::WorldQuad() const {
    return WorldQuad(Size(), {0, 0});
}

Quad GameObject::WorldQuad(Vec2 size, Vec2 offset) const {
    return QuadIn(LocalToWorld(), size, offset);
}

Quad GameObject::QuadIn(const Affine& m, Vec2 size, Vec2 offset) const {
    // Coordinates count from the pivot: size 100 by 40 with pivot (0.5, 0.5) spans -50 to 50 and
    // -20 to 20. The corners are then returned in order around the edge.
    const Vec2 lo{-rect.pivot.x * size.x + offset.x, -rect.pivot.y * size.y + offset.y};
    const Vec2 hi{lo.x + size.x, lo.y + size.y};
    return {m.Apply(lo), m.Apply({hi.x, lo.y}), m.Apply(hi), m.Apply({lo.x, hi.y})};
}

} // namespace platform
