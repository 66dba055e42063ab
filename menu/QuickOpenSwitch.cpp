// The quick open switch.
#include "menu/QuickOpenSwitch.h"

#include "platform/localstore.h"
#include "platform/prefs.h"
#include "state/settingkeys.h"

namespace keys = state::keys;

// Keeps one on/off value in two stores and draws it. Start copies the device's value into the
// settings store, Switch flips it there and then writes it to the device, and Draw reads the
// settings store alone, so both call it last.
platform::Ref<QuickOpenSwitch> QuickOpenSwitch::quickOpenSwitch;

namespace {

constexpr platform::Color lit{0.95f, 0.55f, 0.15f, 1};
constexpr platform::Color unlit{0.25f, 0.27f, 0.31f, 1};
constexpr float knobTravel = 22;

} // namespace

void QuickOpenSwitch::Describe(platform::ClassBuilder<QuickOpenSwitch>& c) {
    c.Slot(&QuickOpenSwitch::quickOpenSwitch);
    c.Field("knob", &QuickOpenSwitch::knob).Field("track", &QuickOpenSwitch::track);
    c.Op("Switch", &QuickOpenSwitch::Switch);
}

void QuickOpenSwitch::Start() {
    quickOpenSwitch = this;
    // A missing device value, or any number but 1, counts as off.
    prefs().SetInt(keys::QuickOpen, local().GetInt(keys::QuickOpen).value_or(0) == 1 ? 1 : 0);
    Draw();
}

void QuickOpenSwitch::Switch() {
    const std::int32_t on = prefs().GetInt(keys::QuickOpen) == 1 ? 0 : 1;
    prefs().SetInt(keys::QuickOpen, on);
    // After a failed device write the switch stays flipped only until the next Start, which takes
    // the device's value again.
    if (!local().SetInt(keys::QuickOpen, on)) Log("QuickOpen: the device did not keep the switch");
    Draw();
}

void QuickOpenSwitch::Draw() {
    const bool on = prefs().GetInt(keys::QuickOpen) == 1;
    if (track) track->color = on ? lit : unlit;
    if (knob) knob->rect.anchoredPosition.x = on ? knobTravel : -knobTravel;
}
