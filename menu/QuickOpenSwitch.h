// The settings' "Quick open" switch: the strip then runs quickly to where the full roll would rest.
#pragma once

#include "platform/ui.h"

// Keeps "QuickOpen" (1 on) on the device as well, since the settings store is wiped at every start, and
// puts it back when the scene starts.
class QuickOpenSwitch : public platform::Component {
    KNIFECASE_COMPONENT(QuickOpenSwitch)
public:
    static platform::Ref<QuickOpenSwitch> quickOpenSwitch;

    platform::Ref<platform::GameObject> knob; // left when off, right when on
    platform::Ref<platform::Image> track;     // lit when on

    void Start() override;
    void Switch();

private:
    void Draw();
};
