// The knife catalogue and the two picture sets every item view shares, one per scene on its root object:
// the scene's content fills the list, the main menu loads the pictures when it starts, and the shop, the
// inventory, the case roulette and the fortune wheel look knives and pictures up here.
#pragma once

#include <string_view>
#include <vector>

#include "platform/scene.h"
#include "state/items.h"

class Catalogue : public platform::Component {
    KNIFECASE_COMPONENT(Catalogue)
public:
    using Sprites = std::vector<platform::Sprite*>;

    std::vector<Knifes> knifelist; // the authored catalogue, in its order
    Sprites shopSprite;            // every picture under "Sprites/": the knives and the grade backgrounds
    Sprites smokes;                // every picture under "Smokes/"

    void LoadPictures();
    platform::Sprite* Picture(std::string_view name) const;
    platform::Sprite* Smoke(std::string_view name) const;
    // The first entry with this picture; null when none has it.
    const Knifes* Knife(std::string_view spriteName) const;
};

namespace state {

// The first picture of a set with this name; null when there is none.
platform::Sprite* PictureNamed(const std::vector<platform::Sprite*>& pictures, std::string_view name);

// The catalogue of the scene the component is in; null in a scene built without one.
Catalogue* CatalogueOf(const platform::Component& from);

} // namespace state
