// The inventory controller: the owned knives and, in the same order, the cards that show them.
#pragma once

#include <cstdint>
#include <vector>

#include "inventory/HolderItem.h"
#include "platform/engine.h"
#include "state/items.h"

class SaveWeapon : public platform::Component {
    KNIFECASE_COMPONENT(SaveWeapon)
public:
    static platform::Ref<SaveWeapon> saveWeapon;

    std::vector<platform::Ref<HolderItem>> itemHolderList; // card i shows record i
    std::vector<InvWeapon> invitems;
    platform::Ref<platform::GameObject> itemHolderPrefab; // the card template
    platform::Ref<platform::GameObject> Content;          // where cards are made: this object
    platform::Ref<platform::InputField> IF;               // the search field
    platform::Ref<platform::Text> dropLabel;              // the grade filter's label
    platform::Ref<platform::Text> itemStatTrack;          // the contract result's StatTrack label
    std::int32_t v = 0; // current view: 0 none yet, 1..6 one grade, 7 all grades

    void Awake() override;
    void Start() override;

    // Identifiers equal list positions again, cards and records alike.
    void SortFunc2();
    // Rebuilds the cards from the save record; callers empty both lists first.
    void Destroychild();

    // A new card from the template inside the container; the caller adds it to the lists.
    HolderItem& MakeCard();
    // Removes every card object inside the container.
    void RemoveCards();
};
