// One owned knife's card in the inventory list, with its sell panel; in the contract screen a tap moves
// the card between the candidate and contract lists instead.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui.h"

class HolderItem : public platform::Component {
    KNIFECASE_COMPONENT(HolderItem)
public:
    using Object = platform::Ref<platform::GameObject>;
    using Label = platform::Ref<platform::Text>;
    using Picture = platform::Ref<platform::Image>;

    Label itemPrice; // the knife's price in decimal; selling reads it back
    Label TempText1; // the sell button's label
    Label TempText2; // the close button's label
    Label cost;      // the sale price on the sell panel
    Label itemStat, itemStat2;
    Label weapNametxt, weapNametxt2;
    Picture itemImage;    // grade background picture
    Picture itemImagesec; // knife picture
    Picture downsmoke, upsmoke, itemim2;
    Object sellbutton; // the card's own sell panel, the hidden child "Sell"
    std::int32_t itemID = 0;
    bool stattrack = false;
    std::string weapName;
    std::string SpriteName;
    std::vector<platform::Sprite*> smokes;
    Object blockImage; // template of the click blocker laid under an open sell panel
    Object temp;       // the blocker made for the open panel
    Object mainmenu, shop, content;
    Object parent;     // the inventory panel, where an open sell panel sits
    Object oldparent;  // this card, where a closed sell panel returns
    Object example;    // where the sell panel opens
    Object chosenmark; // shown while the card is chosen to be sold with others
    bool chosen = false;

    void Start() override;

    void ViewBuy();
    void CancelBuy();
    void SellWeap();

    // Half the price label's number, or nothing when the label holds no whole number.
    std::optional<std::int32_t> SalePrice() const;
    // Chosen to be sold with others, or let go.
    void Choose(bool yes);

private:
    bool MoveInContract();
    void OpenSellPanel();
    void PaySale(std::size_t record, std::int32_t paid);
};

namespace inventory {

// The main menu's blockers over its tab column and top bar, laid while a panel over the inventory is
// open.
void ShowMenuBlockers(const platform::Ref<platform::GameObject>& mainmenu, bool shown);

} // namespace inventory
