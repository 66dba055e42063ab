// The verbs by which one area of the game asks another for something: a notice, a save, the rank, a
// sound, the profile, the reward buttons. Callers use these instead of reaching into the controller
// that does it; each verb goes to that controller's instance slot and does nothing while it is absent.
#pragma once

#include <string>

namespace game {

// Shows the text on the main menu's notice (or level notice) for its 4.5 seconds.
void Notice(const std::string& text);
void LevelNotice(const std::string& text);

// Packs the state into the save record, stores and uploads it.
void SaveNow();
// Recalculates the rank from the experience; may raise the level notice.
void CheckRank();

void PlayClick();
void PlayErrorSound();

// Rewrites the profile's texts from the settings store.
void RefreshProfile();
// Starts the reward buttons' check of whether a rewarded video is ready.
void RecheckRewardedVideos();

} // namespace game
