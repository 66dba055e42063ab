// A shop card's purchase control: the quantity (1 to 20) with its plus and minus buttons, the total and
// the buy button.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "platform/ui.h"

class ItemHolder;

class Buybutton : public platform::Component {
    KNIFECASE_COMPONENT(Buybutton)
public:
    static constexpr std::int32_t maxQuantity = 20;

    // The control that started last, not necessarily the one on screen.
    static platform::Ref<Buybutton> buybutton;

    std::int32_t KnifeId = 0;               // the card's catalogue identifier
    platform::Ref<platform::InputField> IF; // the quantity as typed
    platform::Ref<platform::Text> cost;     // the total price
    std::int32_t temp = 0;                  // the unit price

    void Start() override;

    void PlusWeap();
    // k = 1: silent, for the card's cancel.
    void MinusWeap(std::int32_t k);
    void DelNull();
    void BuyKnife();

    // Back to quantity 1 at the unit price.
    void Reset();
    // The quantity shown, when it is a whole number.
    std::optional<std::int32_t> Quantity() const;

private:
    void SetQuantity(std::int32_t quantity);
    void Buy(std::size_t position, const ItemHolder& card, std::int32_t quantity);
};
