// The two spinners of the waiting indicators.
#pragma once

#include "platform/scene.h"

// Turns its own object at a steady speed, in degrees per second of frame time.
class LoadingCircle : public platform::Component {
    KNIFECASE_COMPONENT(LoadingCircle)
public:
    float rotateSpeed = 200;

    void Start() override;
    void Update() override;

private:
    platform::Ref<platform::GameObject> rectComponent;
};

// Turns its own object by a fixed step every frame, whatever the frame time.
class loading : public platform::Component {
    KNIFECASE_COMPONENT(loading)
public:
    void Update() override;
};
