// The pointer's clicks, by the name of the sector that reached it.
#include "games/PointerFortuneSound.h"

#include <set>
#include <string>

#include "game/services.h"

// Plays a click whenever a sector's collider reaches the pointer, picking one of two sounds by the
// sector's object name; an object with a name in neither set passes silently.
void PointerFortuneSound::Describe(platform::ClassBuilder<PointerFortuneSound>&) {}

void PointerFortuneSound::OnTriggerEnter2D(platform::BoxCollider2D& other) {
    static const std::set<std::string> first{"pink1", "superred", "pink2", "red"};
    static const std::set<std::string> second{"purple1", "yellow1", "purple2", "yellow2"};
    const std::string& name = other.gameObject().name;
    if (first.count(name)) {
        game::PlayPointerClick();
    } else if (second.count(name)) {
        game::PlayPointerClick2();
    }
}
