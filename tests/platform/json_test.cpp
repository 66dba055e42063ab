// The record serialiser: field order and names, unknown and missing fields, invalid texts.
#include <gtest/gtest.h>

#include "platform/json.h"

using namespace platform;

namespace {

struct Item {
    std::int32_t id = 0;
    std::string name;
    bool flag = false;
    // Binds each JSON name to a member; the order of the Field calls is the order in which the
    // fields are written.
    static void Describe(ClassBuilder<Item>& c) {
        c.Field("id", &Item::id).Field("name", &Item::name).Field("flag", &Item::flag);
    }
};

// Nests a list of Items, so the tests also cover described types inside arrays.
struct Record {
    std::vector<Item> items;
    std::int32_t money = 0;
    std::string title;
    static void Describe(ClassBuilder<Record>& c) {
        c.Field("items", &Record::items).Field("money", &Record::money).Field("title", &Record::title);
    }
};

TEST(JsonTest, WritesDeclaredOrderOnOneLineWithoutSpaces) {
    Record r;
    r.items.push_back({3, "Kestrel | Ember Fade", true});
    r.money = -5;
    r.title = "Привет \"you\"";
    EXPECT_EQ(
        ToJsonText(r),
        R"({"items":[{"id":3,"name":"Kestrel | Ember Fade","flag":true}],"money":-5,"title":"Привет \"you\""})");
    Record back;
    // An empty string means success; otherwise the returned text is the error.
    ASSERT_EQ(FromJsonText(ToJsonText(r), back), "");
    // Compares the texts, as Record has no equality operator of its own.
    EXPECT_EQ(ToJsonText(back), ToJsonText(r));
}

TEST(JsonTest, MissingFieldsKeepTheirEmptyValueAndUnknownOnesAreIgnored) {
    Record r;
    // Unknown fields are skipped at both levels, even when they hold nested values.
    ASSERT_EQ(FromJsonText(R"({"money":7,"extra":{"deep":[1,2]},"items":[{"id":1,"more":true}]})", r), "");
    EXPECT_EQ(r.money, 7);
    EXPECT_EQ(r.title, "");
    ASSERT_EQ(r.items.size(), 1u);
    EXPECT_EQ(r.items[0].id, 1);
    EXPECT_EQ(r.items[0].name, "");
}

TEST(JsonTest, InvalidTextsFailAndLeaveTheRecordAsItWas) {
    // 4294967296 is 2^32, which doesn't fit the 32-bit field and would become 0 if cut down. In
    // the two-item list the first item is valid and only the second is wrong, so a reader that
    // filled the record as it went would be caught. The last text holds a byte that is not valid
    // UTF-8.
    const char* invalid[] = {
        "",
        "not json",
        R"({"money":7)",
        "[1,2,3]",
        R"({"money":"seven"})",
        R"({"money":4294967296})",
        R"({"items":{"id":1}})",
        R"({"items":[{"id":1},{"id":"x"}]})",
        R"({"title":5})",
        "{\"title\":\"\xff\"}",
    };
    for (const char* text : invalid) {
        // Filled beforehand, so that a partial write or a reset shows.
        Record r;
        r.money = 42;
        r.items.push_back({9, "kept", false});
        EXPECT_NE(FromJsonText(text, r), "") << text;
        EXPECT_EQ(r.money, 42) << text;
        EXPECT_EQ(r.items.size(), 1u) << text;
    }
}

} // namespace
