// Sound effects: each on its clip and source, silence while sound is off except for SoundOff, and the
// on/off indicators.
#include <gtest/gtest.h>

#include "menu/ButtonsAudio.h"
#include "platform/engine.h"
#include "sound_fixture.h"

namespace {

using ButtonsAudioTest = testing_support::SoundFixture;

// One row of the table below: op is the method called by name on ButtonsAudio, and clip and source
// are what its "sound" event must carry.
struct Effect {
    const char* op;
    const char* clip;
    const char* source;
};

// Sources are shared, so neither column identifies an effect alone: as4 serves four rows and as8
// two, while "Click" belongs to both Sound (as1) and SoundOff (as6).
const Effect effects[] = {
    {"Sound", "Click", "as1"},
    {"SoundLeft", "clicktabs", "as2"},
    {"Contractaft", "Contract", "as3"},
    {"winrouletka", "winroulet", "as4"},
    {"betrouletka", "bet", "as4"},
    {"loserouletka", "loseroulet", "as4"},
    {"upcoin", "coinUp", "as4"},
    {"BuyS", "BuySom", "as5"},
    {"SoundOff", "Click", "as6"},
    {"SoundError", "ErrorSound", "as7"},
    {"Roulette", "rouletteclick", "as8"},
    {"Roulette2", "rouletteclick2", "as8"},
};

TEST_F(ButtonsAudioTest, EveryEffectPlaysItsClipOnItsSource) {
    EXPECT_EQ(engine.prefs.GetInt("Sound"), 1);
    // Reading the log also clears it, so whatever was played before this point doesn't count
    // towards the first effect.
    Value("log");
    for (const Effect& effect : effects) {
        SCOPED_TRACE(effect.op);
        Value(std::string("call ButtonsAudio.") + effect.op);
        const auto sounds = Sounds();
        // A fatal check, because the next lines index sounds[0]. Each pass reads the log anew, so
        // exactly one event also means that the previous effect left nothing behind.
        ASSERT_EQ(sounds.size(), 1u);
        EXPECT_EQ(sounds[0]["clip"], effect.clip);
        EXPECT_EQ(sounds[0]["source"], effect.source);
    }
    EXPECT_FLOAT_EQ(ButtonsAudio::buttonsAudio->as5->volume, 0.4f);
}

TEST_F(ButtonsAudioTest, WithSoundOffOnlyTheSwitchClickIsHeard) {
    Value("call ButtonsAudio.SoundDisable");
    EXPECT_EQ(engine.prefs.GetInt("Sound"), 0);
    EXPECT_FALSE(Value("get ButtonsAudio.soundonobj.@active"));
    EXPECT_TRUE(Value("get ButtonsAudio.soundoffobj.@active"));
    Value("log");
    for (const Effect& effect : effects)
        Value(std::string("call ButtonsAudio.") + effect.op);
    // The log is read once after all twelve calls, so a single event from as6 shows that the other
    // eleven effects stayed silent.
    const auto sounds = Sounds();
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_EQ(sounds[0]["source"], "as6");

    Value("call ButtonsAudio.SoundOn");
    EXPECT_EQ(engine.prefs.GetInt("Sound"), 1);
    EXPECT_TRUE(Value("get ButtonsAudio.soundonobj.@active"));
    EXPECT_FALSE(Value("get ButtonsAudio.soundoffobj.@active"));
    // The read above emptied the log and SoundOn came after it, so one event here also means that
    // SoundOn itself plays nothing.
    Value("call ButtonsAudio.Sound");
    EXPECT_EQ(Sounds().size(), 1u);
}

TEST_F(ButtonsAudioTest, TheSettingsSwitchesPlayTheirClicks) {
    Value("call MainMenu.settings");
    Value("log");
    Value("tap MainMenu/Screen/settingspan/SettingsBox/Off");
    EXPECT_EQ(engine.prefs.GetInt("Sound"), 0);
    auto sounds = Sounds();
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_EQ(sounds[0]["source"], "as6");
    // The On click comes from as1, the source of Sound, which is silent while sound is off.
    // Hearing it shows that the setting is already 1 when the click is played.
    Value("tap MainMenu/Screen/settingspan/SettingsBox/On");
    EXPECT_EQ(engine.prefs.GetInt("Sound"), 1);
    sounds = Sounds();
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_EQ(sounds[0]["source"], "as1");
}

// This test builds its own engine instead of using the fixture, because the 0 must be in the
// settings before the game is built and started. The start has to override it and set the
// indicators to match.
TEST(ButtonsAudioStartTest, EveryStartBeginsWithSoundOn) {
    platform::Engine engine(testing_support::HeadlessOptions());
    engine.prefs.SetInt("Sound", 0);
    ASSERT_EQ(content::BuildGame(engine), "");
    engine.StartScene();
    EXPECT_EQ(engine.prefs.GetInt("Sound"), 1);
    EXPECT_TRUE(ButtonsAudio::buttonsAudio->soundonobj->activeSelf());
    EXPECT_FALSE(ButtonsAudio::buttonsAudio->soundoffobj->activeSelf());
}

} // namespace
