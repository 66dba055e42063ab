// The save record check that guards uploads.
#include <gtest/gtest.h>

#include "server/save_record.h"
#include "tests/server/support.h"

namespace knifecase::server {
namespace {

// Feeds IsSaveRecord texts that it must accept and texts that it must refuse, and pins the exact
// wording of some errors. Apart from the nesting test, the cases sit in tables and go through one
// loop that shows the text at fault. A refusal must also leave a reason in error.
TEST(IsSaveRecord, AcceptsWhatTheGameWritesAndReads) {
    // The rank and exp case holds both ends of the 32-bit range; the table of refusals goes one
    // step past each, with 2147483648 and -2147483649.
    const std::string cases[] = {
        support::SaveRecord(0),
        support::SaveRecord(500, "Игрок"),
        "{}",                                                 // every field missing keeps its empty value
        R"({"money":5,"extra":{"from":"an older version"}})", // undeclared fields are ignored
        R"({"rank":2147483647,"exp":-2147483648})",
        R"({"shopList":[{"knifeID":0,"bought":true}],"promo":[{"name":"X"}]})",
        R"({"shopList":[{"type":"gold"}]})", // a grade word outside the six still loads
    };
    for (const auto& text : cases) {
        std::string error;
        EXPECT_TRUE(IsSaveRecord(text, &error)) << text << ": " << error;
    }
}

TEST(IsSaveRecord, RefusesWhatTheGameCannotLoad) {
    // The last two fail outside the declared types: lists nested 100 deep in an undeclared field,
    // and a byte that cannot occur in UTF-8.
    const std::string cases[] = {
        "",
        "not json",
        "[1,2]",
        "\"text\"",
        "{\"money\":1}trailing",
        R"({"money":"5"})",
        R"({"money":1.5})",
        R"({"money":2147483648})",
        R"({"rank":-2147483649})",
        R"({"name":5})",
        R"({"name2":null})",
        R"({"shopList":{}})",
        R"({"shopList":[1]})",
        R"({"shopList":[{"bought":1}]})",
        R"({"shopList":[{"knifePrice":"100"}]})",
        R"({"promo":[{"boolean":true}]})",
        R"({"extra":)" + std::string(100, '[') + std::string(100, ']') + "}",
        "{\"name\":\"\xff\"}",
    };
    for (const auto& text : cases) {
        std::string error;
        EXPECT_FALSE(IsSaveRecord(text, &error)) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
}

TEST(IsSaveRecord, NamesTheValueAtFault) {
    // Indexes count from zero, so the second shop entry is shopList[1]. In the first case the
    // wrong money inside extra is passed over and the top-level one is named.
    const std::pair<std::string, std::string> cases[] = {
        {R"({"extra":[{"money":"x"}],"money":"5"})", "money is not a 32-bit integer"},
        {R"({"shopList":[{"bought":true},{"bought":1}]})", "shopList[1].bought is not true or false"},
        {R"({"shopList":[{},7]})", "shopList[1] is not an object"},
        {R"({"promo":[{"name":["X"]}]})", "promo[0].name is not a text"},
        {R"({"promo":"none"})", "promo is not a list"},
        {"[]", "not a JSON object"},
        {R"({"money":1)", "not JSON"},
    };
    for (const auto& [text, message] : cases) {
        std::string error;
        EXPECT_FALSE(IsSaveRecord(text, &error)) << text;
        EXPECT_EQ(error, message) << text;
    }
}

TEST(IsSaveRecord, SurvivesHostileNesting) {
    // That is 1,048,576 open brackets. A parser that called itself for each could exhaust the
    // stack, so returning at all is the point here.
    std::string deep = std::string(1 << 20, '[');
    std::string error;
    EXPECT_FALSE(IsSaveRecord(deep, &error));
}

} // namespace
} // namespace knifecase::server
