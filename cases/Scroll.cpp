// The strip mover.
#include "cases/Scroll.h"

#include <vector>

#include "cases/CaseScript.h"
#include "platform/gametime.h"
#include "platform/scene.h"

platform::Ref<Scroll> Scroll::scroll;

void Scroll::Describe(platform::ClassBuilder<Scroll>& c) {
    c.Slot(&Scroll::scroll);
    c.Field("cs", &Scroll::cs).Field("scrollgo", &Scroll::scrollgo);
    c.Op("Destroychild", &Scroll::Destroychild);
}

void Scroll::Start() {
    scroll = this;
    scrollgo = false;
}

// Speed is in units of 100 screen units a second; the frame's own duration keeps the motion smooth
// whatever the frame rate.
void Scroll::Update() {
    if (!scrollgo || !cs) return;
    platform::Vec3 at = gameObject().position();
    at.x += cs->scrollSpeed * 100 * time().deltaTime;
    gameObject().SetPosition(at);
}

void Scroll::Destroychild() {
    std::vector<platform::GameObject*> cards;
    for (const auto& child : gameObject().children())
        cards.push_back(child.get());
    for (platform::GameObject* card : cards)
        scene().Destroy(*card);
}
