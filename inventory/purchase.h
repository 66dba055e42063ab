// The shop cards' purchase controls as the shop and the inventory reach them.
#pragma once

#include <cstdint>
#include <optional>

#include "inventory/Buybutton.h"
#include "platform/scene.h"

namespace inventory {

// The purchase control on a "butbuy" object, or null.
Buybutton* PurchaseControl(const platform::GameObject* butbuy);

// A fresh card's control: its knife, its total label and its unit price.
void SetUpPurchase(platform::Component& control, std::int32_t knifeId, std::int32_t price);

// The control's unit price, when it is a purchase control.
std::optional<std::int32_t> UnitPrice(platform::Component& control);

// The control in the purchase controls' instance slot back to quantity 1 at its unit price.
void ResetSlotPurchase();

} // namespace inventory
