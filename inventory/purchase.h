// The shop cards' purchase controls (class Buybutton), reached through the registry so that the shop
// and the inventory work the same whether or not the purchase screen is part of the game.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/engine.h"

namespace inventory {

// The purchase control on a "butbuy" object, or null.
platform::Component* PurchaseControl(const platform::GameObject* butbuy);

// A fresh card's control: its knife, its total label and its unit price.
void SetUpPurchase(platform::Component& control, std::int32_t knifeId, std::int32_t price);

// The control's unit price, when it has one.
std::optional<std::int32_t> UnitPrice(platform::Component& control);

// The control in the purchase controls' instance slot back to quantity 1 at its unit price.
void ResetSlotPurchase(const platform::Engine& engine);

} // namespace inventory
