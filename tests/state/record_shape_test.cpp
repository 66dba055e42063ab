// The save record the game writes has the shape the server checks: the same fields, order and kinds; the
// game loads a record exactly when the server keeps it; the catalogue's data file holds Knifes's fields.
#include <gtest/gtest.h>

#include <string>

#include "content/catalogue.h"
#include "platform/reflect.h"
#include "protocol/save_record.h"
#include "server/save_record.h"
#include "state/SaveData.h"
#include "state/SaveLoad.h"

namespace {

using knifecase::protocol::Field;
using knifecase::protocol::Kind;

// The kind the shape gives a field the registry describes with this type, in the reader's words.
std::string KindOf(const platform::TypeInfo& type) {
    using knifecase::protocol::KindWords;
    // The three plain types are recognised by the address of their one shared descriptor. Lists
    // and records have a descriptor for each element or class, so they are told apart by kind.
    if (&type == &platform::IntType()) return std::string(KindWords(Kind::Integer));
    if (&type == &platform::BoolType()) return std::string(KindWords(Kind::Flag));
    if (&type == &platform::TextType()) return std::string(KindWords(Kind::Text));
    if (type.kind == platform::Kind::List) return std::string(KindWords(Kind::List));
    if (type.kind == platform::Kind::Record) return std::string(KindWords(Kind::Object));
    // No kind has such words, so an unexpected type fails the comparison and its name appears in
    // the message.
    return "other: " + type.name;
}

// Walks both descriptions in step, so a field in the wrong position fails even if its name exists
// elsewhere. The path grows with the depth: inside the list shopList, the field bought is reported
// as "shopList[].bought".
void ExpectSameShape(const platform::ClassInfo& described, std::span<const Field> shared,
                     const std::string& at) {
    // Equal sizes make the indexing below valid. A mismatch leaves only this level of the
    // recursion; the caller goes on with its next field.
    ASSERT_EQ(described.fields.size(), shared.size()) << at;
    for (std::size_t i = 0; i < shared.size(); ++i) {
        const platform::FieldInfo& field = described.fields[i];
        const std::string where = at + field.name;
        EXPECT_EQ(field.name, shared[i].name) << at << "field " << i;
        EXPECT_EQ(KindOf(*field.type), knifecase::protocol::KindWords(shared[i].kind)) << where;
        // Goes deeper only where the registry has a class for the elements. A list of plain values
        // has none, and a field of the wrong kind was already reported above.
        if (shared[i].kind == Kind::List && field.type->element && field.type->element->cls)
            ExpectSameShape(*field.type->element->cls, shared[i].elements, where + "[].");
        if (shared[i].kind == Kind::Object && field.type->cls)
            ExpectSameShape(*field.type->cls, shared[i].elements, where + ".");
    }
}

TEST(RecordShapeTest, TheRegistryDescribesTheRecordTheServerChecks) {
    ExpectSameShape(platform::RecordClass<SaveData>(), knifecase::protocol::saveRecordFields, "");
}

TEST(RecordShapeTest, TheRegistryDescribesTheCatalogueEntryTheDataFileHolds) {
    ExpectSameShape(platform::RecordClass<Knifes>(), content::catalogueEntryFields, "");
}

// A record whose history holds this many lines.
std::string Lines(int count) {
    std::string text = R"({"history":[)";
    // The comma goes before each line but the first, so any count, zero included, gives valid
    // JSON.
    for (int i = 0; i < count; ++i)
        text += std::string(i ? "," : "") + R"({"kind":"case","case":3,"value":1})";
    return text + "]}";
}

// One reader behind both: the same verdict and the same words for the value at fault.
TEST(RecordShapeTest, TheGameLoadsARecordExactlyWhenTheServerKeepsIt) {
    // Each pair is a record and the fault expected, empty when it must be accepted. Missing and
    // unknown fields are accepted, but a known field of the wrong kind is not: 5.0 is refused
    // although it is whole. Limits are tried on both sides: 2147483647 passes and 2147483648
    // fails, 200 history lines pass and 201 fail. The number 18446744073709551615 would become -1
    // if it were cut to 32 bits, so it must be refused before any narrowing.
    const std::pair<std::string, std::string> cases[] = {
        {"{}", ""},
        {R"({"money":5,"extra":{"from":"an older version"},"shopList":[{"type":"gold","more":1}]})", ""},
        {R"({"rank":2147483647,"exp":-2147483648,"name2":""})", ""},
        {"[1,2]", "not a JSON object"},
        {R"({"money":"5"})", "money is not a 32-bit integer"},
        {R"({"money":5.0})", "money is not a 32-bit integer"},
        {R"({"money":2147483648})", "money is not a 32-bit integer"},
        {R"({"money":18446744073709551615})", "money is not a 32-bit integer"},
        {R"({"name2":null})", "name2 is not a text"},
        {R"({"shopList":[{},7]})", "shopList[1] is not an object"},
        {R"({"shopList":[{"bought":true},{"bought":1}]})", "shopList[1].bought is not true or false"},
        {R"({"promo":"none"})", "promo is not a list"},
        {R"({"pending":{"case":22,"SpriteName":"adder_amethyst_fade","credited":true}})", ""},
        {R"({"pending":{"case":0,"more":"from a newer version"}})", ""},
        {R"({"pending":{"case":23}})", "pending.case is not from 0 to 22"},
        {R"({"pending":{"case":-1}})", "pending.case is not from 0 to 22"},
        {R"({"pending":{"case":2147483648}})", "pending.case is not a 32-bit integer"},
        {R"({"pending":[]})", "pending is not an object"},
        {R"({"pending":{"credited":1}})", "pending.credited is not true or false"},
        {R"({"history":[{"kind":"case","case":3,"SpriteName":"x","value":5,"price":300,"kept":true,"time":""}]})",
         ""},
        {R"({"history":[{"kind":"roulette","case":-1,"more":"from a newer version"}]})", ""},
        {R"({"history":[{"case":-2}]})", "history[0].case is not from -1 to 22"},
        {R"({"history":[{"kept":"yes"}]})", "history[0].kept is not true or false"},
        {R"({"history":{}})", "history is not a list"},
        {Lines(200), ""},
        {Lines(201), "history holds more than 200 elements"},
    };
    for (const auto& [text, fault] : cases) {
        std::string serverError;
        const bool kept = knifecase::server::IsSaveRecord(text, &serverError);
        const state::ParsedRecord loaded = state::ParseRecord(text);
        // Both readers get the same text. The server's answer must match whether a fault is
        // expected, and the game's error must match it word for word, which for an accepted record
        // means empty.
        EXPECT_EQ(kept, fault.empty()) << text << ": " << serverError;
        EXPECT_EQ(loaded.error, fault) << text;
        // The server's message is compared only after a refusal; its content after an accepted
        // record is left open.
        if (!kept) {
            EXPECT_EQ(serverError, fault) << text;
        }
    }
}

} // namespace
