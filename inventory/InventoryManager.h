// The inventory pager: 16 cards to a page while all grades are shown.
#pragma once

#include <cstdint>

#include "platform/scene.h"

class InventoryManager : public platform::Component {
    KNIFECASE_COMPONENT(InventoryManager)
public:
    static platform::Ref<InventoryManager> inventoryManager;
    static constexpr std::int32_t pageSize = 16;

    platform::Ref<platform::GameObject> leftb, rightb; // previous and next page
    std::int32_t s = 1;                                // the page, from 1
    std::int32_t k1 = pageSize;                        // positions shown are below this
    std::int32_t k2 = -1;                              // and above this

    // The slot is taken at first activation too: the inventory's views page through it at once.
    void Awake() override;
    void Start() override;

    void GoRight();
    void GoLeft();
    void ChangePage();
    // Page 1 again.
    void FirstPage();
};
