// The sound effects and the run's sound on/off setting.
#pragma once

#include "platform/audio.h"

class ButtonsAudio : public platform::Component {
    KNIFECASE_COMPONENT(ButtonsAudio)
public:
    using Source = platform::Ref<platform::AudioSource>;

    static platform::Ref<ButtonsAudio> buttonsAudio;

    platform::AudioClip *Click = nullptr, *BuySom = nullptr, *ErrorSound = nullptr, *coinUp = nullptr,
                        *Contract = nullptr, *clicktabs = nullptr, *rouletteclick = nullptr,
                        *rouletteclick2 = nullptr, *winroulet = nullptr, *loseroulet = nullptr,
                        *bet = nullptr;
    platform::Ref<platform::GameObject> soundonobj, soundoffobj;
    Source as1, as2, as3, as4, as5, as6, as7, as8;

    void Start() override;

    void Sound();
    void SoundLeft();
    void Contractaft();
    void winrouletka();
    void betrouletka();
    void loserouletka();
    void upcoin();
    void BuyS();
    void SoundOff(); // plays even while sound is off: the click of the switch itself
    void SoundError();
    void Roulette();
    void Roulette2();
    void SoundDisable();
    void SoundOn();

private:
    // Puts the clip on the source and starts it, unless sound is off and the effect obeys that.
    void Play(Source& source, platform::AudioClip* clip, bool gated = true);
    void ShowIndicators(bool on);
};
