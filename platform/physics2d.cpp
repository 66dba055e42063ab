// Trigger area geometry and the registry entries of the physics types.
#include "platform/physics2d.h"

namespace platform {

void BoxCollider2D::Describe(ClassBuilder<BoxCollider2D>& c) {
    c.Field("size", &BoxCollider2D::size).Field("offset", &BoxCollider2D::offset);
    c.Field("isTrigger", &BoxCollider2D::isTrigger);
}

Quad BoxCollider2D::WorldQuad() const {
    return QuadIn(gameObject().LocalToWorld(), gameObject().Size());
}

Quad BoxCollider2D::QuadIn(const Affine& world, Vec2 objectSize) const {
    // Only a size of zero in both directions falls back to the object's rectangle; with one side
    // zero it is used as it stands. Either way the box is placed by the object's pivot and then
    // shifted by offset.
    return gameObject().QuadIn(world, size == Vec2{} ? objectSize : size, offset);
}

void RaycastHit2D::Describe(ClassBuilder<RaycastHit2D>& c) {
    c.Field("collider", &RaycastHit2D::collider).Field("point", &RaycastHit2D::point);
    c.Field("distance", &RaycastHit2D::distance);
}

} // namespace platform
