// Form parsing and the plain-text check.
#include <gtest/gtest.h>

#include "server/form.h"

namespace knifecase::server {
namespace {

// Checks the parser that turns a request body into named fields, its counterpart that encodes a
// value, and the check for plain text. ParseForm either returns the fields in the order of the
// body or returns nothing and fills in an error. The encoder is tested through the parser: what it
// writes must decode to the same bytes.
TEST(ParseForm, DecodesFieldsInOrder) {
    struct Case {
        const char* body;
        Form expected;
    };
    // A plus sign becomes a space and %2B a plus, so a+b%2Bc gives "a b+c". A name without an
    // equals sign gets an empty value, empty pieces between separators are skipped, and only the
    // first equals sign divides, so v=a=b holds "a=b".
    const Case cases[] = {
        {"", {}},
        {"Id=a&SaveFile=%7B%22x%22%3A1%7D", {{"Id", "a"}, {"SaveFile", "{\"x\":1}"}}},
        {"Promo=015&Idpromo=1", {{"Promo", "015"}, {"Idpromo", "1"}}},
        {"name=a+b%2Bc", {{"name", "a b+c"}}},
        {"LastSeen=&Coins=5", {{"LastSeen", ""}, {"Coins", "5"}}},
        {"flag&x=1", {{"flag", ""}, {"x", "1"}}},
        {"a=1&&b=2&", {{"a", "1"}, {"b", "2"}}},
        {"v=%D0%98%d0%b3", {{"v", "\xd0\x98\xd0\xb3"}}},
        {"v=a=b", {{"v", "a=b"}}},
    };
    for (const auto& c : cases) {
        std::string error;
        auto form = ParseForm(c.body, &error);
        ASSERT_TRUE(form) << c.body << ": " << error;
        // Fatal on purpose of the loop below, which indexes both lists by the size of one.
        ASSERT_EQ(form->size(), c.expected.size()) << c.body;
        for (size_t i = 0; i < form->size(); ++i) {
            EXPECT_EQ((*form)[i].name, c.expected[i].name) << c.body;
            EXPECT_EQ((*form)[i].value, c.expected[i].value) << c.body;
        }
    }
}

TEST(ParseForm, RefusesMalformedBodies) {
    // Escapes cut short or not hexadecimal are refused in names as well as in values, and so are
    // an empty name and a repeated one.
    for (const char* body : {"Id=%", "Id=%4", "Id=%G1", "=x", "Id=a&Id=b", "%zz=1"}) {
        std::string error;
        EXPECT_FALSE(ParseForm(body, &error)) << body;
        EXPECT_FALSE(error.empty()) << body;
    }
}

TEST(ParseForm, FindsARepeatedNameInABodyOfManyFields) {
    std::string body;
    for (int i = 0; i < 100000; ++i)
        body += "f" + std::to_string(i) + "=&";
    std::string error;
    auto distinct = ParseForm(body, &error);
    ASSERT_TRUE(distinct) << error;
    EXPECT_EQ(distinct->size(), 100000u);
    // The body already ends in a separator, so the appended text is a new field that repeats the
    // very last name. Comparing each name with all earlier ones would take about five billion
    // comparisons at this size.
    EXPECT_FALSE(ParseForm(body + "f99999=again", &error));
    EXPECT_EQ(error, "field f99999 given twice");
    EXPECT_FALSE(ParseForm(std::string(100000, '&') + "a=1&b=2&a=3", &error));
}

TEST(EncodeFormValue, RoundTripsEveryByte) {
    std::string all;
    // The counter is an int because a char could not reach 256 to end the loop. The bytes include
    // NUL and the form's own separators.
    for (int c = 0; c < 256; ++c)
        all += static_cast<char>(c);
    std::string error;
    auto form = ParseForm("v=" + EncodeFormValue(all), &error);
    ASSERT_TRUE(form) << error;
    EXPECT_EQ((*form)[0].value, all);
}

TEST(IsPlainText, AcceptsUtf8WithoutControlCharacters) {
    struct Case {
        // A std::string, so that a text can contain a NUL; the row with one passes its length
        // because a plain literal would end there.
        std::string text;
        bool plain;
    };
    const Case cases[] = {
        {"", true},
        {"player-42@example.com", true},
        {"Игрок 日本 \xf0\x9f\x94\xaa", true},
        {std::string("a\0b", 3), false},
        {"tab\there", false},
        {"line\n", false},
        {"\x7f", false},
        {"\xc2\x85", false},         // a C1 control character
        {"\xff", false},             // not UTF-8
        {"\xc0\xaf", false},         // overlong form of '/'
        {"\xed\xa0\x80", false},     // a surrogate
        {"\xe2\x82", false},         // cut short
        {"\xf4\x90\x80\x80", false}, // beyond U+10FFFF
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsPlainText(c.text), c.plain) << c.text;
}

} // namespace
} // namespace knifecase::server
