// The two item records: a catalogue entry (Knifes) and an owned knife (InvWeapon).
#pragma once

#include <cstdint>
#include <string>
#include <utility>

namespace platform {
template <class C> class ClassBuilder;
}

// One entry of the knife catalogue; its values come from the authored content.
struct Knifes {
    std::int32_t knifeID = 0;
    std::string SpriteName;
    std::int32_t knifePrice = 0;
    bool bought = false;
    bool statrack = false;
    std::string type;
    std::string weapName;

    static void Describe(platform::ClassBuilder<Knifes>& c);
};

// One owned knife. The save record serialises these fields in this order and with these names.
struct InvWeapon {
    std::int32_t knifeID = 0;
    std::string SpriteName;
    std::int32_t knifePrice = 0;
    bool bought = false;
    bool stattrack = false;
    std::string type;
    std::string weapName;

    InvWeapon() = default;
    InvWeapon(std::string NewName, std::int32_t NewId, std::string Newtype, std::string newNameWeap,
              std::int32_t newknifePrice, bool stat)
        : knifeID(NewId), SpriteName(std::move(NewName)), knifePrice(newknifePrice), stattrack(stat),
          type(std::move(Newtype)), weapName(std::move(newNameWeap)) {}

    static void Describe(platform::ClassBuilder<InvWeapon>& c);
};
