// The colour roulette's pointer: clicks as the wheel's segments pass under it.
#pragma once

#include "platform/physics2d.h"
#include "platform/scene.h"

class rouletscriptpointer : public platform::Component {
    KNIFECASE_COMPONENT(rouletscriptpointer)
public:
    // A segment tagged "Right" plays one click, "Left" the other; the segments alternate.
    void OnTriggerEnter2D(platform::BoxCollider2D& other) override;
};
