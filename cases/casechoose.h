// The case selection: the case list, each case's view with its content preview, the price check and the
// confirmation window of a paid opening.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/ui.h"

class casechoose : public platform::Component {
    KNIFECASE_COMPONENT(casechoose)
public:
    using Object = platform::Ref<platform::GameObject>;

    static platform::Ref<casechoose> Casechoose;

    Object caseslist, upline, opencasepan, casesopen, cross, podtvwin, blockim2;
    // A preview tile: its own image the grade background, child 0 the knife picture, child 1 the name.
    Object PrefabIm;
    std::vector<Object> opencasesbut;
    // Beside each open button: why it is gone after the coins fell short, until the case is shown again.
    std::vector<platform::Ref<platform::Text>> nomoney;
    // The view of each case index; child 0 of its child 1 holds the preview tiles.
    std::vector<Object> b;
    std::vector<platform::Sprite*> tempsp;               // the pictures of the case being shown
    std::int32_t temp = 0;                               // the case waiting for confirmation
    platform::Ref<platform::Text> podtvname, podtvprice; // what the confirmation is for: case and price

    void Start() override;

    void opencase(std::int32_t k);
    // Only the view of this case index shows; the pictures, when given, become the ones shown.
    void ShowOnly(std::int32_t caseIndex, const std::vector<platform::Sprite*>* pictures);
    void openscroll();
    void CloseDrop();
    void podtv(std::int32_t i);
    void Ok();
    void cancel();
    void NoMoney();

private:
    void BuildPreview(platform::GameObject& container);
    void ShowShopFace(platform::GameObject& tile, platform::Sprite& picture);
    void NameConfirmation(std::int32_t i, int price);
    void ShowOpenButtons(bool shown);
    void SayWhyClosed(std::int32_t i);
};
