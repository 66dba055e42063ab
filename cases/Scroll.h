// The strip mover: slides the strip container sideways every frame at the roulette's speed.
#pragma once

#include "platform/scene.h"

class CaseScript;

class Scroll : public platform::Component {
    KNIFECASE_COMPONENT(Scroll)
public:
    static platform::Ref<Scroll> scroll;

    platform::Ref<CaseScript> cs;
    bool scrollgo = false; // the strip moves

    void Start() override;
    void Update() override;

    // Destroys every card on the strip.
    void Destroychild();
};
