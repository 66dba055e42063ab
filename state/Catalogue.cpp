// The scene's knife catalogue and picture sets, and lookups by name in them.
#include "state/Catalogue.h"

#include "platform/resources.h"

// Lookups scan the lists from the front on every call, with no index to keep in step, so they
// reflect whatever the lists hold at that moment. Both picture lookups share one scan and differ
// only in the set passed; LoadPictures replaces both sets whole.
void Catalogue::Describe(platform::ClassBuilder<Catalogue>& c) {
    c.Field("knifelist", &Catalogue::knifelist).Field("shopSprite", &Catalogue::shopSprite);
    c.Field("smokes", &Catalogue::smokes);
}

void Catalogue::LoadPictures() {
    smokes = resources().LoadAll("Smokes/");
    shopSprite = resources().LoadAll("Sprites/");
}

platform::Sprite* Catalogue::Picture(std::string_view name) const {
    return state::PictureNamed(shopSprite, name);
}

platform::Sprite* Catalogue::Smoke(std::string_view name) const {
    return state::PictureNamed(smokes, name);
}

// The result points into knifelist itself, so growing or reordering that vector can leave it
// dangling.
const Knifes* Catalogue::Knife(std::string_view spriteName) const {
    for (const Knifes& knife : knifelist)
        if (knife.SpriteName == spriteName) return &knife;
    return nullptr;
}

namespace state {

platform::Sprite* PictureNamed(const std::vector<platform::Sprite*>& pictures, std::string_view name) {
    // Null entries are skipped, so a gap in the set cannot break the search.
    for (platform::Sprite* picture : pictures)
        if (picture && picture->name == name) return picture;
    return nullptr;
}

Catalogue* CatalogueOf(const platform::Component& from) {
    return from.scene().Root().GetComponent<Catalogue>();
}

} // namespace state
