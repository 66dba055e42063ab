// The shop cards' purchase controls, reached directly.
#include "inventory/purchase.h"

#include <string>

namespace inventory {

// Reaches the Buybutton component from an object, a generic component or the class's shared slot,
// and sets or reads its knife, price label and unit price; anything missing gives null, no value
// or no action.
Buybutton* PurchaseControl(const platform::GameObject* butbuy) {
    return butbuy ? butbuy->GetComponent<Buybutton>() : nullptr;
}

void SetUpPurchase(platform::Component& control, std::int32_t knifeId, std::int32_t price) {
    auto* purchase = dynamic_cast<Buybutton*>(&control);
    if (!purchase) return;
    purchase->KnifeId = knifeId;
    if (purchase->cost) purchase->cost->text = std::to_string(price);
    // The unit price is kept even when the control has no cost label.
    purchase->temp = price;
}

std::optional<std::int32_t> UnitPrice(platform::Component& control) {
    const auto* purchase = dynamic_cast<const Buybutton*>(&control);
    return purchase ? std::optional<std::int32_t>(purchase->temp) : std::nullopt;
}

void ResetSlotPurchase() {
    if (Buybutton::buybutton) Buybutton::buybutton->Reset();
}

} // namespace inventory
