// Sound effects: each operation plays one fixed clip on one fixed source; sources are shared, so a new
// effect cuts off the one still playing there.
#include "menu/ButtonsAudio.h"

#include "platform/prefs.h"
#include "state/settingkeys.h"

// Start points this at the component that ran it, so if several instances start, the last one
// wins.
platform::Ref<ButtonsAudio> ButtonsAudio::buttonsAudio;

void ButtonsAudio::Describe(platform::ClassBuilder<ButtonsAudio>& c) {
    using B = ButtonsAudio;
    c.Slot(&B::buttonsAudio);
    c.Field("Click", &B::Click).Field("BuySom", &B::BuySom).Field("ErrorSound", &B::ErrorSound);
    c.Field("coinUp", &B::coinUp).Field("Contract", &B::Contract).Field("clicktabs", &B::clicktabs);
    c.Field("rouletteclick", &B::rouletteclick).Field("rouletteclick2", &B::rouletteclick2);
    c.Field("winroulet", &B::winroulet).Field("loseroulet", &B::loseroulet).Field("bet", &B::bet);
    c.Field("soundonobj", &B::soundonobj).Field("soundoffobj", &B::soundoffobj);
    c.Field("as1", &B::as1).Field("as2", &B::as2).Field("as3", &B::as3).Field("as4", &B::as4);
    c.Field("as5", &B::as5).Field("as6", &B::as6).Field("as7", &B::as7).Field("as8", &B::as8);
    c.Op("Sound", &B::Sound).Op("SoundLeft", &B::SoundLeft).Op("Contractaft", &B::Contractaft);
    c.Op("winrouletka", &B::winrouletka).Op("betrouletka", &B::betrouletka);
    c.Op("loserouletka", &B::loserouletka).Op("upcoin", &B::upcoin).Op("BuyS", &B::BuyS);
    c.Op("SoundOff", &B::SoundOff).Op("SoundError", &B::SoundError).Op("Roulette", &B::Roulette);
    c.Op("Roulette2", &B::Roulette2).Op("SoundDisable", &B::SoundDisable).Op("SoundOn", &B::SoundOn);
}

void ButtonsAudio::Start() {
    platform::Prefs& prefs = this->prefs();
    // The default of 1 is written only when the key is missing, so a saved 0 survives later
    // starts.
    if (!prefs.HasKey(state::keys::Sound)) prefs.SetInt(state::keys::Sound, 1);
    const std::int32_t sound = prefs.GetInt(state::keys::Sound);
    // Any other stored value, such as 2, leaves both indicators as they were, while Play still
    // treats it as on because it mutes only on 0.
    if (sound == 0 || sound == 1) ShowIndicators(sound == 1);
    buttonsAudio = this;
}

// The setting is read on each gated call, so a change applies from the next effect without any
// cached state to refresh.
void ButtonsAudio::Play(Source& source, platform::AudioClip* clip, bool gated) {
    if (gated && prefs().GetInt(state::keys::Sound) == 0) return;
    if (!source) return;
    // The clip has to be assigned before the start call, since the source plays whatever clip it
    // holds.
    source->clip = clip;
    source->Play();
}

// The two objects always get opposite states, and either may be left unassigned.
void ButtonsAudio::ShowIndicators(bool on) {
    if (soundonobj) soundonobj->SetActive(on);
    if (soundoffobj) soundoffobj->SetActive(!on);
}

void ButtonsAudio::Sound() {
    Play(as1, Click);
}
void ButtonsAudio::SoundLeft() {
    Play(as2, clicktabs);
}
void ButtonsAudio::Contractaft() {
    Play(as3, Contract);
}
// Win, bet, loss and coin effects share as4, so upcoin called right after this replaces the win
// clip.
void ButtonsAudio::winrouletka() {
    Play(as4, winroulet);
}
void ButtonsAudio::betrouletka() {
    Play(as4, bet);
}
void ButtonsAudio::loserouletka() {
    Play(as4, loseroulet);
}
void ButtonsAudio::upcoin() {
    Play(as4, coinUp);
}
// Passing false skips the setting check, so the click sounds whether this runs before or after
// SoundDisable; the setting itself is not changed here.
void ButtonsAudio::SoundOff() {
    Play(as6, Click, false);
}
void ButtonsAudio::SoundError() {
    Play(as7, ErrorSound);
}
void ButtonsAudio::Roulette() {
    Play(as8, rouletteclick);
}
void ButtonsAudio::Roulette2() {
    Play(as8, rouletteclick2);
}

void ButtonsAudio::BuyS() {
    // Play repeats both checks, but as5 is dereferenced for its volume first, so an empty source
    // must be caught here.
    if (prefs().GetInt(state::keys::Sound) == 0 || !as5) return;
    as5->volume = 0.4f;
    Play(as5, BuySom);
}

// Only the stored setting and the indicators change; a clip already playing is not stopped.
void ButtonsAudio::SoundDisable() {
    prefs().SetInt(state::keys::Sound, 0);
    ShowIndicators(false);
}

void ButtonsAudio::SoundOn() {
    prefs().SetInt(state::keys::Sound, 1);
    ShowIndicators(true);
}
