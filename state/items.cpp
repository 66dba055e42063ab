// The registry tables of the item records, for the save record and the console.
#include "state/items.h"
#include "platform/reflect.h"

// Registers the JSON names of the catalogue entry and of the owned knife, field by field.
void Knifes::Describe(platform::ClassBuilder<Knifes>& c) {
    c.Field("knifeID", &Knifes::knifeID).Field("SpriteName", &Knifes::SpriteName);
    c.Field("knifePrice", &Knifes::knifePrice).Field("bought", &Knifes::bought);
    c.Field("statrack", &Knifes::statrack).Field("type", &Knifes::type).Field("weapName", &Knifes::weapName);
}

// The flag is "stattrack" here but "statrack" in Knifes, so the two tables are not
// interchangeable: JSON written from one lacks the other's flag name.
void InvWeapon::Describe(platform::ClassBuilder<InvWeapon>& c) {
    c.Field("knifeID", &InvWeapon::knifeID).Field("SpriteName", &InvWeapon::SpriteName);
    c.Field("knifePrice", &InvWeapon::knifePrice).Field("bought", &InvWeapon::bought);
    c.Field("stattrack", &InvWeapon::stattrack).Field("type", &InvWeapon::type);
    c.Field("weapName", &InvWeapon::weapName);
}
