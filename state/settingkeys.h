// The settings-store keys of the player's state, named once so a typo cannot split one value in two.
#pragma once

namespace state::keys {

// Saved in the record (see SaveData).
inline constexpr const char* SaveData = "SaveData";
inline constexpr const char* Rank = "Rank";
inline constexpr const char* Exp = "Exp";
inline constexpr const char* Coins = "Coins";
inline constexpr const char* WeapCount = "WeapCount";
inline constexpr const char* CaseCount = "CaseCount";
inline constexpr const char* Dailyrew = "Dailyrew";
inline constexpr const char* olday = "olday"; // server day number of the loaded record
inline constexpr const char* Roulette = "Roulette";
inline constexpr const char* Like = "Like";
inline constexpr const char* Lastrekl = "Lastrekl";
inline constexpr const char* username = "username";
inline constexpr const char* AnotherName = "AnotherName";
inline constexpr const char* FortuneTime = "FortuneTime";

// Live only for the current run.
inline constexpr const char* GoToTimer = "GoToTimer"; // 1 once the state is loaded
inline constexpr const char* googleid = "googleid";
inline constexpr const char* Email = "Email";
inline constexpr const char* LastSeen = "LastSeen";
inline constexpr const char* whatlog = "whatlog";
inline constexpr const char* Sound = "Sound";
inline constexpr const char* Language = "Language";
inline constexpr const char* precache = "precache";         // a rewarded video is loaded and unused
inline constexpr const char* cache2 = "cache2";             // the video was requested for this countdown
inline constexpr const char* LastRewardAd = "LastRewardAd"; // date-time of the last countdown restart
inline constexpr const char* Reklbutton = "Reklbutton";     // the link the cross-promotion banner opens
// 1: the strip runs quickly to where the full roll would rest; restored from the device at every start.
inline constexpr const char* QuickOpen = "QuickOpen";

} // namespace state::keys
