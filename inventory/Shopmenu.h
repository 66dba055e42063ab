// The shop tab: switches the item area to the knife shop.
#pragma once

#include "platform/ui.h"

class Shopmenu : public platform::Component {
    KNIFECASE_COMPONENT(Shopmenu)
public:
    using Object = platform::Ref<platform::GameObject>;

    // For the console; the shop tab's button reaches the controller directly.
    static platform::Ref<Shopmenu> shopmenu;

    Object shop;     // the shop panel
    Object content1; // the shop's card area
    platform::Ref<platform::ScrollRect> pm;
    Object casespan, inventorypan;
    Object cont1; // the shop's scrolled content

    void Awake() override;

    void content1show();
};
