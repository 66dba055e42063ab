// The paths of the backend's endpoints: the protocol between the game's client and the server.
#pragma once

namespace knifecase::paths {

inline constexpr const char* RegisterUser = "/db/regcase4.php";
inline constexpr const char* GetUser = "/db/lognew4.php";
inline constexpr const char* SetCoin = "/db/getdata7.php";
inline constexpr const char* RegisterEmail = "/db/regemail.php";
inline constexpr const char* Day = "/db/day.php";
inline constexpr const char* DailyMoney = "/db/dailymoney3.php";
inline constexpr const char* DailyCase = "/db/dailycase3.php";
inline constexpr const char* PromoCode = "/db/getdata8.php";
inline constexpr const char* Time = "/db/time.php";
inline constexpr const char* Version = "/db/version5.php";
inline constexpr const char* PromotionNumber = "/db/reklgame/reklvklvexa.php";
inline constexpr const char* PromotionUrl = "/db/reklgame/urlvexa.php";
inline constexpr const char* PromotionImage = "/db/reklgame/vexaimage.png";
// Moving a device account: a one-time code for its owner, and the code redeemed on the new device.
inline constexpr const char* MoveCode = "/db/movecode.php";
inline constexpr const char* MoveHere = "/db/movehere.php";

// Operations of the server itself, outside the game's protocol.
inline constexpr const char* Health = "/health";
inline constexpr const char* Metrics = "/metrics";

} // namespace knifecase::paths
