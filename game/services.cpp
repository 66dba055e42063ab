// The game's verbs, each forwarded to the instance slot of the controller that does it.
#include "game/services.h"

#include "menu/ButtonsAudio.h"
#include "menu/MainMenu.h"
#include "progression/RankManager.h"
#include "state/SaveLoad.h"

namespace game {

// Sets the label first and then starts the routine that raises it. Without the label the routine
// still runs; without the main menu the call ends with no effect.
void Notice(const std::string& text) {
    MainMenu* menu = MainMenu::mainMenu.get();
    if (!menu) return;
    if (menu->notetxt) menu->notetxt->text = text;
    menu->StartRoutine(menu->NoteApp());
}

void LevelNotice(const std::string& text) {
    MainMenu* menu = MainMenu::mainMenu.get();
    if (!menu) return;
    // Uses the second label, so the text of an ordinary notice stays untouched.
    if (menu->notetxt2) menu->notetxt2->text = text;
    menu->StartRoutine(menu->NoteAppLvl());
}

void SaveNow() {
    if (SaveLoad::saveload) SaveLoad::saveload->Saving();
}

void CheckRank() {
    if (RankManager::rankManager) RankManager::rankManager->Levels();
}

void PlayClick() {
    if (ButtonsAudio::buttonsAudio) ButtonsAudio::buttonsAudio->Sound();
}

void PlayErrorSound() {
    if (ButtonsAudio::buttonsAudio) ButtonsAudio::buttonsAudio->SoundError();
}

void RefreshProfile() {
    if (MainMenu::mainMenu) MainMenu::mainMenu->UpdateProfile();
}

void RecheckRewardedVideos() {
    // The check is a routine run by the main menu, so this call only starts it; the result isn't
    // available to the caller on return.
    if (MainMenu::mainMenu) MainMenu::mainMenu->StartRoutine(MainMenu::mainMenu->RewardedVideoBut());
}

} // namespace game
