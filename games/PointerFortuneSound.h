// The fortune wheel's pointer: clicks as the sectors pass under it.
#pragma once

#include "platform/physics2d.h"
#include "platform/scene.h"

class PointerFortuneSound : public platform::Component {
    KNIFECASE_COMPONENT(PointerFortuneSound)
public:
    void OnTriggerEnter2D(platform::BoxCollider2D& other) override;
};
