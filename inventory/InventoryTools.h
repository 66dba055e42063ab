// The inventory's tools: its total value, the sort menu's entries in the player's language, and
// choosing several cards to sell them together after one confirmation that names what they bring.
#pragma once

#include <cstdint>
#include <vector>

#include "inventory/HolderItem.h"
#include "platform/ui.h"

class InventoryTools : public platform::Component {
    KNIFECASE_COMPONENT(InventoryTools)
public:
    using Object = platform::Ref<platform::GameObject>;
    using Label = platform::Ref<platform::Text>;

    static platform::Ref<InventoryTools> inventoryTools;

    Label totaltxt;                             // "Total value: ..."
    platform::Ref<platform::Dropdown> sortmenu; // its entries and caption follow the language
    Label selecttxt;             // the select button's caption: "Select", or "Done" while choosing
    Object sellchosen;           // sells the chosen cards; shown once one is chosen
    Label sellchosentxt;         // its caption: how many, and for how much
    Object choosehint;           // while choosing with nothing chosen: what to do
    Object confirm;              // the confirmation over the inventory
    Label confirmtxt;            // names the knives and the coins
    Label confirmyes, confirmno; // its buttons' captions
    bool selecting = false;
    // Sums are coins, held in the 32-bit range as coins are.
    std::int32_t total = 0;       // the prices of every owned knife together
    std::int32_t chosen = 0;      // cards chosen
    std::int32_t chosenValue = 0; // what the chosen cards sell for together
    std::int32_t offered = 0;     // the coins the open confirmation named

    void Awake() override;
    void Update() override;

    // The select button: starts choosing, or ends it and lets every card go.
    void Select();
    // While choosing, a card's tap chooses it or lets it go (true); otherwise false.
    bool TakeTap(HolderItem& card);
    // Asks to sell the chosen cards, naming how many and the coins they bring.
    void SellChosen();
    // The confirmation's sell button: sells exactly the cards it named for exactly the coins it named.
    void ConfirmSale();
    // The confirmation's cancel button: closes it and changes nothing.
    void CancelSale();
    // Every chosen card let go.
    void ClearChoice();

private:
    // What the texts last said, to write them again only when it changes.
    struct Said {
        int language = -1;
        std::int32_t total = 0, chosen = 0, chosenValue = 0, offered = 0, sortBy = 0;
        bool selecting = false, confirming = false;
        bool operator==(const Said&) const = default;
    };

    std::vector<platform::Ref<HolderItem>> offeredCards_; // what the open confirmation named
    Said said_;

    void Recount();
    void WriteTexts(bool force);
    void CloseConfirm();
    bool OfferStands(std::vector<std::size_t>& records) const;
    void Sell(std::vector<std::size_t> records, std::int32_t paid);
};
