// The shop pager: 19 fixed pages of cards chosen by catalogue identifier.
#pragma once

#include <cstdint>

#include "platform/scene.h"

class ShopManager : public platform::Component {
    KNIFECASE_COMPONENT(ShopManager)
public:
    static platform::Ref<ShopManager> shopManager;
    static constexpr std::int32_t pageCount = 19;

    platform::Ref<platform::GameObject> leftb, rightb; // previous and next page
    std::int32_t s = 1;                                // the page, 1 to 19

    void Start() override;

    void GoRight();
    void GoLeft();
    void ChangePage();
};

namespace inventory {

// Whether a catalogue identifier is shown on a shop page (1 to 19).
bool OnShopPage(std::int32_t page, std::int32_t knifeID);

} // namespace inventory
