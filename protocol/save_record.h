// The save record's shape, shared by the game that writes it and the server that checks it: the fields
// in the order the game writes them, each with its kind; a list holds objects of the fields it names.
#pragma once

#include "protocol/shape.h"

namespace knifecase::protocol {

// A record saved by an older version may lack fields (they keep their empty value) or carry more.
inline constexpr Rules recordRules{true, true};

// One knife the player owns.
inline constexpr Field knifeFields[] = {
    {"knifeID", Kind::Integer}, {"SpriteName", Kind::Text}, {"knifePrice", Kind::Integer},
    {"bought", Kind::Flag},     {"stattrack", Kind::Flag},  {"type", Kind::Text},
    {"weapName", Kind::Text},
};

// One promo code the player has used.
inline constexpr Field promoFields[] = {{"boolean", Kind::Integer}, {"name", Kind::Text}};

// A won knife not yet kept or sold: the case it came from, its picture, whether its experience is counted.
inline constexpr Field pendingDropFields[] = {
    {"case", Kind::Integer, {}, 0, 22},
    {"SpriteName", Kind::Text},
    {"credited", Kind::Flag},
    {"paid", Kind::Integer},
};

// The history keeps this many lines, the newest first.
inline constexpr std::int64_t historyLength = 200;

// One line of the history: what happened, the knife or the result, its coins and when.
inline constexpr Field historyEntryFields[] = {
    {"kind", Kind::Text},       {"case", Kind::Integer, {}, -1, 22},
    {"SpriteName", Kind::Text}, {"name", Kind::Text},
    {"grade", Kind::Text},      {"value", Kind::Integer},
    {"price", Kind::Integer},   {"kept", Kind::Flag},
    {"time", Kind::Text},
};

inline constexpr Field saveRecordFields[] = {
    {"shopList", Kind::List, knifeFields},
    {"promo", Kind::List, promoFields},
    {"rank", Kind::Integer},
    {"exp", Kind::Integer},
    {"money", Kind::Integer},
    {"weaps", Kind::Integer},
    {"cases", Kind::Integer},
    {"dailyrew", Kind::Integer},
    {"today", Kind::Integer},
    {"roulette", Kind::Integer},
    {"like", Kind::Integer},
    {"lastrekl", Kind::Integer},
    {"name", Kind::Text},
    {"name2", Kind::Text},
    {"fortunetimedata", Kind::Text},
    {"pending", Kind::Object, pendingDropFields},
    {"history", Kind::List, historyEntryFields, 0, historyLength},
};

} // namespace knifecase::protocol
