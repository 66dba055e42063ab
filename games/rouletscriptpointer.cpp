// The pointer's clicks, by the tag of the segment that reached it.
#include "games/rouletscriptpointer.h"

#include "game/services.h"

void rouletscriptpointer::Describe(platform::ClassBuilder<rouletscriptpointer>&) {}

void rouletscriptpointer::OnTriggerEnter2D(platform::BoxCollider2D& other) {
    const std::string& tag = other.gameObject().tag;
    if (tag == "Right") {
        game::PlayPointerClick();
    } else if (tag == "Left") {
        game::PlayPointerClick2();
    }
}
