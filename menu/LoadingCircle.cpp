// The spinners.
#include "menu/LoadingCircle.h"

#include <cmath>

#include "platform/gametime.h"

namespace {

float Wrapped(float degrees) {
    // fmod keeps the sign of its first argument, so a negative angle is lifted back into range:
    // from 0, the fixed step in loading::Update gives -20, which becomes 340. Without wrapping,
    // the stored angle would keep growing.
    const float wrapped = std::fmod(degrees, 360.0f);
    return wrapped < 0 ? wrapped + 360.0f : wrapped;
}

} // namespace

void LoadingCircle::Describe(platform::ClassBuilder<LoadingCircle>& c) {
    c.Field("rotateSpeed", &LoadingCircle::rotateSpeed);
}

void LoadingCircle::Start() {
    rectComponent = &gameObject();
}

void LoadingCircle::Update() {
    if (!rectComponent) return;
    rectComponent->localRotation = Wrapped(rectComponent->localRotation + rotateSpeed * time().deltaTime);
}

void loading::Describe(platform::ClassBuilder<loading>&) {}

void loading::Update() {
    gameObject().localRotation = Wrapped(gameObject().localRotation - 20.0f);
}
