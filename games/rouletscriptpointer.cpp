// The pointer's clicks, by the tag of the segment that reached it.
#include "games/rouletscriptpointer.h"

#include "menu/ButtonsAudio.h"

void rouletscriptpointer::Describe(platform::ClassBuilder<rouletscriptpointer>&) {}

void rouletscriptpointer::OnTriggerEnter2D(platform::BoxCollider2D& other) {
    ButtonsAudio* audio = ButtonsAudio::buttonsAudio.get();
    if (!audio) return;
    const std::string& tag = other.gameObject().tag;
    if (tag == "Right") {
        audio->Roulette();
    } else if (tag == "Left") {
        audio->Roulette2();
    }
}
