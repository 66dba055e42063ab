// One catalogue knife's card in the knife shop, with its buy panel.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui.h"

class ItemHolder : public platform::Component {
    KNIFECASE_COMPONENT(ItemHolder)
public:
    using Object = platform::Ref<platform::GameObject>;
    using Label = platform::Ref<platform::Text>;
    using Picture = platform::Ref<platform::Image>;

    Label itemPrice; // the unit price in decimal
    Label TempText;  // the buy panel's buy button label
    Label weapNametxt, weapNametxt2;
    Label TempText2;      // the buy panel's cancel button label
    Label itemStat;       // from the template; a knife bought here gets StatTrack when it is not empty
    Picture itemImage;    // grade background
    Picture itemImagesec; // knife picture
    Picture smokedown, smokeup, itemim2;
    Object buybutton; // the purchase control: "butbuy" inside "Buy"
    Object buyt;      // the buy panel, a hidden child named "Buy"
    std::int32_t itemID = 0;
    std::string type; // the grade word, also the card's tag
    std::string weapName;
    std::string SpriteName;
    std::vector<platform::Sprite*> smokes;
    Object blockImage; // template of the click blocker laid under an open buy panel
    Object temp;       // the blocker made for the open panel
    Object mainmenu, shop;
    Object parent;    // the shop panel, where an open buy panel sits
    Object oldparent; // this card, where a closed buy panel returns
    Object example;   // where the buy panel opens
    bool bought = false;
    bool statrack = false;

    void Awake() override;
    void Start() override;

    void ViewBuy();
    void CancelBuy();
    void Translate();
};
